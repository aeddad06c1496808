// A real encoded picture with the size its header claims changed (and, for PNG, the header's CRC made
// right), so that only the claim is wrong: the readers must refuse a claim before they size pixels by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tests {

inline std::vector<std::uint8_t> ClaimedPictureSize(std::vector<std::uint8_t> bytes, bool png,
                                                    std::uint32_t width, std::uint32_t height) {
  const auto put16 = [&](std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<std::uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(v);
  };
  if (png) {
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC of type and data at 29.
    put16(16, width >> 16);
    put16(18, width & 0xFFFF);
    put16(20, height >> 16);
    put16(22, height & 0xFFFF);
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
      crc ^= bytes[i];
      for (int k = 0; k < 8; ++k)
        crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    put16(29, crc >> 16);
    put16(31, crc & 0xFFFF);
  } else {
    // The baseline frame header: FF C0, length, precision, height, width.
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
      if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
        put16(i + 5, height);
        put16(i + 7, width);
        break;
      }
    }
  }
  return bytes;
}

}  // namespace tests
