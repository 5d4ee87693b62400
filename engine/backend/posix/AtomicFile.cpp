#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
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

AtomicWriteHook afterWrite = nullptr;

}  // namespace

void setAfterAtomicWrite(AtomicWriteHook hook) { afterWrite = hook; }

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
  if (afterWrite) afterWrite(path);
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

std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::string* error, ReadProblem* problem) {
  auto fail = [&](ReadProblem why, std::string text) -> std::optional<std::string> {
    if (problem) *problem = why;
    setError(error, std::move(text));
    return std::nullopt;
  };
  if (problem) *problem = ReadProblem::None;
  // O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise. It changes nothing
  // for a regular file.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return fail(missing ? ReadProblem::Missing : ReadProblem::Unreadable, errnoText("cannot open", path));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ReadProblem::Unreadable, errnoText("cannot read", path));
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return fail(ReadProblem::Unreadable, errnoText("cannot read", path));
  }
  if (!S_ISREG(st.st_mode)) return fail(ReadProblem::NotAFile, "not a regular file: " + path);
  const auto tooLarge = [&] {
    return fail(ReadProblem::TooLarge,
                path + " is larger than " + std::to_string(maxBytes) + " bytes; not read");
  };
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
  std::string text;
  // The whole size at once: grown a chunk at a time, a string keeps up to twice the file's
  // size (fonts and the music stay in memory as long as they are used).
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ReadProblem::Unreadable, errnoText("cannot read", path));
    if (n == 0) break;
    // A file that grows while read (or lies about its size) stops at the cap all the same.
    if (text.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error,
                                         bool* missing) {
  ReadProblem problem;
  auto text = readRegularFile(path, kAnyFileMaxBytes, error, &problem);
  if (missing) *missing = problem == ReadProblem::Missing;
  return text;
}

std::optional<std::string> moveAside(const std::string& path, const std::string& label,
                                     std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
  const std::string base = path + "." + label + "-" + stamp;
  std::string target = base;
  for (int n = 2; n < 1000; ++n) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) break;
    target = base + "-" + std::to_string(n);
  }
  // rename moves a link itself, never what it points to.
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    setError(error, errnoText("cannot move aside", path));
    return std::nullopt;
  }
  return target;
}

void removeStaleTemporariesUnder(const std::string& dir) {
  const auto isTemporary = [](const std::string& name) {
    const auto at = name.rfind(kTempSuffix);
    return at != std::string::npos && at > 0 && name.size() == at + std::strlen(kTempSuffix) + 6;
  };
  const auto sweep = [&](const std::filesystem::path& folder, auto& self, int depth) -> void {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeEc;
      if (it->is_symlink(typeEc)) continue;  // nothing outside the folder is touched
      if (it->is_directory(typeEc)) {
        if (depth > 0) self(it->path(), self, depth - 1);
      } else if (isTemporary(it->path().filename().string())) {
        std::error_code rm;
        std::filesystem::remove(it->path(), rm);
      }
    }
  };
  sweep(dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir), sweep, 1);
}

}  // namespace eng
