// ARAugmentedImageDatabase: an image database made in the authoring tool: its entries (name, physical
// width, quality, texture id) and the engine's serialised database, which the session configuration hands
// to the engine (ARAugmentedImageDatabaseAdapter). The database type applies to every database of the app.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/TrevanesAvailabilityEnums.h"

namespace OrvaneARSDK {

struct ARAugmentedImageDatabaseEntry {
  std::string Name;
  float Width = 0;  // metres
  std::string Quality;
  std::string TextureGUID;
};

class ARAugmentedImageDatabase {
 public:
  ARAugmentedImageDatabase() = default;
  explicit ARAugmentedImageDatabase(std::vector<uint8_t> rawData) : m_RawData(std::move(rawData)) {}
  ARAugmentedImageDatabase(std::vector<ARAugmentedImageDatabaseEntry> images, std::vector<uint8_t> rawData)
      : m_Images(std::move(images)), m_RawData(std::move(rawData)) {}

  int32_t Count() const { return static_cast<int32_t>(m_Images.size()); }
  // Entry `index`; std::out_of_range outside 0 .. Count() - 1.
  const ARAugmentedImageDatabaseEntry& operator[](int32_t index) const {
    return m_Images.at(static_cast<size_t>(index));
  }

  // The engine's serialised database.
  const std::vector<uint8_t>& GetRawData() const { return m_RawData; }

  static void SetARAugImageDatabaseType(TrevanesType type) { m_ARAugImageDatabaseType = type; }
  // Back to the maker's engine type.
  static void ResetStatics() { m_ARAugImageDatabaseType = TrevanesType::ORVANE_TREVANE; }
  static TrevanesType GetARAugImageDatabaseType() { return m_ARAugImageDatabaseType; }

 private:
  std::vector<ARAugmentedImageDatabaseEntry> m_Images;
  std::vector<uint8_t> m_RawData;
  bool m_IsRawDataDirty = true;  // set when built in the authoring tool
  std::string m_CliVersion;      // empty when built
  static inline TrevanesType m_ARAugImageDatabaseType = TrevanesType::ORVANE_TREVANE;
};

}  // namespace OrvaneARSDK
