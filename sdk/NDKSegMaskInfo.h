// NDKSegMaskInfo: the segmentation-mask description of native notify event 4 (20 bytes, little-endian).
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

struct NDKSegMaskInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  int32_t channel = 0;
  int32_t bufferSize = 0;
};
static_assert(sizeof(NDKSegMaskInfo) == 20);

}  // namespace OrvaneARInternal
