// Pose: an engine pose (left-handed, y up, z forward): position in metres and rotation.
#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace OrvaneARSDK {

struct Pose {
  platform::engine::Vector3 position{0, 0, 0};
  platform::engine::Quaternion rotation{0, 0, 0, 1};

  static Pose identity() { return {}; }
};

}  // namespace OrvaneARSDK
