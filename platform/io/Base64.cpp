#include "platform/io/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform::io {
namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

void Base64::EncodeTo(std::span<const std::uint8_t> bytes, std::string& out) {
  out.clear();
  AppendTo(bytes, out);
}

void Base64::AppendTo(std::span<const std::uint8_t> bytes, std::string& out) {
  const std::size_t length = EncodedSize(bytes.size());
  const std::size_t start = out.size();
  // EVP_EncodeBlock writes whole groups with padding and no line breaks, plus a terminating zero (room for it
  // is made, then cut); its block size is an int, so very large inputs go in slices of whole groups.
  out.resize(start + length + 1);
  constexpr std::size_t kSlice = std::size_t{3} << 28;
  std::size_t in = 0;
  std::size_t at = start;
  while (in < bytes.size()) {
    const std::size_t n = std::min(kSlice, bytes.size() - in);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + at), bytes.data() + in,
                    static_cast<int>(n));
    in += n;
    at += 4 * ((n + 2) / 3);
  }
  out.resize(start + length);
}

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  EncodeTo(bytes, out);
  return out;
}

std::string Base64::Encode(std::string_view bytes) {
  return Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!InAlphabet(text[i])) return std::nullopt;
  }
  std::vector<std::uint8_t> out(3 * (text.size() / 4));
  if (text.empty()) return out;
  // The input is validated, so EVP_DecodeBlock cannot fail; it counts padding as zero bytes, which are cut.
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(n) - padding);
  return out;
}

}  // namespace platform::io
