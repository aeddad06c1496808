// The video-source functions of the stand-in engine. The player is a state machine (none, constructed,
// initialised, playing, paused, stopped, released) over the path it was given; it decodes nothing. The path
// of SetVideoPath is read as a C string inside the given buffer: a buffer without a NUL within its length
// is refused (the engine would read past its end). Calls on a released or missing player are refused.
#include <cstring>
#include <mutex>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/VxStandin.h"
#include "standins/trevane/engine/Handles.h"
#include "standins/trevane/engine/VideoSource.h"

using namespace platform::native;
using namespace standin::trevane;

namespace standin::trevane::video {
namespace {

std::mutex g_mutex;
State g_state;

constexpr int32_t kVideoWidth = 1280, kVideoHeight = 720;

bool Ready(void* env, void* activity) {
  return env != nullptr && activity != nullptr;
}

// Applies a transition when the player exists (constructed and not released); counts it as refused otherwise.
template <class F>
void Transition(void* env, void* activity, F&& apply) {
  std::lock_guard lock(g_mutex);
  ++g_state.calls;
  if (!Ready(env, activity) || g_state.playerState == VXSTANDIN_VIDEO_NONE ||
      g_state.playerState == VXSTANDIN_VIDEO_RELEASED) {
    ++g_state.refusedCalls;
    return;
  }
  if (!apply(g_state)) ++g_state.refusedCalls;
}

}  // namespace

State Snapshot() {
  std::lock_guard lock(g_mutex);
  return g_state;
}

void Reset() {
  std::lock_guard lock(g_mutex);
  g_state = State{};
}

}  // namespace standin::trevane::video

using namespace standin::trevane::video;

extern "C" {

void VxArVideoSource_Constructor(void* env, void* activity, const char* videoPath, VxArSession* session,
                                 VxArConfig* config) {
  std::lock_guard lock(g_mutex);
  ++g_state.calls;
  if (!Ready(env, activity) || videoPath == nullptr || !CheckSessionArg(session) ||
      (config != nullptr && Owned(kFamilyConfig, config, session) == nullptr)) {
    ++g_state.refusedCalls;
    return;
  }
  g_state.path = videoPath;
  g_state.playerState = VXSTANDIN_VIDEO_CONSTRUCTED;
}

void VxArVideoSource_InitPlayer(void* env, void* activity) {
  Transition(env, activity, [](State& s) {
    s.playerState = VXSTANDIN_VIDEO_INITIALISED;
    return true;
  });
}

int32_t VxArVideoSource_GetVideoWidth(void*, void*) {
  std::lock_guard lock(g_mutex);
  const int32_t state = g_state.playerState;
  return state >= VXSTANDIN_VIDEO_INITIALISED && state != VXSTANDIN_VIDEO_RELEASED ? kVideoWidth : 0;
}

int32_t VxArVideoSource_GetVideoHeight(void*, void*) {
  std::lock_guard lock(g_mutex);
  const int32_t state = g_state.playerState;
  return state >= VXSTANDIN_VIDEO_INITIALISED && state != VXSTANDIN_VIDEO_RELEASED ? kVideoHeight : 0;
}

void VxArVideoSource_StartVideoPlayer(void* env, void* activity) {
  Transition(env, activity, [](State& s) {
    if (s.playerState < VXSTANDIN_VIDEO_INITIALISED) return false;
    s.playerState = VXSTANDIN_VIDEO_PLAYING;
    return true;
  });
}

void VxArVideoSource_StopVideoPlayer(void* env, void* activity) {
  Transition(env, activity, [](State& s) {
    s.playerState = VXSTANDIN_VIDEO_STOPPED;
    return true;
  });
}

void VxArVideoSource_PauseVideoPlayer(void* env, void* activity) {
  Transition(env, activity, [](State& s) {
    if (s.playerState != VXSTANDIN_VIDEO_PLAYING) return false;
    s.playerState = VXSTANDIN_VIDEO_PAUSED;
    return true;
  });
}

void VxArVideoSource_ResumeVideoPlayer(void* env, void* activity, VxArSession* session, VxArConfig* config) {
  const bool live = CheckSessionArg(session) && Owned(kFamilyConfig, config, session) != nullptr;
  Transition(env, activity, [live](State& s) {
    if (!live || s.playerState != VXSTANDIN_VIDEO_PAUSED) return false;
    s.playerState = VXSTANDIN_VIDEO_PLAYING;
    return true;
  });
}

void VxArVideoSource_SetVideoPath(void* env, void* activity, const uint8_t* utf8Path, int32_t length) {
  const void* nul =
      (utf8Path != nullptr && length > 0) ? std::memchr(utf8Path, 0, static_cast<size_t>(length)) : nullptr;
  Transition(env, activity, [&](State& s) {
    if (nul == nullptr) return false;
    s.path.assign(reinterpret_cast<const char*>(utf8Path));
    return true;
  });
}

void VxArVideoSource_ReleaseVideoPlayer(void* env, void* activity) {
  Transition(env, activity, [](State& s) {
    s.playerState = VXSTANDIN_VIDEO_RELEASED;
    return true;
  });
}

int32_t VxStandin_GetVideoSource(VxStandinVideoSource* out) {
  if (out == nullptr) return -1;
  const State state = Snapshot();
  out->playerState = state.playerState;
  out->refusedCalls = state.refusedCalls;
  out->calls = state.calls;
  const size_t n = std::min(state.path.size(), sizeof out->path - 1);
  std::memcpy(out->path, state.path.data(), n);
  out->path[n] = '\0';
  return static_cast<int32_t>(state.path.size());
}

}  // extern "C"
