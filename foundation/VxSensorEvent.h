// One motion-sensor event of the host's location and sensor service, copied by value through the system.
// For the rotation vector (type 11) mX, mY, mZ, mX2 are the quaternion's x, y, z, w and mY2 its heading
// accuracy.
#pragma once

#include <cstdint>
#include <string>

namespace Virelia::VxApi {

struct VxSensorEvent {
  std::int32_t mType = 0;  // platform sensor type: 2 magnetic field, 9 gravity, 11 rotation vector, 20 ...
  std::int32_t mAccuracy = 0;  // accuracy status
  std::int64_t mTimestamp = 0;
  float mX = 0.0f;
  float mY = 0.0f;
  float mZ = 0.0f;
  float mX2 = 0.0f;
  float mY2 = 0.0f;
  float mZ2 = 0.0f;
  std::string mName;
  std::int64_t mTimestamp2 = 0;
};

}  // namespace Virelia::VxApi
