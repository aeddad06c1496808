// MD5 digests over OpenSSL, and lower-case hexadecimal text of a digest or a slice of it (the download cache
// names files by bytes 4..11 of the MD5 of a URL). Thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform::io {

class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  static Digest Of(std::span<const std::uint8_t> bytes);
  // The UTF-8 bytes of `text` as they are.
  static Digest Of(std::string_view text);

  // Lower-case hex of `count` digest bytes starting at `first` (clamped to the digest).
  static std::string Hex(const Digest& digest, std::size_t first = 0, std::size_t count = 16);
};

}  // namespace platform::io
