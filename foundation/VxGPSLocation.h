// One GPS fix of the host's location service, copied by value through the system.
#pragma once

#include <cstdint>
#include <string>

namespace Virelia::VxApi {

struct VxGPSLocation {
  std::int64_t mTimestamp = 0;  // time stamp of the fix; a new value identifies a new fix
  std::int64_t mUTCTime = 0;    // UTC time of the fix
  std::int64_t mProvider = 0;   // provider code
  double mLatitude = 0.0;       // degrees
  double mLongitude = 0.0;      // degrees
  double mAltitude = 0.0;       // metres
  float mAccuracy = 0.0f;       // horizontal accuracy, metres
  float mBearing = 0.0f;        // as the host reports it
  float mSpeed = 0.0f;          // as the host reports it
  std::int32_t mFloor = 0;
  std::int32_t mFloorConfidence = 0;
  std::string mBuildingID;
};

}  // namespace Virelia::VxApi
