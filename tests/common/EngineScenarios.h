// Scenarios of the tracking-engine stand-in shared by the tests of the stand-in and of the SDK over it.
#pragma once

#include <string>

namespace vessa::test {

// A phone standing still at the SLAM origin (UTM 500000, 4000000, 11.5 m, facing north, looking along the
// SLAM -z axis) without drift; `engineMembers` are the engine section's other members ("trackables": ...,
// "trackingLoss": ...), as JSON text.
inline std::string StillPhoneScenario(const std::string& engineMembers) {
  return R"({
  "engine": {
    "slamOrigin": {"position": [500000, 4000000, 11.5], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 11.5], "yawDeg": 0, "pitchDeg": 0}],
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
)" + engineMembers +
         "\n  }\n}";
}

}  // namespace vessa::test
