#include "engine/platform/DataFolderLock.h"

#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

DataFolderLock::~DataFolderLock() { release(); }

DataFolderLock::Result DataFolderLock::acquire(const std::string& dir, std::string* error) {
  release();
  const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + kFileName;
  // O_NOFOLLOW: a link in the lock's place would have the game make a file wherever it
  // points. O_NONBLOCK: a FIFO there never holds the game (and is refused below).
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    if (error) *error = "cannot open " + file + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = file + " is not a regular file";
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
                 const std::function<void(const std::string&)>& logLine, std::string* unusable) {
  if (unusable) unusable->clear();
  // A first run's folder does not exist yet: made here, so that the first run is guarded
  // too. If it can't be made, the lock says why below.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  std::string error;
  switch (lock.acquire(dir, &error)) {
    case DataFolderLock::Result::Held:
      // Held: no other writer is at work, so a temporary file here is a killed writer's.
      removeStaleTemporariesUnder(dir);
      return true;
    case DataFolderLock::Result::HeldByOther:
      logLine("Another game is already running on the data folder " + dir +
              "; this one exits without writing");
      return false;
    case DataFolderLock::Result::Unavailable:
      // Unguarded, two games would write the same preferences and one's coins be lost.
      logLine("The data folder " + dir + " cannot be locked (" + error +
              "); this game exits without writing");
      if (unusable) *unusable = error;
      return false;
  }
  return false;
}

}  // namespace eng
