// Occlusion on and off: the flags the session and the checkers share.
#include "recognition/RgbOcclusionProvider.h"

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
}

void RgbOcclusionProvider::StopCheckRGBOcclusion() {
  Active = false;
}

void RgbOcclusionProvider::OnDestroy() {
  if (_instance.get() == this) {
    _instance = {};
    Active = false;
  }
}
