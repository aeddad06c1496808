/*
 * Places and switches the camera that follows the tracked pose. Awake publishes the component and
 * its camera in static handles, then switches the object off through Refresh, which callers use
 * from then on.
 */
#include "recognition/DetectCameraCom.h"

#include "foundation/VireSwitch.h"

void DetectCameraCom::Awake() {
  _instance = platform::engine::Handle<DetectCameraCom>(this);
  if (auto* camera = GetComponent<platform::render::Camera>()) {
    detectCamera = platform::engine::Handle<platform::render::Camera>(camera);
    camera->farClipPlane = VireSwitch::switchData().farClippingPlane;
  }
  Refresh(false, OrvaneARSDK::Pose::identity(), platform::engine::Matrix4x4::identity(), 0.1f, 1000.0f);
}

void DetectCameraCom::OnDestroy() {
  // Clears the handle only if it still points here, so a newer instance stays published.
  if (_instance.get() == this) _instance = {};
}

void DetectCameraCom::Refresh(bool on, const OrvaneARSDK::Pose& cameraPose,
                              const platform::engine::Matrix4x4& projection, float nearPlane,
                              float farPlane) {
  if (gameObject().activeSelf() != on) gameObject().SetActive(on);
  // When switching off, the remaining arguments are ignored, so callers may pass placeholders.
  if (!on) return;
  if (auto* camera = detectCamera.get()) {
    camera->nearClipPlane = nearPlane;
    camera->farClipPlane = farPlane;
    camera->SetProjectionMatrix(projection);
  }
  transform().SetPositionAndRotation(cameraPose.position, cameraPose.rotation);
}
