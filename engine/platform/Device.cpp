#include "engine/platform/Device.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

#include "engine/platform/AtomicFile.h"
#ifndef __EMSCRIPTEN__
#include "engine/platform/CryptoLibrary.h"
#endif
#include "engine/platform/Utf8Text.h"

namespace eng {
namespace {

bool isUuidText(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

std::string trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t start = 0;
  while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
  return s.substr(start);
}

// The score server knows a player by any UTF-8 text of 1 to 128 bytes.
constexpr size_t kMaxIdBytes = 128;
// An identifier and some spacing; anything larger is no identifier file.
constexpr size_t kMaxIdFileBytes = 4096;

// The identifier a file holds, as the server is to see it: a UUID in any case, with or
// without braces, in canonical lowercase (the same UUID); any other text the server takes as
// it stands. A byte-order mark and surrounding whitespace are no part of it. nullopt for
// what the server would refuse (empty, too long, not UTF-8, control characters).
std::optional<std::string> usableId(std::string s) {
  if (s.rfind("\xEF\xBB\xBF", 0) == 0) s.erase(0, 3);
  s = trim(std::move(s));
  std::string uuid = s.size() == 38 && s.front() == '{' && s.back() == '}' ? s.substr(1, 36) : s;
  for (char& c : uuid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (isUuidText(uuid)) return uuid;
  if (s.empty() || s.size() > kMaxIdBytes || utf8::clean(s) != s) return std::nullopt;
  return s;
}

std::string newUuidV4() {
  std::array<unsigned char, 16> b{};
#ifdef __EMSCRIPTEN__
  {  // the page's random_device is its crypto.getRandomValues
#else
  const CryptoCalls* c = cryptoCalls();
  if (!c || c->randomBytes(b.data(), static_cast<int>(b.size())) != 1) {
#endif
    std::random_device rd;  // only if OpenSSL's generator is unavailable
    for (auto& byte : b) byte = static_cast<unsigned char>(rd());
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 0x0f]);
  }
  return out;
}


// ISO 639-1 codes (plus the few older or macro codes that locales still use).
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"am", "Amharic"},    {"ar", "Arabic"},     {"az", "Azerbaijani"},
    {"be", "Belarusian"}, {"bg", "Bulgarian"},  {"bn", "Bengali"},    {"bs", "Bosnian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"cy", "Welsh"},      {"da", "Danish"},
    {"de", "German"},     {"el", "Greek"},      {"en", "English"},    {"eo", "Esperanto"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"eu", "Basque"},     {"fa", "Persian"},
    {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},     {"ga", "Irish"},
    {"gl", "Galician"},   {"gu", "Gujarati"},   {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},   {"hu", "Hungarian"},  {"hy", "Armenian"},   {"id", "Indonesian"},
    {"in", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},    {"iw", "Hebrew"},
    {"ja", "Japanese"},   {"ka", "Georgian"},   {"kk", "Kazakh"},     {"km", "Khmer"},
    {"kn", "Kannada"},    {"ko", "Korean"},     {"ky", "Kyrgyz"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"mk", "Macedonian"}, {"ml", "Malayalam"},  {"mn", "Mongolian"},
    {"mr", "Marathi"},    {"ms", "Malay"},      {"mt", "Maltese"},    {"my", "Burmese"},
    {"nb", "Norwegian"},  {"ne", "Nepali"},     {"nl", "Dutch"},      {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pa", "Punjabi"},    {"pl", "Polish"},     {"ps", "Pashto"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"si", "Sinhala"},
    {"sk", "Slovak"},     {"sl", "Slovenian"},  {"sq", "Albanian"},   {"sr", "Serbian"},
    {"sv", "Swedish"},    {"sw", "Swahili"},    {"ta", "Tamil"},      {"te", "Telugu"},
    {"th", "Thai"},       {"tk", "Turkmen"},    {"tl", "Tagalog"},    {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"ur", "Urdu"},       {"uz", "Uzbek"},      {"vi", "Vietnamese"},
    {"zh", "Chinese"},    {"zu", "Zulu"},
};

}  // namespace

std::string deviceUniqueId(const std::string& dataDir,
                           const std::function<void(const std::string&)>& logLine) {
  const auto say = [&](const std::string& line) {
    if (logLine) logLine(line);
  };
  const std::string file = (dataDir.empty() ? std::string(".") : dataDir) + "/device-id";
  std::string error;
  ReadProblem problem;
  const auto text = readRegularFile(file, kMaxIdFileBytes, &error, &problem);
  if (text) {
    if (auto id = usableId(*text)) return *id;
    error = "not an identifier the score server takes";
  } else if (problem == ReadProblem::Unreadable) {
    // The file may hold the player's identity on the server: never write over it.
    const std::string id = newUuidV4();
    say("device-id: " + error + "; this run uses the temporary identifier " + id +
        " and leaves the file as it is");
    return id;
  }
  const std::string id = newUuidV4();
  if (problem != ReadProblem::Missing) {
    // Kept for a look (an identity may still be read out of it), never overwritten.
    std::string why;
    const auto aside = moveAside(file, "unusable", &why);
    if (!aside) {
      say("device-id: " + file + " can't be used (" + error + ") nor moved aside (" + why +
          "); this run uses the temporary identifier " + id);
      return id;
    }
    say("device-id: " + file + " can't be used (" + error + "); moved aside to " + *aside +
        ", the new identifier is " + id);
  }
  removeStaleTemporaries(file);
  if (!writeFileAtomically(file, id + "\n", &error))
    say("device-id: cannot store a new identifier (" + error + "); " + id +
        " is this run's identifier only");
  return id;
}

std::string languageNameFromLocale(const std::string& locale) {
  // "ll_CC.codeset@modifier" or a BCP 47 tag "ll-CC": the language is everything before the
  // first '_', '-', '.' or '@'.
  const size_t end = locale.find_first_of("_-.@");
  std::string code = locale.substr(0, end);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (code.empty() || code == "c" || code == "posix") return "English";
  for (const auto& [iso, name] : kLanguages)
    if (iso == code) return std::string(name);
  return "Unknown";
}

std::string systemLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(var); value && *value)
      return languageNameFromLocale(value);
  }
  return languageNameFromLocale("");
}

}  // namespace eng
