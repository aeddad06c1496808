/*
 * Hashes bytes or text in one OpenSSL call and renders a digest, whole or in part, as hex; the
 * text overload only reinterprets its characters as bytes, so both give equal digests for equal
 * bytes.
 */
#include "platform/io/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform::io {

Md5::Digest Md5::Of(std::span<const std::uint8_t> bytes) {
  Digest digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 ||
      size != digest.size()) {
    throw std::runtime_error("MD5 is not available from OpenSSL");
  }
  return digest;
}

Md5::Digest Md5::Of(std::string_view text) {
  return Of(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Md5::Hex(const Digest& digest, std::size_t first, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  // Hex(digest, 4, 8) covers bytes 4 to 11 and gives 16 characters.
  for (std::size_t i = first; i < digest.size() && i < first + count; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 15]);
  }
  return out;
}

}  // namespace platform::io
