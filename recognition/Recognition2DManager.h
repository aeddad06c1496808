// The 2D detector's scene component, as far as the recognition orchestrator reaches it: the class-wide
// switch `checkRecon2D` that the orchestrator sets every frame, and CloseDetect, which unloads the detector
// when recognition is reset. Loading the region's model and running detections come with the 2D detection
// work; until then the detector is never loaded, so CloseDetect has nothing to unload.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class Recognition2DManager : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    checkRecon2D = false;
    _instance = {};
  }

  // The component published when it was created, or none.
  static Recognition2DManager* Instance() { return _instance.get(); }

  static inline bool checkRecon2D = false;  // 2D detection wanted (set by the orchestrator every frame)

  int InitFlag = 0;  // 1 while the detector is loaded

  // Unloads the detector when it is loaded: the switch's class mapping is emptied and InitFlag cleared.
  void CloseDetect();

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<Recognition2DManager> _instance;
};
