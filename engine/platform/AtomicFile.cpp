#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace eng {
namespace {

std::string errnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

std::string parentDir(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void setError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* error) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    setError(error, errnoText("cannot create", tmp));
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  if (!ok) setError(error, errnoText("cannot write", tmp));
  if (ok && std::fflush(f) != 0) {
    ok = false;
    setError(error, errnoText("cannot flush", tmp));
  }
  // Without fsync the rename can reach the disk before the data does, and a power cut
  // then leaves an empty file under the real name.
  if (ok && ::fsync(fileno(f)) != 0) {
    ok = false;
    setError(error, errnoText("cannot sync", tmp));
  }
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    setError(error, errnoText("cannot close", tmp));
  }
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    setError(error, errnoText("cannot rename over", path));
  }
  if (!ok) {
    std::remove(tmp.c_str());
    return false;
  }
  // The new directory entry is only durable once the directory itself is synced. A failure
  // here is not worth reporting: the file is already in place.
  const std::string dir = parentDir(path);
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error,
                                         bool* missing) {
  if (missing) *missing = false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (missing && errno == ENOENT) *missing = true;
    setError(error, errnoText("cannot open", path));
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    text.append(buf, n);
    if (n < sizeof buf) break;
  }
  const bool failed = std::ferror(f) != 0;
  if (failed) setError(error, errnoText("cannot read", path));
  std::fclose(f);
  if (failed) return std::nullopt;
  return text;
}

}  // namespace eng
