#pragma once
// What the operating system tells the game: where its writable files go and the user's
// language. The window backend answers through SDL; headless runs and tests name both.

#include <string>

namespace eng {

class System {
 public:
  virtual ~System() = default;
  // The per-user writable folder of the app (created when missing); "" when there is none.
  virtual std::string dataDirectory(const std::string& appName) = 0;
  // The user's first preferred language as a locale or BCP 47 tag ("tr-TR", "en"); "" when unknown.
  virtual std::string preferredLocale() = 0;
};

}  // namespace eng
