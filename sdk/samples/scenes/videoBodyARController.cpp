/*
 * Plays a video file into the current AR session and ties the player to the component's life:
 * Start creates, prepares and starts it, pause notifications toggle it, and OnDestroy releases it.
 * The owned source pointer doubles as the sign that a player exists, so callbacks before Start or
 * after OnDestroy do nothing to it.
 */
#include "sdk/samples/scenes/videoBodyARController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "sdk/ARDebug.h"
#include "sdk/ARSession.h"
#include "sdk/ARSessionManager.h"

namespace BodyARSample {

void videoBodyARController::Start() {
  SubscribeDisplayGeometry();
  m_videoSource = std::make_unique<OrvaneARSDK::ARVideoSource>(
      videoPath2, OrvaneARInternal::ARSessionManager::Instance().NdkSession());
  m_videoSource->InitVideoPlayer();
  const auto& screen = platform::engine::Engine::Current().screen();
  OrvaneARSDK::ARSession::SetDisplayGeometryForVideoMode(platform::engine::ScreenOrientation::Portrait,
                                                         screen.width(), screen.height());
  m_videoSource->StartPlayVideo();
}

void videoBodyARController::OnApplicationPause(bool) {
  // Each notification (pause or resume) flips the player between playing and paused.
  try {
    if (!m_videoSource) return;
    // The flag changes only after the player call has returned. If the call throws, the flag keeps
    // its value and the next notification tries the same action again.
    if (isPause) {
      m_videoSource->ResumeVideoPlay();
      isPause = false;
    } else {
      m_videoSource->PauseVideoPlay();
      isPause = true;
    }
  } catch (const std::exception& e) {
    OrvaneARSDK::ARDebug::WriteError(name() + " " + e.what());
  }
}

void videoBodyARController::OnDestroy() {
  BodyARController::OnDestroy();
  if (!m_videoSource) return;
  try {
    m_videoSource->VideoPlayerRelease();
  } catch (const std::exception& e) {
    OrvaneARSDK::ARDebug::WriteError(name() + " " + e.what());
  }
  // Reached also when the release threw a std::exception, since that is caught above. With the
  // pointer null, a later pause notification returns at once.
  m_videoSource.reset();
}

}  // namespace BodyARSample
