// ARImageAdapter: reads the planes of an engine image (through the NDK media image it wraps) and releases
// engine images. Main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARImageAdapter {
 public:
  explicit ARImageAdapter(NDKSession& session) : m_ndkSession(session) {}

  // Size, plane addresses (0 = Y, 1 = U, 2 = V) and strides of the image; every value 0 that the NDK leaves.
  // The addresses point into the engine image and are valid until it is released.
  void GetImageBuffer(const VxArImage* image, int32_t& width, int32_t& height, uint8_t*& y, uint8_t*& u,
                      uint8_t*& v, int32_t& yRowStride, int32_t& uvPixelStride, int32_t& uvRowStride);
  void Release(VxArImage* image);

 private:
  [[maybe_unused]] NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
