#include "engine/platform/Json.h"

namespace eng {

std::optional<nlohmann::json> parseJson(std::string_view text) {
  // allow_exceptions = false: a parse error yields a discarded value instead of throwing.
  nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string dumpJson(const nlohmann::json& value, int indent) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
