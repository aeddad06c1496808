#include "platform/io/Json.h"

#include "platform/io/NumberText.h"

namespace platform::io {

ordered_json Json::Parse(std::string_view text) {
  if (const auto refusal = engine::JsonDepth::Refusal(text)) throw JsonError("JSON parse error: " + *refusal);
  try {
    return ordered_json::parse(text.begin(), text.end());
  } catch (const ordered_json::exception& e) {
    throw JsonError(std::string("JSON parse error: ") + e.what());
  }
}

std::optional<ordered_json> Json::TryParse(std::string_view text) {
  if (engine::JsonDepth::Refusal(text)) return std::nullopt;
  ordered_json value = ordered_json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string Json::AsText(const ordered_json& value) {
  switch (value.type()) {
    case ordered_json::value_t::string:
      return value.get_ref<const std::string&>();
    case ordered_json::value_t::number_integer:
      return NumberText::Format(value.get<long long>());
    case ordered_json::value_t::number_unsigned:
      return NumberText::Format(value.get<unsigned long long>());
    case ordered_json::value_t::number_float:
      return NumberText::Format(value.get<double>());
    case ordered_json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case ordered_json::value_t::null:
    case ordered_json::value_t::discarded:
      return "";
    default:
      return Dump(value);
  }
}

std::optional<std::string> Json::MemberText(const ordered_json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return AsText(*it);
}

std::string Json::Dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace platform::io
