#pragma once
// What the game may know about the device: an install identifier and the user's language.

#include <string>

namespace eng {

// A random UUID v4 made on first use and kept in <dataDir>/device-id (written atomically), in
// lowercase hex with dashes. Not a hardware id: it identifies this install only. A missing or
// malformed file gets a fresh id.
std::string deviceUniqueId(const std::string& dataDir);

// English name of the language of a POSIX locale or BCP 47 tag: "tr_TR.UTF-8" -> "Turkish",
// "en-US" -> "English", "de" -> "German"; "", "C" and "POSIX" -> "English"; a code not in the
// table -> "Unknown".
std::string languageNameFromLocale(const std::string& locale);

// Language of the user's messages, from the first set of LC_ALL, LC_MESSAGES, LANG.
std::string systemLanguage();

}  // namespace eng
