// The engine's camera stream into the app's camera texture: each frame's camera picture, NV21 in the layout
// the app's texture takes (an R8 buffer of width x height * 3 / 2: the Y rows, then the interleaved V/U
// rows), drawn from the scene at the frame's sensor camera, with the frame's mark. The camera works a frame
// ahead: once a picture is out it draws the one the next frame's camera will take if nothing changes (the
// same time step, the same holding), so that the next frame finds it ready; a picture whose camera has not
// moved since the last one is that picture again. Pictures are what the frame's camera sees either way. The
// session's camera thread only (one stream per session).
#pragma once

#include <memory>
#include <optional>

#include "platform/render/PixelBuffer.h"
#include "standins/trevane/engine/FrameData.h"

namespace standin::trevane {

class CameraStream {
 public:
  // The texture's picture size (the camera configuration's texture size).
  static constexpr int kWidth = kCameraTextureWidth;
  static constexpr int kHeight = kCameraTextureHeight;

  // The picture of `frame` (published: it never changes).
  std::shared_ptr<const platform::render::PixelBuffer> Take(const FrameData& frame);
  // Draws, ahead of time, the scene as the sensor camera at `nextSensorUtm` of `scenario` would see it.
  void DrawAhead(std::shared_ptr<const TrevaneScenario> scenario, const Rigid& nextSensorUtm);

  // Pictures drawn ahead that the next frame took (for tests).
  int64_t aheadTaken() const { return aheadTaken_; }

 private:
  struct Drawn {
    std::shared_ptr<platform::render::PixelBuffer> picture;
    std::shared_ptr<const TrevaneScenario> scenario;
    SyntheticScene::Camera camera{};
  };
  static SyntheticScene::Camera CameraAt(const TrevaneScenario& scenario, const Rigid& sensorUtm);
  static bool Matches(const Drawn& drawn, const TrevaneScenario* scenario,
                      const SyntheticScene::Camera& camera);

  Drawn last_;   // the last picture out (shared with the app's texture: only read)
  Drawn ahead_;  // drawn for the next frame, not out yet
  int64_t aheadTaken_ = 0;
};

}  // namespace standin::trevane
