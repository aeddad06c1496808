#include "session/BackGroundRenderSwitch.h"

#include "foundation/PreferenceManager.h"
#include "platform/engine/SceneObject.h"
#include "session/VireBackgroundRender.h"
#include "session/VireSessionManager.h"
#include "ui/TakePhoto.h"
#include "ui/TestRecord.h"
#include "world/PanoramaControl.h"

namespace {

platform::engine::Handle<platform::render::Camera> CameraNamed(const std::string& name) {
  platform::engine::Handle<platform::engine::SceneObject> object = platform::engine::SceneObject::Find(name);
  return platform::engine::Handle<platform::render::Camera>(
      object ? object->GetComponent<platform::render::Camera>() : nullptr);
}

}  // namespace

void BackGroundRenderSwitch::Start() {
  if (!vireCam) vireCam = CameraNamed(vireCamName);
  if (!bgCam) bgCam = CameraNamed(bgCamName);
}

void BackGroundRenderSwitch::Update() {
  const bool tracking = VireSessionManager::IsTracking();
  const bool needsImage =
      TakePhoto::DoScreenShot() || TestRecord::DoRecord() || PreferenceManager::checkRgbOcclusionConfig;
  // While a panorama is shown the virtual-world camera is off and the panorama covers the screen: the camera
  // image stays with the background camera, which would otherwise clear to the panorama's sky as well.
  platform::render::Camera* chosen =
      tracking && needsImage && !PanoramaControl::isActive ? vireCam.get() : bgCam.get();
  if (bgCam.get() == nullptr || chosen == nullptr) return;
  if (auto* render = bgCam->gameObject().GetComponent<OrvaneARSDK::VireBackgroundRender>())
    render->SetBackgroundRenderCamera(chosen);
}
