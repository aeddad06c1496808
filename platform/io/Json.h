// JSON helpers over nlohmann ordered_json (key order is kept as written): parsing with exceptions that carry
// a message, and "a value as its text". Thread-safe (no state).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/JsonDepth.h"
#include "platform/io/JsonError.h"

namespace platform::io {

using ordered_json = nlohmann::ordered_json;

class Json {
 public:
  // The deepest nesting of arrays and objects a text may have (JsonDepth): copies, comparisons and dumps of a
  // value recurse once per level, so a peer's answer of a few thousand brackets would overflow the stack.
  static constexpr int kMaxDepth = engine::JsonDepth::kMax;

  // Parses a whole text; throws JsonError ("JSON parse error: ..." with the position) when it is not JSON or
  // nests deeper than kMaxDepth.
  static ordered_json Parse(std::string_view text);
  // Same, none instead of an exception.
  static std::optional<ordered_json> TryParse(std::string_view text);

  // Why a text is not JSON, for a reader that words its own refusal (and would not quote the bytes of a
  // binary file, as the library's message does).
  struct Fault {
    std::size_t byte = 0;  // the place where reading stopped, counting from 1
    bool tooDeep = false;  // nested deeper than kMaxDepth (the bracket at `byte` opens one level too many)
    std::string tooLargeNumber;  // a number beyond a double's range, as written ("1e400"); "" otherwise
  };
  // Same, with why not in `fault`.
  static std::optional<ordered_json> TryParse(std::string_view text, Fault& fault);

  // A value as its text: a string as it is (no quotes), an integer as its decimal digits, any other number in
  // the double-precision number text (NumberText: up to 15 significant digits), a boolean as "true"/"false",
  // null as "" and an object or array as its compact JSON text.
  static std::string AsText(const ordered_json& value);

  // The text of member `key` of an object (AsText), or none when the value is no object or lacks the key.
  static std::optional<std::string> MemberText(const ordered_json& object, std::string_view key);

  // Compact JSON text (UTF-8 kept as is).
  static std::string Dump(const ordered_json& value);
};

}  // namespace platform::io
