#pragma once
// What the game may know about the device: an install identifier and the user's language.

#include <functional>
#include <string>

namespace eng {

// A random UUID v4 made on first use and kept in <dataDir>/device-id (written atomically), in
// lowercase hex with dashes. Not a hardware id: it identifies this install only. A file that
// holds an identifier the score server takes is kept as it is: a UUID in any case or in
// braces reads as its canonical lowercase form, any other text as it stands (a byte-order
// mark and surrounding whitespace aside). One that can't be used (empty, too long, not
// UTF-8, not a regular file) is moved aside to device-id.unusable-<time>, never overwritten,
// and the fresh id that replaces it is logged; a failed store is logged too (the id is still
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
