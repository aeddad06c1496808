// videoBodyARController: the body-tracking sample fed by a recorded video instead of the camera: it starts an
// ARVideoSource on videoPath2 over the current session (portrait display geometry of the screen's size),
// spawns skeleton views for new bodies as BodyARController does, and pauses / resumes the video with the app.
// The player is released when the controller goes. Main thread.
#pragma once

#include <memory>
#include <string>

#include "sdk/ARVideoSource.h"
#include "sdk/samples/scenes/BodyARController.h"

namespace BodyARSample {

class videoBodyARController : public BodyARController {
 public:
  static constexpr bool kCloneable = false;

  std::string videoPath2 = "/storage/emulated/0/DCIM/Camera/test.mp4";

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  OrvaneARSDK::ARVideoSource* videoSource() const { return m_videoSource.get(); }
  bool isPaused() const { return isPause; }

 private:
  std::unique_ptr<OrvaneARSDK::ARVideoSource> m_videoSource;
  bool isPause = false;
};

}  // namespace BodyARSample
