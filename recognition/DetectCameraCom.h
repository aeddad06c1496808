// The detection camera: the camera of the AR scene that draws the anchored recognition effects, placed at
// the tracked display pose with the AR session's projection while the phone is inside a recognition region
// (the orchestrator refreshes it every frame), and switched off outside one.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/render/Camera.h"
#include "sdk/Pose.h"

class DetectCameraCom : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    _instance = {};
    detectCamera = {};
  }

  // The component published when it was created, or none.
  static DetectCameraCom* Instance() { return _instance.get(); }
  // The camera of the detection camera's object.
  static inline platform::engine::Handle<platform::render::Camera> detectCamera;

  // Activates the camera's object when `on`, deactivates it otherwise (only when its state differs); when
  // `on`, also sets the clip planes (metres), the projection and the pose (tracking frame).
  void Refresh(bool on, const OrvaneARSDK::Pose& cameraPose, const platform::engine::Matrix4x4& projection,
               float nearPlane, float farPlane);

  // Publishes itself, sets the far plane from the build switch and switches the camera off.
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::engine::Handle<DetectCameraCom> _instance;
};
