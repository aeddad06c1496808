// ARVideoSource: plays a recorded video file into the engine in place of the camera (the body-tracking video
// sample), on one AR session. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARVideoSource {
 public:
  // Hands the path, the session and the session's current native config to the engine.
  ARVideoSource(std::string videoPath, std::shared_ptr<OrvaneARInternal::NDKSession> session);

  void InitVideoPlayer();
  int32_t GetVideoWidth();
  int32_t GetVideoHeight();
  void StartPlayVideo();
  void StopVideoPlay();
  void PauseVideoPlay();
  // Resumes on the session's config. A reconfigure of the session releases the config this source was made
  // with, so the stored config follows the session's current one instead of passing a released handle.
  void ResumeVideoPlay();
  void SetVideoPath(const std::string& videoPath);
  void VideoPlayerRelease();

  const std::string& VideoPath() const { return m_videoPath; }

 private:
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
  std::string m_videoPath;
  VxArConfig* m_configHandle;
};

}  // namespace OrvaneARSDK
