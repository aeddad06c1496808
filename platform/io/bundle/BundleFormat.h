// The byte layout of a content bundle (all integers little-endian):
//
//   offset  size  field
//   0       8     magic "VSSABNDL"
//   8       4     format version (1)
//   12      4     manifest length M in bytes
//   16      8     total length of the bundle in bytes (header, manifest and blobs)
//   24      4     CRC-32 (zlib) of every byte after the header
//   28      4     reserved, 0
//   32      M     manifest: UTF-8 JSON (see ContentBundle.h)
//   32+M    ...   blob area: raw bytes; the manifest's "blobs" table gives each blob's offset (from the start
//                 of the blob area) and length
//
// Anything else — too short, another magic, another version, a length that is not the size of the bytes,
// a CRC mismatch — is not a bundle.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::io {

class BundleFormat {
 public:
  static constexpr char kMagic[8] = {'V', 'S', 'S', 'A', 'B', 'N', 'D', 'L'};
  static constexpr std::uint32_t kVersion = 1;
  static constexpr std::size_t kHeaderSize = 32;

  struct Header {
    std::uint32_t version = kVersion;
    std::uint32_t manifestLength = 0;
    std::uint64_t totalLength = 0;
    std::uint32_t crc = 0;
  };

  // Checks the header against `bytes` (magic, version, lengths, CRC). None with `why` set when it fails.
  static std::optional<Header> Check(std::span<const std::uint8_t> bytes, std::string* why = nullptr);
  // Assembles a bundle from its manifest text and blob area.
  static std::vector<std::uint8_t> Assemble(const std::string& manifest,
                                            std::span<const std::uint8_t> blobArea);
  static std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
};

}  // namespace platform::io
