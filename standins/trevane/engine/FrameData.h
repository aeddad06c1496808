// One frame the stand-in engine produced: immutable once published, shared by the frame, camera,
// image and point-cloud handles made from it (std::shared_ptr<const FrameData>), on any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "standins/trevane/scenario/PoseMath.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {

struct FrameData {
  std::shared_ptr<const TrevaneScenario> scenario;
  int64_t index = 0;        // 0 for the session's first frame
  int64_t timestampNs = 0;  // monotonic
  double t = 0;             // scenario seconds
  uint32_t frameId = 0;     // drawn into the images as the frame-id mark
  int32_t trackingState = 2;
  Rigid utmTruth;  // ground-truth camera in UTM (x right, y down, z forward)
  Rigid slamPose;  // reported camera pose in the SLAM frame (x right, y up, z backwards), with drift
  Rigid drift;     // SLAM-frame error transform: slamPose = drift * true SLAM pose
  double walkedMetres = 0;
  int32_t displayRotation = 0;
  int32_t displayWidth = 0, displayHeight = 0;  // pixels; 0 until a display geometry was set
  bool displayGeometryChanged = false;
  int32_t mappingState = 1;
  int32_t alignState = 0;
  uint64_t enableItems = 0;  // accepted enable items at production time
};

}  // namespace standin::trevane
