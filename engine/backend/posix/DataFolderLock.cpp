#include "engine/platform/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace eng {

DataFolderLock::~DataFolderLock() { release(); }

DataFolderLock::Result DataFolderLock::acquire(const std::string& dir, std::string* error) {
  release();
  const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + kFileName;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + file + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  // flock, not fcntl: its lock belongs to this open file, so a second open in the same
  // process is refused too, and closing some other descriptor of the file never drops it.
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::HeldByOther;
    if (error) *error = "cannot lock " + file + ": " + std::strerror(err);
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Held;
}

void DataFolderLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor drops the lock
  fd_ = -1;
}

bool lockForGame(DataFolderLock& lock, const std::string& dir,
                 const std::function<void(const std::string&)>& logLine) {
  // A first run's folder does not exist yet: made here, so that the first run is guarded
  // too. If it can't be made, the lock says why below.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::string error;
  switch (lock.acquire(dir, &error)) {
    case DataFolderLock::Result::Held:
      return true;
    case DataFolderLock::Result::HeldByOther:
      logLine("Another game is already running on the data folder " + dir +
              "; this one exits without writing");
      return false;
    case DataFolderLock::Result::Unavailable:
      logLine("data folder " + dir + " cannot be locked (" + error + "); going on unguarded");
      return true;
  }
  return true;
}

}  // namespace eng
