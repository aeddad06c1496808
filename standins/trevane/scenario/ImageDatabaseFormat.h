// The stand-in engine's serialised augmented-image database (our own small format), written by tests and
// tools and read by VxArAugmentedImageDatabase_deserialize. Little-endian:
//   "VXID" | uint32 version (1) | uint32 count | count x (uint32 name length | name bytes (UTF-8, no NUL) |
//   float32 physical width in metres)
// A name is 1..255 bytes, a width positive and finite, count at most 1000, and nothing may follow the last
// entry. Header-only, no dependencies beyond the standard library.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "standins/trevane/scenario/LittleEndianReader.h"

namespace standin::trevane {

struct ImageDatabaseEntry {
  std::string name;
  float widthMetres = 0;
};

inline std::vector<uint8_t> WriteImageDatabase(const std::vector<ImageDatabaseEntry>& entries) {
  std::vector<uint8_t> out{'V', 'X', 'I', 'D'};
  const auto put32 = [&](uint32_t v) { AppendU32(out, v); };
  put32(1);
  put32(static_cast<uint32_t>(entries.size()));
  for (const ImageDatabaseEntry& e : entries) {
    put32(static_cast<uint32_t>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    uint32_t bits;
    std::memcpy(&bits, &e.widthMetres, 4);
    put32(bits);
  }
  return out;
}

// The entries, or none when the bytes are not a well-formed database.
inline std::optional<std::vector<ImageDatabaseEntry>> ReadImageDatabase(const uint8_t* data, int64_t size) {
  if (data == nullptr || size < 12 || std::memcmp(data, "VXID", 4) != 0) return std::nullopt;
  LittleEndianReader reader(data, static_cast<size_t>(size), 4);
  const auto get32 = [&](uint32_t* v) { return reader.Read32(v); };
  uint32_t version = 0, count = 0;
  if (!get32(&version) || version != 1 || !get32(&count) || count > 1000) return std::nullopt;
  std::vector<ImageDatabaseEntry> entries;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0, bits = 0;
    ImageDatabaseEntry e;
    if (!get32(&length) || length == 0 || length > 255 || !reader.ReadText(length, &e.name))
      return std::nullopt;
    if (!get32(&bits)) return std::nullopt;
    std::memcpy(&e.widthMetres, &bits, 4);
    if (!std::isfinite(e.widthMetres) || !(e.widthMetres > 0)) return std::nullopt;
    entries.push_back(std::move(e));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

}  // namespace standin::trevane
