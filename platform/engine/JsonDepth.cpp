/*
 * Scans JSON text with a bracket counter that ignores strings, and words the offset of the first
 * bracket too deep as a refusal.
 */
#include "platform/engine/JsonDepth.h"

namespace platform::engine {

std::optional<std::size_t> JsonDepth::TooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Exactly 256 open levels pass; the 257th bracket is reported.
      if (++depth > kMax) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::optional<std::string> JsonDepth::Refusal(std::string_view text) {
  const auto at = TooDeepAt(text);
  if (!at) return std::nullopt;
  return "nested deeper than " + std::to_string(kMax) + " levels at byte " + std::to_string(*at);
}

}  // namespace platform::engine
