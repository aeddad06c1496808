// ARVideoSourceAdapter: the engine's video source, which feeds a recorded video file to the engine in place
// of the camera. Every call starts with the JNI environment and the current activity (ARVessaHelper). None
// answers a status. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARVideoSourceAdapter {
 public:
  explicit ARVideoSourceAdapter(NDKSession& session) : m_ndkSession(session) {}

  void Constructor(const std::string& videoPath, VxArConfig* config);
  void InitPlayer();
  int32_t GetVideoWidth();
  int32_t GetVideoHeight();
  void StartVideoPlayer();
  void StopVideoPlayer();
  void PauseVideoPlayer();
  void ResumeVideoPlayer(VxArConfig* config);
  // The path as UTF-8 bytes followed by their NUL; the length counts the NUL.
  void SetVideoPath(const std::string& videoPath);
  void ReleaseVideoPlayer();

 private:
  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
