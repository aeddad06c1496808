// The phone-tilt guide: a screen-space panel that shows whether the phone is held within an upright window.
// While it is shown, the posture checker hands it the tilt angles every frame; the centre turns green and
// the guide hides itself 0.2 s later once the phone is inside the window, and stays red otherwise. A line
// moves up and down with the forward tilt and a horizontal line turns with the sideways tilt. It is created
// hidden on first use; only Show brings it back.
//
// Threads: main thread.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform::ui {
class Image;
class RectTransform;
}  // namespace platform::ui

class UIDeviceAngle : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  static constexpr const char* kTemplatePath = "Prefabs/UI/UIDeviceAngle";
  static constexpr const char* kCentrePath = "Panel/centre";
  static constexpr const char* kLinePath = "Panel/circle/mask/line";
  static constexpr const char* kHorizontalLinePath = "Panel/horizontalline";
  static constexpr float kHideDelaySeconds = 0.2f;
  static constexpr float kLinePixelsPerDegree = 4.0f;

  // The guide; on first use copies the template (an empty object when there is none), names the copy
  // "UIDeviceAngle", runs Init (which binds its elements and hides it) and returns it.
  static UIDeviceAngle* Instance();
  // Registers the component type "UIDeviceAngle" (idempotent), so its template can carry it.
  static void RegisterType();
  // True while the guide's object is shown.
  static bool IsActive();

  void Init();
  // Clears `finish` and shows the object.
  void Show();
  // Sets `finish` and hides the object.
  void Hide();
  // Stores the tilt angles (degrees) the guide shows and tests.
  void SetAngle(float x, float y, float z);

  // Tilt angles last handed in (degrees).
  float camera_x = 0.0f;
  float camera_y = 0.0f;
  float camera_z = 0.0f;
  // Display clamp of camera_x and the accepted windows (both ends excluded), degrees.
  float angle_max_x = 50.0f;
  float angle_min_x = -50.0f;
  float angle_limit_x_up = 30.0f;
  float angle_limit_x_Down = -20.0f;
  float angle_limit_y_left = 15.0f;
  float angle_limit_y_right = -15.0f;
  bool finish = false;
  // Run once when the phone is inside the window (nothing installs one).
  std::function<void()> m_PlacedCallback;

  platform::engine::Handle<platform::ui::Image> m_centre;
  platform::engine::Handle<platform::ui::RectTransform> m_line;
  platform::engine::Handle<platform::ui::RectTransform> m_horizontalline;

  void Update() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<UIDeviceAngle> _instance;
};
