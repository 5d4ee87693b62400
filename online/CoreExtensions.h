#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Json.h"

namespace velnor {

// Text helpers of the score board client: the digest that signs a request and reading an
// answer into a record.
class CoreExtensions {
 public:
  // MD5 of the text's UTF-8 bytes as 32 lowercase hex digits.
  static std::string ToMd5(std::string_view metin);

  // A new record read from JSON text with the engine's serialiser; none when the text is
  // not JSON or does not fit the record (the reason goes to `hata`). T provides
  // `static std::optional<T> fromJson(const nlohmann::json&, std::string*)`.
  template <class T>
  static std::optional<T> FromJson(std::string_view json, std::string* hata = nullptr) {
    const auto deger = eng::parseJson(json);
    if (!deger) {
      if (hata) *hata = "not valid JSON text";
      return std::nullopt;
    }
    return T::fromJson(*deger, hata);
  }
};

}  // namespace velnor
