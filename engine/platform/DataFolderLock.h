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
    Unavailable,  // no lock file can be made (read-only or missing folder); nothing to guard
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

// The exit status of a game that found its data folder taken.
inline constexpr int kSecondGameExitCode = 3;

// Takes `lock` on `dir` for a game about to use the folder. False when another game holds
// it: the caller must leave the folder alone and exit. Logs through `logLine` why it refused,
// or why the folder goes unguarded (no lock file can be made there; writes fail there too).
bool lockForGame(DataFolderLock& lock, const std::string& dir,
                 const std::function<void(const std::string&)>& logLine);

}  // namespace eng
