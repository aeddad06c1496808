// ARVideoSourceAdapter implementation: the engine's video source, which feeds a recorded video file to the
// engine in place of the camera.
#include "sdk/ARVideoSourceAdapter.h"

#include <vector>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARVessaHelper.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

namespace {
// Fetched anew for each engine call and not cached, because a JNI environment belongs to the
// thread it was obtained on.
void* Env() {
  return ARVessaHelper::Instance().GetJEnv();
}
// May be nullptr when the host has published no activity; the methods below pass it on unchecked.
void* Activity() {
  return ARVessaHelper::Instance().GetActivityHandle();
}
}  // namespace

// The session handle is read at the time of the call, not stored at construction, and the config
// is the caller's choice. The path pointer is borrowed from videoPath and stays valid only as long
// as that string is alive and unchanged.
void ARVideoSourceAdapter::Constructor(const std::string& videoPath, VxArConfig* config) {
  TrevaneBindings::Get().VxArVideoSource_Constructor(Env(), Activity(), videoPath.c_str(),
                                                     m_ndkSession.SessionHandle(), config);
}

void ARVideoSourceAdapter::InitPlayer() {
  TrevaneBindings::Get().VxArVideoSource_InitPlayer(Env(), Activity());
}

int32_t ARVideoSourceAdapter::GetVideoWidth() {
  return TrevaneBindings::Get().VxArVideoSource_GetVideoWidth(Env(), Activity());
}

int32_t ARVideoSourceAdapter::GetVideoHeight() {
  return TrevaneBindings::Get().VxArVideoSource_GetVideoHeight(Env(), Activity());
}

void ARVideoSourceAdapter::StartVideoPlayer() {
  TrevaneBindings::Get().VxArVideoSource_StartVideoPlayer(Env(), Activity());
}

void ARVideoSourceAdapter::StopVideoPlayer() {
  TrevaneBindings::Get().VxArVideoSource_StopVideoPlayer(Env(), Activity());
}

void ARVideoSourceAdapter::PauseVideoPlayer() {
  TrevaneBindings::Get().VxArVideoSource_PauseVideoPlayer(Env(), Activity());
}

// Like Constructor, this passes the session handle and a config, while the other player calls pass
// just environment and activity. The caller has to supply the session's current config.
void ARVideoSourceAdapter::ResumeVideoPlayer(VxArConfig* config) {
  TrevaneBindings::Get().VxArVideoSource_ResumeVideoPlayer(Env(), Activity(), m_ndkSession.SessionHandle(),
                                                           config);
}

void ARVideoSourceAdapter::SetVideoPath(const std::string& videoPath) {
  // The engine reads the path as a C string: the buffer carries its terminating NUL.
  std::vector<uint8_t> bytes(videoPath.begin(), videoPath.end());
  // For "a.mp4" the five characters become six bytes, and 6 is the length passed on.
  bytes.push_back(0);
  // The buffer is local, so its pointer is valid only until this method returns.
  TrevaneBindings::Get().VxArVideoSource_SetVideoPath(Env(), Activity(), bytes.data(),
                                                      static_cast<int32_t>(bytes.size()));
}

void ARVideoSourceAdapter::ReleaseVideoPlayer() {
  TrevaneBindings::Get().VxArVideoSource_ReleaseVideoPlayer(Env(), Activity());
}

}  // namespace OrvaneARInternal
