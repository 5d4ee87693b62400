#pragma once
// What the game may know about the device: an install identifier and the user's language.

#include <functional>
#include <string>

namespace eng {

// A random UUID v4 made on first use and kept in <dataDir>/device-id (written atomically), in
// lowercase hex with dashes. Not a hardware id: it identifies this install only. A missing or
// malformed file gets a fresh id, stored at once (a failed store is logged; the id is still
// returned). A file that exists but cannot be read is left alone: a fresh id is returned for
// the caller to use for the run, and the reason logged. Reads the disk on every call: the
// caller keeps the result for the run.
std::string deviceUniqueId(const std::string& dataDir,
                           const std::function<void(const std::string&)>& logLine = {});

// English name of the language of a POSIX locale or BCP 47 tag: "tr_TR.UTF-8" -> "Turkish",
// "en-US" -> "English", "de" -> "German"; "", "C" and "POSIX" -> "English"; a code not in the
// table -> "Unknown".
std::string languageNameFromLocale(const std::string& locale);

// Language of the user's messages, from the first set of LC_ALL, LC_MESSAGES, LANG.
std::string systemLanguage();

}  // namespace eng
