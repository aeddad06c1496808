// The nesting limit of every JSON text the platform reads. Copies, comparisons and dumps of a parsed value
// recurse once per level, so a text of a few thousand brackets (a peer's answer, a damaged file) would
// overflow the stack long after it was parsed; refusing it before parsing keeps every reader safe. It lives
// here so that the engine's own readers (stored settings, built-in resources) and the I/O layer's parser
// share it. Thread-safe (no state).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::engine {

class JsonDepth {
 public:
  // The deepest nesting of arrays and objects a text may have; no document the system reads comes near it.
  static constexpr int kMax = 256;

  // The byte offset of the first bracket that opens a level past kMax, or none when the text is within the
  // limit. One pass that skips strings as a JSON parser reads them; a text it misjudges is no JSON, and the
  // parser refuses that anyway.
  static std::optional<std::size_t> TooDeepAt(std::string_view text);

  // Why the text is refused, "nested deeper than 256 levels at byte N", or none (TooDeepAt).
  static std::optional<std::string> Refusal(std::string_view text);
};

}  // namespace platform::engine
