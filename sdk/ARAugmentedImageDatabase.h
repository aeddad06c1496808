// ARAugmentedImageDatabase: an image database made in the authoring tool; the session configuration
// hands its serialised engine bytes to the engine. Only the raw bytes are modelled here; the entries
// and the database type belong to the image-tracking side of the SDK.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace OrvaneARSDK {

class ARAugmentedImageDatabase {
 public:
  ARAugmentedImageDatabase() = default;
  explicit ARAugmentedImageDatabase(std::vector<uint8_t> rawData) : m_RawData(std::move(rawData)) {}

  // The engine's serialised database.
  const std::vector<uint8_t>& GetRawData() const { return m_RawData; }

 private:
  std::vector<uint8_t> m_RawData;
};

}  // namespace OrvaneARSDK
