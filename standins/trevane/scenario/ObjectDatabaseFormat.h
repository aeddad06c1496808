// The stand-in engine's 3D object database (our own small format), loaded as entity data of type 0 and
// written by the site tool and tests. Little-endian:
//   "VXOD" | uint32 version (1) | uint32 count | count x (uint32 index | uint32 name length | name bytes
//   (UTF-8, no NUL))
// An index is 1..1000000 and unique, a name 1..255 bytes and unique, count 1..1000, and nothing may follow
// the last entry. Header-only, no dependencies beyond the standard library.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standins/trevane/scenario/LittleEndianReader.h"

namespace standin::trevane {

struct ObjectDatabaseEntry {
  int32_t index = 0;  // the object's id as the engine reports it (the first object is 1)
  std::string name;
};

inline std::vector<uint8_t> WriteObjectDatabase(const std::vector<ObjectDatabaseEntry>& entries) {
  std::vector<uint8_t> out{'V', 'X', 'O', 'D'};
  const auto put32 = [&](uint32_t v) { AppendU32(out, v); };
  put32(1);
  put32(static_cast<uint32_t>(entries.size()));
  for (const ObjectDatabaseEntry& e : entries) {
    put32(static_cast<uint32_t>(e.index));
    put32(static_cast<uint32_t>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  return out;
}

// The entries, or none when the bytes are not a well-formed database.
inline std::optional<std::vector<ObjectDatabaseEntry>> ReadObjectDatabase(const uint8_t* data, int64_t size) {
  if (data == nullptr || size < 12 || std::memcmp(data, "VXOD", 4) != 0) return std::nullopt;
  LittleEndianReader reader(data, static_cast<size_t>(size), 4);
  const auto get32 = [&](uint32_t* v) { return reader.Read32(v); };
  uint32_t version = 0, count = 0;
  if (!get32(&version) || version != 1 || !get32(&count) || count == 0 || count > 1000) return std::nullopt;
  std::vector<ObjectDatabaseEntry> entries;
  std::set<uint32_t> indices;
  std::set<std::string> names;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = 0, length = 0;
    if (!get32(&index) || index == 0 || index > 1000000 || !indices.insert(index).second) return std::nullopt;
    ObjectDatabaseEntry e;
    e.index = static_cast<int32_t>(index);
    if (!get32(&length) || length == 0 || length > 255 || !reader.ReadText(length, &e.name))
      return std::nullopt;
    if (!names.insert(e.name).second) return std::nullopt;
    entries.push_back(std::move(e));
  }
  if (!reader.AtEnd()) return std::nullopt;
  return entries;
}

}  // namespace standin::trevane
