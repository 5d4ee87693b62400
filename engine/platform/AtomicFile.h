#pragma once
// Whole-file replacement that survives a crash or power cut at any moment: readers
// see either the old file or the new one, never a torn mix.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Temporary files are named `<path>` + kTempSuffix + six random characters.
inline constexpr const char* kTempSuffix = ".tmp-";

// Writes `content` to a temporary file of its own created exclusively beside `path`, fsyncs
// it, renames it over `path` and fsyncs the directory so the rename itself is durable.
// Returns false (and a plain reason in `error`, when given) on any failure, a write the
// system refuses included; the old file is then left untouched and the temporary removed.
bool writeFileAtomically(const std::string& path, std::string_view content,
                         std::string* error = nullptr);

// Told of every file writeFileAtomically has put in place, for a platform whose storage
// needs a step of its own before a write lasts (the browser's IndexedDB); null: none.
using AtomicWriteHook = void (*)(const std::string& path);
void setAfterAtomicWrite(AtomicWriteHook hook);

// Removes the temporary files of `path` that a killed writer left behind. Only for a caller
// that knows no other writer is at work (it holds the data folder's lock).
void removeStaleTemporaries(const std::string& path);

// What a read found in a file's place when it gave no text.
enum class ReadProblem {
  None,
  Missing,     // nothing there
  Unreadable,  // there, but it can't be opened or read (permission, I/O error, a folder)
  NotAFile,    // a FIFO, a device, a socket (or a link to one): never read
  TooLarge,    // a regular file over the caller's cap: never read into memory
};

// Reads a whole regular file of at most `maxBytes` bytes. It is opened without blocking (a
// FIFO in its place never holds the caller) and checked to be a regular file before a byte
// is read; a file that grows past the cap while read is refused too. nullopt when there is
// no text: `error` then holds a plain reason and `problem` the kind.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t maxBytes,
                                           std::string* error = nullptr,
                                           ReadProblem* problem = nullptr);

// The cap of readWholeFile: far beyond any file the program keeps or ships.
inline constexpr std::size_t kAnyFileMaxBytes = std::size_t{1} << 30;

// readRegularFile with kAnyFileMaxBytes; `missing` is set when the file simply does not
// exist.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr,
                                         bool* missing = nullptr);

// Renames `path` aside to `<path>.<label>-<UTC time>` (with "-2", "-3"... when that name is
// taken), for a human to look at: nothing is deleted or replaced. The new name, or nullopt
// (with the reason in `error`) when it could not be moved.
std::optional<std::string> moveAside(const std::string& path, const std::string& label,
                                     std::string* error = nullptr);

// Removes the temporary files (as writeFileAtomically names them) in `dir` and its direct
// subfolders: what killed writers left behind. Only for a caller that holds the data
// folder's lock, so that no other writer is at work there.
void removeStaleTemporariesUnder(const std::string& dir);

}  // namespace eng
