#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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
  // A name of its own per write, created exclusively: two writers never share a temporary
  // file, so neither can rename the other's half-written bytes into place.
  std::string tmp = path + kTempSuffix + "XXXXXX";
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    setError(error, errnoText("cannot create a temporary file beside", path));
    return false;
  }
  bool ok = true;
  for (size_t done = 0; ok && done < content.size();) {
    // A refused write (disk full, file size limit, I/O error) fails here; the file size
    // limit only does so when the program ignores SIGXFSZ.
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      ok = false;
      setError(error, errnoText("cannot write", tmp));
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Without fsync the rename can reach the disk before the data does, and a power cut
  // then leaves an empty file under the real name.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    setError(error, errnoText("cannot sync", tmp));
  }
  if (::close(fd) != 0 && ok) {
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

void removeStaleTemporaries(const std::string& path) {
  const std::string dir = parentDir(path);
  const auto slash = path.find_last_of('/');
  const std::string prefix =
      (slash == std::string::npos ? path : path.substr(slash + 1)) + kTempSuffix;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove(it->path(), ec);
  }
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error,
                                         bool* missing) {
  if (missing) *missing = false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (missing && (errno == ENOENT || errno == ENOTDIR)) *missing = true;
    setError(error, errnoText("cannot open", path));
    return std::nullopt;
  }
  std::string text;
  // The whole size at once: grown a chunk at a time, a string keeps up to twice the file's
  // size (fonts and the music stay in memory as long as they are used).
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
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
