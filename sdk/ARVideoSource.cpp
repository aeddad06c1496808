// ARVideoSource implementation: plays a recorded video file into the engine in place of the camera (the
// body-tracking video sample), on one AR session.
#include "sdk/ARVideoSource.h"

#include "sdk/ARVideoSourceAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

// The initializers run in declaration order, so m_configHandle reads the member m_ndkSession; the
// parameter session is already moved from and null by then. A null session gives a null config.
ARVideoSource::ARVideoSource(std::string videoPath, std::shared_ptr<OrvaneARInternal::NDKSession> session)
    : m_ndkSession(std::move(session)),
      m_videoPath(std::move(videoPath)),
      m_configHandle(m_ndkSession ? m_ndkSession->ConfigHandle() : nullptr) {
  // Uses the members, because both parameters have been moved out.
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().Constructor(m_videoPath, m_configHandle);
}

void ARVideoSource::InitVideoPlayer() {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().InitPlayer();
}

// Answers 0 when there is no session, so a caller that sizes a texture from it needs to handle 0.
int32_t ARVideoSource::GetVideoWidth() {
  return m_ndkSession ? m_ndkSession->VideoSourceAdapter().GetVideoWidth() : 0;
}

int32_t ARVideoSource::GetVideoHeight() {
  return m_ndkSession ? m_ndkSession->VideoSourceAdapter().GetVideoHeight() : 0;
}

void ARVideoSource::StartPlayVideo() {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().StartVideoPlayer();
}

void ARVideoSource::StopVideoPlay() {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().StopVideoPlayer();
}

void ARVideoSource::PauseVideoPlay() {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().PauseVideoPlayer();
}

void ARVideoSource::ResumeVideoPlay() {
  if (!m_ndkSession) return;
  m_configHandle = m_ndkSession->ConfigHandle();
  m_ndkSession->VideoSourceAdapter().ResumeVideoPlayer(m_configHandle);
}

// The path is stored even without a session, so VideoPath() then reports a path that no engine
// call received.
void ARVideoSource::SetVideoPath(const std::string& videoPath) {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().SetVideoPath(videoPath);
  m_videoPath = videoPath;
}

// Releases the engine's player only; the shared session stays held until this object is destroyed.
void ARVideoSource::VideoPlayerRelease() {
  if (m_ndkSession) m_ndkSession->VideoSourceAdapter().ReleaseVideoPlayer();
}

}  // namespace OrvaneARSDK
