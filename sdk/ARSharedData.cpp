/*
 * Builds a record from a capacity, with DataSize 0, or from moved-in bytes, counted after the
 * move.
 */
#include "sdk/ARSharedData.h"

namespace OrvaneARSDK {

ARSharedData::ARRawData::ARRawData(int64_t capacity)
    : Data(static_cast<std::size_t>(capacity > 0 ? capacity : 0)) {}

ARSharedData::ARSharedData(std::vector<uint8_t> bytes) {
  RawData.Data = std::move(bytes);
  RawData.DataSize = RawData.DataCapacity();
}

}  // namespace OrvaneARSDK
