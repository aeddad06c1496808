#include "session/ImageBytes.h"

#include <utility>

namespace Virelia::Types {

ImageBytes::ImageBytes(Bytes imageHandle, std::int32_t width, std::int32_t height, std::int32_t size,
                       std::int32_t stride)
    : IsAvailable(imageHandle != nullptr),
      Width(width),
      Height(height),
      Stride(stride),
      Size(size),
      m_ImageHandle(std::move(imageHandle)) {
  // 64-bit products: a large frame must not wrap into a false answer.
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  IsYUV = pixels < size && size < 2 * pixels;
}

}  // namespace Virelia::Types
