// ARCameraImageBytes: one CPU image of a frame (the camera image, the depth image or the high-resolution
// preview image) as the planes the engine holds: YUV 4:2:0, U and V read with the strides of plane 1. The
// object owns its engine image: Release (or Dispose) gives it back once; after that the sizes stay but the
// plane addresses are no longer valid. An image not released by its user is released when the object goes.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARCameraImageBytes {
 public:
  // Reads the image's planes when the handle is set; with none, IsAvailable is false and every value 0.
  ARCameraImageBytes(VxArImage* imageHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session);
  ~ARCameraImageBytes();
  ARCameraImageBytes(const ARCameraImageBytes&) = delete;
  ARCameraImageBytes& operator=(const ARCameraImageBytes&) = delete;

  // Gives the engine image back; a second call does nothing.
  void Release();
  void Dispose() { Release(); }

  bool IsAvailable() const { return IsAvailable_; }
  int32_t Width() const { return Width_; }
  int32_t Height() const { return Height_; }
  uint8_t* Y() const { return Y_; }
  uint8_t* U() const { return U_; }
  uint8_t* V() const { return V_; }
  int32_t YRowStride() const { return YRowStride_; }
  int32_t UVPixelStride() const { return UVPixelStride_; }
  int32_t UVRowStride() const { return UVRowStride_; }
  // The engine image, none after Release.
  VxArImage* ImageHandle() const { return m_ImageHandle; }

 private:
  VxArImage* m_ImageHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
  bool IsAvailable_ = false;
  int32_t Width_ = 0, Height_ = 0;
  uint8_t* Y_ = nullptr;
  uint8_t* U_ = nullptr;
  uint8_t* V_ = nullptr;
  int32_t YRowStride_ = 0, UVPixelStride_ = 0, UVRowStride_ = 0;
};

}  // namespace OrvaneARSDK
