// A small image value of the session: the bytes of one CPU image with its size, row stride and byte count,
// and whether the block is 4:2:0 YUV (more than one and less than two bytes a pixel). Copies share the
// byte block; Release and Dispose only drop this value's reference to it.
//
// Threads: any (a plain value).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Virelia::Types {

class ImageBytes {
 public:
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

  ImageBytes() = default;
  // IsAvailable when `imageHandle` is present; IsYUV when width x height < size < 2 x width x height.
  ImageBytes(Bytes imageHandle, std::int32_t width, std::int32_t height, std::int32_t size,
             std::int32_t stride);

  static ImageBytes Empty() { return {}; }

  const Bytes& ImageHandle() const { return m_ImageHandle; }
  void Release() { m_ImageHandle.reset(); }
  void Dispose() { Release(); }

  bool IsAvailable = false;
  std::int32_t Width = 0;   // pixels
  std::int32_t Height = 0;  // pixels
  std::uintptr_t IntPtr = 0;
  bool UseIntPtr = false;
  std::int32_t Stride = 0;  // bytes a row
  std::int32_t Size = 0;    // bytes
  bool IsYUV = false;

 private:
  Bytes m_ImageHandle;
};

}  // namespace Virelia::Types
