#pragma once
// Whole-file replacement that survives a crash or power cut at any moment: readers
// see either the old file or the new one, never a torn mix.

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

// Removes the temporary files of `path` that a killed writer left behind. Only for a caller
// that knows no other writer is at work (it holds the data folder's lock).
void removeStaleTemporaries(const std::string& path);

// Reads a whole file. nullopt when it cannot be opened or read; `error` then holds the
// reason and `missing` is set when the file simply does not exist.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr,
                                         bool* missing = nullptr);

}  // namespace eng
