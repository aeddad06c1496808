// The screen recording for the host: while a recording runs, one picture of the AR view per frame goes to
// the host. Here the start and stop that the host link calls; the frame capture and the texture sharing
// belong to the user-interface subsystem and are not here yet.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"

class TestRecord : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    doRecord = false;
    picWidth = 0;
    picHeight = 0;
    AutoRotationDisabled = false;
  }
  // Starts a recording at the current screen size (the arguments are not used); auto-rotation goes off.
  static void StartRecord(int width, int height);
  static void StopRecord();
  static bool DoRecord() { return doRecord; }
  static int GetTextureWidth() { return picWidth; }
  static int GetTextureHeight() { return picHeight; }

  static inline bool doRecord = false;
  static inline int picWidth = 0;   // pixels, the screen width when the recording started
  static inline int picHeight = 0;  // pixels
  static inline bool AutoRotationDisabled = false;
};
