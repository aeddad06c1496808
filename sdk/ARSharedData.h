// ARSharedData: a block of session data (saved map, serialised anchors) exchanged with the engine. The raw
// record owns a buffer of DataCapacity bytes, of which DataSize are valid; the engine writes into it and
// reads from it only for the duration of one call. Main thread.
#pragma once

#include <cstdint>
#include <vector>

namespace OrvaneARSDK {

class ARSharedData {
 public:
  class ARRawData {
   public:
    ARRawData() = default;
    // A buffer of `capacity` zero bytes (a negative capacity counts as 0).
    explicit ARRawData(int64_t capacity);

    int64_t DataSize = 0;  // valid bytes
    int64_t DataCapacity() const { return static_cast<int64_t>(Data.size()); }
    std::vector<uint8_t> Data;
    // The address handed to the engine (the buffer's start; nullptr for an empty buffer).
    uint8_t* m_pinAddr() { return Data.empty() ? nullptr : Data.data(); }
    const uint8_t* m_pinAddr() const { return Data.empty() ? nullptr : Data.data(); }
  };

  ARSharedData() = default;
  // A record with a buffer of `capacity` bytes and no valid data yet.
  explicit ARSharedData(int64_t capacity) : RawData(capacity) {}
  // A record holding a copy of `bytes`, all of them valid.
  explicit ARSharedData(std::vector<uint8_t> bytes);

  ARRawData RawData;
};

}  // namespace OrvaneARSDK
