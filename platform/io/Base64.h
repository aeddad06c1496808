// Base64 (RFC 4648 standard alphabet, "=" padding, no line breaks) over OpenSSL. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::io {

class Base64 {
 public:
  static std::string Encode(std::span<const std::uint8_t> bytes);
  static std::string Encode(std::string_view bytes);
  // Encodes into `out` (replacing its content), reusing its capacity: no allocation when it is large enough.
  static void EncodeTo(std::span<const std::uint8_t> bytes, std::string& out);
  // Appends the text to `out`, after what it holds (no allocation when its capacity has room).
  static void AppendTo(std::span<const std::uint8_t> bytes, std::string& out);
  // Length of the text of `size` bytes.
  static constexpr std::size_t EncodedSize(std::size_t size) { return 4 * ((size + 2) / 3); }
  // Strict decoding: the length must be a multiple of 4, only the alphabet, padding only at the end
  // (at most two "="). Anything else is none.
  static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace platform::io
