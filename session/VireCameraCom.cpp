/*
 * Decides for each drawn background frame whether the virtual-world camera is visible and where it
 * stands. FollowBackgroundFrame is the entry: it picks panorama, tracking or hidden, then calls
 * SetCameraActiviteOrNot and, when tracking, RefreshCamera. Both obey the shared m_DelayTime,
 * which only the first counts down.
 */
#include "session/VireCameraCom.h"

#include <stdexcept>

#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Camera.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireSessionManager.h"
#include "world/PanoramaControl.h"
#include "world/ResourceManager.h"

using platform::engine::Handle;
using platform::engine::SceneObject;
using Virelia::Trevane::TrevaneDataProvider;

namespace {

void SetActiveIfDifferent(SceneObject& object, bool flag) {
  if (object.activeSelf() != flag) object.SetActive(flag);
}

}  // namespace

void VireCameraCom::SetCameraActiviteOrNot(bool flag) {
  // With a delay of 0.05 s and frames of 0.02 s, the values run 0.03, 0.01, -0.01 and all three
  // calls hide; the fourth shows.
  if (m_DelayTime > 0.0f) {
    m_DelayTime -= platform::engine::Engine::Current().clock().deltaTime();
    flag = false;
  }
  SetActiveIfDifferent(gameObject(), flag);
  if (SceneObject* root = ResourceManager::m_VitualWorldRoot.get()) SetActiveIfDifferent(*root, flag);
  if (SceneObject* root = ResourceManager::m_RealWorldRoot.get()) SetActiveIfDifferent(*root, flag);
}

void VireCameraCom::RefreshCamera() {
  // The call that takes the delay to zero or below still hides, but this test then passes, so the
  // camera has a fresh pose before it is first shown.
  if (m_DelayTime > 0.0f) return;
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  if (provider == nullptr) throw std::runtime_error("VireCameraCom RefreshCamera: no TrevaneDataProvider");
  const platform::engine::Matrix4x4 projection = provider->GetProjectionMatrix();
  const OrvaneARSDK::Pose pose = provider->GetCameraPose();
  if (platform::render::Camera* cam = m_Camera.get()) {
    cam->nearClipPlane = kNearClipPlane;
    cam->farClipPlane = VireSwitch::switchData().farClippingPlane;
    cam->SetProjectionMatrix(projection);
  }
  transform().SetPositionAndRotation(pose.position, pose.rotation);
}

void VireCameraCom::Move(float x, float y, float z) {
  transform().Translate({x, y, z}, platform::engine::Space::Self);
}

void VireCameraCom::Rotate(float x, float y, float z) {
  transform().Rotate({x, y, z}, platform::engine::Space::Self);
}

void VireCameraCom::ResetPose() {
  transform().SetEulerAngles({0, 0, 0});
}

void VireCameraCom::Awake() {
  _instance = Handle<VireCameraCom>(this);
  if (auto* cam = GetComponent<platform::render::Camera>()) m_Camera = Handle<platform::render::Camera>(cam);
}

void VireCameraCom::OnDestroy() {
  // Clears the published handle only if it still points here, so a component that took over in its
  // Awake stays published.
  if (_instance.get() == this) _instance = {};
}

void VireCameraCom::FollowBackgroundFrame(const std::function<OrvaneARSDK::Pose()>& slamPose) {
  VireCameraCom* vireCamera = Instance();
  if (vireCamera == nullptr) return;
  if (PanoramaControl::isActive) {
    if (PanoramaControl* panorama = PanoramaControl::Instance()) panorama->refreshPanorama(slamPose());
    // Passing false still counts the delay down, so it also runs out while a panorama is open.
    vireCamera->SetCameraActiviteOrNot(false);
    return;
  }
  if (VireSessionManager::IsTracking()) {
    vireCamera->SetCameraActiviteOrNot(true);
    vireCamera->RefreshCamera();
  } else {
    vireCamera->SetCameraActiviteOrNot(false);
  }
}
