// The phone-tilt guide: a screen-space panel that shows whether the phone is held within an upright window.
// It is created hidden on first use; only Show brings it back. Here the panel's shell and the angles it is
// handed; the colouring, the moving line and the per-frame window test are not here yet.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class UIDeviceAngle : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIDeviceAngle";

  // The guide; on first use copies the template (an empty object when there is none), names the copy
  // "UIDeviceAngle", runs Init (which hides it) and returns it.
  static UIDeviceAngle* Instance();
  // True while the guide's object is shown.
  static bool IsActive();

  void Init();
  // Clears `finish` and shows the object.
  void Show();
  // Sets `finish` and hides the object.
  void Hide();
  // Stores the tilt angles (degrees) the guide shows and tests.
  void SetAngle(float x, float y, float z);

  float camera_x = 0.0f;
  float camera_y = 0.0f;
  float camera_z = 0.0f;
  bool finish = false;

  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<UIDeviceAngle> _instance;
};
