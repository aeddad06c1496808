// One indoor-location (LBS) event of the host's location service, copied by value through the system.
#pragma once

#include <cstdint>
#include <string>

namespace Virelia::VxApi {

struct VxLbsEvent {
  std::int32_t mEnv = 0;            // environment code; 2 is indoors
  std::int32_t mEnvConfidence = 0;  // confidence of mEnv (compared with 80)
  std::int32_t mFloor = 0;
  std::int32_t mFloorConfidence = 0;
  std::int64_t mElapsedRealtime = 0;  // elapsed real time of the event (ms); a new value is a new event
  std::int64_t mCurrentTime = 0;      // current time reported with the event
  std::int32_t mIoErrorCode = 0;      // further error code of the service, carried along
  std::int32_t mIpsErrorCode = 0;  // indoor positioning error (610103, 600007, 600003: no indoor positioning)
  std::string mBuildingID;
  std::int64_t mStartTime = 0;  // start time reported by the service
  std::int32_t mGPScount = 0;   // GPS fixes the service has seen
  std::int32_t mLBScount = 0;   // indoor-location fixes the service has seen
};

}  // namespace Virelia::VxApi
