// Occlusion on and off: the flags the session and the checkers share.
#include "recognition/RgbOcclusionProvider.h"

#include "foundation/PreferenceManager.h"
#include "platform/engine/SceneObject.h"

RgbOcclusionProvider* RgbOcclusionProvider::Instance() {
  if (RgbOcclusionProvider* provider = _instance.get()) return provider;
  auto object = platform::engine::SceneObject::Create("RgbOcclusionProvider");
  RgbOcclusionProvider& added = object->AddComponent<RgbOcclusionProvider>();
  _instance = platform::engine::Handle<RgbOcclusionProvider>(&added);
  return &added;
}

void RgbOcclusionProvider::StartCheckRGBOcclusion() {
  Active = true;
  PreferenceManager::checkRgbOcclusionConfig = true;
  // Processing counts as running from the start: the post-process whose absence would hold it back comes
  // with the occlusion work.
  rgbOcclusionStarted = true;
}

void RgbOcclusionProvider::StopCheckRGBOcclusion() {
  Active = false;
  PreferenceManager::checkRgbOcclusionConfig = false;
  rgbOcclusionStarted = false;
}

void RgbOcclusionProvider::OnDestroy() {
  if (_instance.get() == this) {
    _instance = {};
    Active = false;
  }
}
