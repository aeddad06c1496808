// The values of a native config object of the stand-in engine, as VxArConfig_set*/get* see them.
#pragma once

#include <cstdint>

struct VxArAugmentedImageDatabase;

namespace standin::trevane {

struct ConfigValues {
  int32_t arType = 1;            // WORLD_AR
  int32_t cameraLensFacing = 0;  // REAR
  int32_t lightEstimationMode = 1;
  int32_t planeFindingMode = 3;
  int32_t updateMode = 0;
  int32_t imageInputMode = 0;
  int32_t powerMode = 0;
  int32_t focusMode = 0;
  int32_t handFindingMode = 0;
  uint64_t enableItem = 1;  // depth
  int32_t semanticMode = 0;
  const VxArAugmentedImageDatabase* augmentedImageDatabase = nullptr;
};

}  // namespace standin::trevane
