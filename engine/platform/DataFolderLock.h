#pragma once
// One game per data folder: an advisory lock on a file inside the folder, held for as long
// as the object lives (and by the kernel until the process ends, however it ends).

#include <functional>
#include <string>

namespace eng {

class DataFolderLock {
public:
  enum class Result {
    Held,         // this process now holds the folder
    HeldByOther,  // another process holds it: this one must not write there
    Unavailable,  // the lock file can't be made or opened (read-only or missing folder, a
                  // folder, link or another user's file in its place): not this game's folder
  };

  static constexpr const char* kFileName = "instance.lock";

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock without waiting. `error` gets a plain reason for Unavailable.
  Result acquire(const std::string& dir, std::string* error = nullptr);
  void release();
  bool held() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

// The exit status of a game that found its data folder taken, or one it can't lock.
inline constexpr int kSecondGameExitCode = 3;

// Takes `lock` on `dir` for a game about to use the folder, and once held removes the
// temporary files killed writers left there. False when another game holds it or it can't be
// locked at all: the caller must leave the folder alone and exit. Logs through `logLine` why
// it refused; `unusable` (when given) gets the reason the folder can't be locked, and stays
// empty when another game holds it.
bool lockForGame(DataFolderLock& lock, const std::string& dir,
                 const std::function<void(const std::string&)>& logLine,
                 std::string* unusable = nullptr);

}  // namespace eng
