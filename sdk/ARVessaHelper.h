// ARVessaHelper: what the native engine needs from the running app: the JNI environment of the calling
// thread, the current host activity and the camera texture the render plugin made. Every native call that
// creates a session or talks to the tracking service starts with the first two. Main thread.
#pragma once

#include <cstdint>

namespace OrvaneARInternal {

class ARVessaHelper {
 public:
  // The one helper, created on first access.
  static ARVessaHelper& Instance();

  // The plugin's JNI environment of the calling thread.
  void* GetJEnv();
  // Reads the static field "currentActivity" of the player class anew, stores its raw reference and returns
  // it; nullptr when the host published no activity (or the player class is not registered).
  void* GetActivityHandle();
  // The plugin's camera texture id, fetched on first use (while it is -1), then the stored id.
  int32_t GetTextureId();
  void AttachCurrentThread();
  void DetachCurrentThread();

 private:
  ARVessaHelper() = default;

  void* m_activityHandle = nullptr;
  int32_t m_textureId = -1;
};

}  // namespace OrvaneARInternal
