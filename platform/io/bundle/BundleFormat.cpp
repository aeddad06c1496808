/*
 * Encodes and validates the fixed 32-byte header that precedes a bundle's manifest and blob area.
 * Assemble lays the three parts out in one buffer and seals them with a checksum; Check reads the
 * same offsets back and yields a Header only if every test passes. Both use the byte-wise helpers
 * for the numbers, so the header is little-endian whatever the host.
 */
#include "platform/io/bundle/BundleFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace platform::io {
namespace {

std::uint32_t Read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

std::uint64_t Read64(const std::uint8_t* p) {
  return std::uint64_t(Read32(p)) | std::uint64_t(Read32(p + 4)) << 32;
}

void Write32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Write64(std::uint8_t* p, std::uint64_t v) {
  Write32(p, static_cast<std::uint32_t>(v));
  Write32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

std::uint32_t BundleFormat::Crc32(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // zlib counts in uInt, so a large span is fed in pieces of at most 1 GiB, each continuing the
    // running value.
    uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

std::optional<BundleFormat::Header> BundleFormat::Check(std::span<const std::uint8_t> bytes,
                                                        std::string* why) {
  // Has to come first: the reads below reach up to byte 27 without a check of their own.
  if (bytes.size() < kHeaderSize) return Fail(why, "shorter than a bundle header"), std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
    return Fail(why, "no bundle magic"), std::nullopt;
  Header header;
  header.version = Read32(bytes.data() + 8);
  header.manifestLength = Read32(bytes.data() + 12);
  header.totalLength = Read64(bytes.data() + 16);
  header.crc = Read32(bytes.data() + 24);
  if (header.version != kVersion) return Fail(why, "unsupported bundle version"), std::nullopt;
  if (header.totalLength != bytes.size()) {
    return Fail(why, header.totalLength > bytes.size() ? "truncated bundle" : "bytes after the bundle's end"),
           std::nullopt;
  }
  // The subtraction cannot wrap, since the size is at least 32 here; in a bundle of 100 bytes the
  // manifest may take at most 68.
  if (header.manifestLength > bytes.size() - kHeaderSize)
    return Fail(why, "manifest past the end"), std::nullopt;
  if (Crc32(bytes.subspan(kHeaderSize)) != header.crc) return Fail(why, "checksum mismatch"), std::nullopt;
  return header;
}

std::vector<std::uint8_t> BundleFormat::Assemble(const std::string& manifest,
                                                 std::span<const std::uint8_t> blobArea) {
  std::vector<std::uint8_t> out(kHeaderSize + manifest.size() + blobArea.size());
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  Write32(out.data() + 8, kVersion);
  Write32(out.data() + 12, static_cast<std::uint32_t>(manifest.size()));
  Write64(out.data() + 16, out.size());
  std::memcpy(out.data() + kHeaderSize, manifest.data(), manifest.size());
  if (!blobArea.empty())
    std::memcpy(out.data() + kHeaderSize + manifest.size(), blobArea.data(), blobArea.size());
  // Computed only once manifest and blobs are in place, because it covers both; the header itself
  // lies outside it.
  Write32(out.data() + 24, Crc32(std::span(out).subspan(kHeaderSize)));
  Write32(out.data() + 28, 0);
  return out;
}

}  // namespace platform::io
