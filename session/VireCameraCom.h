// The component on the virtual-world camera ("VireCamera"): shows and hides that camera together with the
// two content roots, gives it the tracking engine's projection and the site-aligned camera pose (scene
// frame, metres), holds both back for a short delay after a late localisation, and keeps the handset angles
// and vertical-placement flag that the handset-angle checker measures.
//
// Threads: main thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "sdk/Pose.h"

class VireCameraCom : public platform::engine::Component {
 public:
  static constexpr float kNearClipPlane = 0.1f;  // metres

  // The published component, or nullptr before its object is created.
  static VireCameraCom* Instance() { return _instance.get(); }

  // Post-localisation delay (seconds): while positive the camera and the content roots stay hidden and the
  // camera is not refreshed; counted down by the frame time at each show-or-hide call.
  static inline float m_DelayTime = 0.0f;

  // Shows (true) or hides the camera object and both content roots; nothing is switched when the state
  // already matches. During the delay everything is treated as hidden.
  void SetCameraActiviteOrNot(bool flag);
  // Projection from the data provider, clip planes 0.1 m and the build switches' far plane, and the camera
  // object at the site-aligned camera pose. Nothing during the delay.
  void RefreshCamera();
  // What the camera does after a background renderer drew the camera image of this frame (its after-update
  // pass): while a panorama is open the panorama turns with the raw SLAM pose (`slamPose`, asked only then)
  // and the camera hides; else it is shown and refreshed while the app is tracking, and hidden otherwise.
  // Nothing without the published component.
  static void FollowBackgroundFrame(const std::function<OrvaneARSDK::Pose()>& slamPose);

  void SetHandsetAngle(const std::array<float, 3>& angle) { m_HandsetAngle = angle; }
  const std::array<float, 3>& GetHandSetAngle() const { return m_HandsetAngle; }
  void SetCameraVerticalPlaced(std::int32_t placed) { m_IsVerticalPlaced = placed; }
  // True when `placed` differs from the stored flag.
  bool CheckCameraVerticalPlaced(std::int32_t placed) const { return placed != m_IsVerticalPlaced; }

  // Translates the camera object by (x, y, z) metres in its own axes.
  void Move(float x, float y, float z);
  // Rotates the camera object by Euler angles (degrees) about its own axes.
  void Rotate(float x, float y, float z);
  // Euler angles back to (0, 0, 0).
  void ResetPose();

  platform::render::Camera* camera() const { return m_Camera.get(); }

  // The delay back to 0 (a new app run, as each test is).
  static void ResetStatics() {
    m_DelayTime = 0.0f;
    _instance = {};
  }

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<VireCameraCom> _instance;
  std::int32_t m_IsVerticalPlaced = 1;
  std::array<float, 3> m_HandsetAngle{0, 0, 0};  // degrees, as the host returns them
  platform::engine::Handle<platform::render::Camera> m_Camera;
};
