#pragma once
// Reading records by field name without exceptions: answers from a server and files on
// disk are outside input, and nothing may throw across a frame.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace eng {

// nullopt when `text` is not valid JSON (including an empty text).
std::optional<nlohmann::json> parseJson(std::string_view text);

// Compact text; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string dumpJson(const nlohmann::json& value, int indent = -1);

// obj[name] as T, or `def` when obj is not an object, the field is missing, or it holds
// another type. Integers must be JSON integers that fit T (2.5 or 1e10 for an int give def);
// floating-point T accepts any number; std::string accepts only strings; bool only booleans.
template <class T>
T field(const nlohmann::json& obj, const char* name, T def) {
  if (!obj.is_object()) return def;
  const auto it = obj.find(name);
  if (it == obj.end()) return def;
  const nlohmann::json& v = *it;
  if constexpr (std::is_same_v<T, bool>) {
    return v.is_boolean() ? v.get<bool>() : def;
  } else if constexpr (std::is_integral_v<T>) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      return u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()) ? static_cast<T>(u)
                                                                             : def;
    }
    if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        return i >= std::numeric_limits<T>::min() && i <= std::numeric_limits<T>::max()
                   ? static_cast<T>(i)
                   : def;
      } else {
        return i >= 0 && static_cast<std::uint64_t>(i) <= std::numeric_limits<T>::max()
                   ? static_cast<T>(i)
                   : def;
      }
    }
    return def;
  } else if constexpr (std::is_floating_point_v<T>) {
    return v.is_number() ? v.get<T>() : def;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return v.is_string() ? v.get<std::string>() : def;
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return v;
  } else {
    static_assert(!sizeof(T), "field<T>: unsupported type");
  }
}

// So that field(obj, "name", "fallback") yields a std::string, not a const char*.
inline std::string field(const nlohmann::json& obj, const char* name, const char* def) {
  return field<std::string>(obj, name, std::string(def));
}

}  // namespace eng
