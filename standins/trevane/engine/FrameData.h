// One frame the stand-in engine produced: immutable once published, shared by the frame, camera,
// image and point-cloud handles made from it (std::shared_ptr<const FrameData>), on any thread.
#pragma once

#include <cstdint>
#include <memory>

#include "standins/trevane/scenario/PoseMath.h"
#include "standins/trevane/scenario/SyntheticScene.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {

struct FrameData {
  std::shared_ptr<const TrevaneScenario> scenario;
  int64_t index = 0;        // 0 for the session's first frame
  int64_t timestampNs = 0;  // monotonic
  double t = 0;             // scenario seconds
  uint32_t frameId = 0;     // drawn into the images as the frame-id mark
  int32_t trackingState = 2;
  // The phone's camera as it is held, upright on the display: ground truth in UTM (x right, y down,
  // z forward), and as tracked in the SLAM frame (x right, y up, z backwards), with drift.
  Rigid utmTruth;
  Rigid slamPose;
  // The camera sensor itself, fixed in the phone as a back camera is: landscape, so held in portrait it is
  // turned a quarter from the upright camera (its columns run down the display, its rows' tops to the
  // display's right). Its pictures are taken with it, and the engine's camera pose is its pose.
  Rigid sensorUtm;
  Rigid sensorSlamPose;
  double sensorTurnDegrees = 0;  // sensorUtm = utmTruth * (this turn about the optical axis, z)
  Rigid drift;                   // SLAM-frame error transform: slamPose = drift * true SLAM pose
  double walkedMetres = 0;
  int32_t displayRotation = 0;
  int32_t displayWidth = 0, displayHeight = 0;  // pixels; 0 until a display geometry was set
  bool displayGeometryChanged = false;
  int32_t mappingState = 1;
  int32_t alignState = 0;
  uint64_t enableItems = 0;  // accepted enable items at production time
};

// The sensor camera of a frame for a picture of width x height pixels (the intrinsics of the 640 x 480 camera
// image scaled to it).
inline SyntheticScene::Camera SensorCamera(const FrameData& frame, int width, int height) {
  const TrevaneScenario& sc = *frame.scenario;
  const double scale = width / 640.0;
  return {frame.sensorUtm, sc.fx * scale, sc.fy * scale, sc.cx * scale, sc.cy * scale, width, height};
}

}  // namespace standin::trevane
