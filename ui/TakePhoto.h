// The photo tool: takes the next finished picture of the AR view for the host and hands the saved file's
// path to a completion callback. Placed in the scene; publishes itself when it is created.
//
// Here the request side that the host link calls; the capture, the watermark and the file belong to the
// user-interface subsystem and are not here yet.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class TakePhoto : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    doScreenShot = false;
    _instance = {};
  }
  using CompleteCallBack = std::function<void(const std::string& path)>;

  // The published photo tool, or nullptr while the scene holds none.
  static TakePhoto* Instance() { return _instance.get(); }
  // A photo is pending.
  static bool DoScreenShot() { return doScreenShot; }

  // Asks for a photo at screen size (width and height are logged only); a second request before the first
  // is served replaces the callback and the frame count.
  void CaptureCameraTexture(CompleteCallBack completeCallBack, int width, int height);

  void Awake() override;
  void OnDestroy() override;

  static inline bool doScreenShot = false;
  CompleteCallBack screenShotCompleteCallBack;
  std::int64_t frameIndex = 0;
  int picWidth = 0;   // pixels
  int picHeight = 0;  // pixels

 private:
  static inline platform::engine::Handle<TakePhoto> _instance;
};
