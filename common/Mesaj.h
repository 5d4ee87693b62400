#pragma once
#include <initializer_list>
#include <string_view>
#include <utility>

namespace velnor {

// Answers a message (or a delayed call) by name from a table of the receiver's own
// functions; false when the name is not in the table.
template <class T>
bool mesajCevapla(T& alici, std::string_view ad,
                  std::initializer_list<std::pair<std::string_view, void (T::*)()>> tablo) {
  for (const auto& [mesaj, islev] : tablo)
    if (ad == mesaj) {
      (alici.*islev)();
      return true;
    }
  return false;
}

}  // namespace velnor
