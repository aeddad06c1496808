#include "world/PanoramaControl.h"

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"

PanoramaControl* PanoramaControl::Instance() {
  if (PanoramaControl* viewer = _instance.get()) return viewer;
  auto object = platform::engine::SceneObject::Create("Panorama");
  PanoramaControl& added = object->AddComponent<PanoramaControl>();
  _instance = platform::engine::Handle<PanoramaControl>(&added);
  added.hide();
  return &added;
}

void PanoramaControl::showPanoramaNew(bool tag, const std::string& name, const std::string& url) {
  pic_url = url;
  isShow = tag;
  if (tag) {
    VireLog::Log("PanoramaControl::showPanoramaNew : " + name);
    AndroidBridge::startPanorama();
  } else {
    hide();
  }
}

void PanoramaControl::showPanorama(bool tag, const std::string& name) {
  isShow = tag;
  if (tag)
    VireLog::Log("PanoramaControl::showPanorama : " + name);
  else
    hide();
}

void PanoramaControl::closePanorama(bool tag) {
  isShow = tag;
  hide();
}

void PanoramaControl::downPanoramatexture(const std::string& url) {
  download_url = url;
}

void PanoramaControl::releasePanoramaTexture() {
  VireLog::Log("releasePanoramaTexture.");
}

void PanoramaControl::hide() {
  isActive = false;
}

void PanoramaControl::refreshPanorama(const OrvaneARSDK::Pose& pose) {
  lastRefreshPose = pose;
}

void PanoramaControl::OnDestroy() {
  if (_instance.get() == this) {
    _instance = {};
    isShow = false;
    isActive = false;
  }
}
