#include "ui/UIDeviceAngle.h"

#include "platform/engine/SceneObject.h"
#include "ui/UITemplates.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

UIDeviceAngle* UIDeviceAngle::Instance() {
  if (UIDeviceAngle* guide = _instance.get()) return guide;
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  if (!object) object = SceneObject::Create("UIDeviceAngle");
  object->SetName("UIDeviceAngle");
  UIDeviceAngle* guide = object->GetComponent<UIDeviceAngle>();
  if (!guide) guide = &object->AddComponent<UIDeviceAngle>();
  _instance = Handle<UIDeviceAngle>(guide);
  guide->Init();
  return guide;
}

bool UIDeviceAngle::IsActive() {
  UIDeviceAngle* guide = _instance.get();
  return guide != nullptr && guide->gameObject().activeSelf();
}

void UIDeviceAngle::Init() {
  _instance = Handle<UIDeviceAngle>(this);
  Hide();
}

void UIDeviceAngle::Show() {
  finish = false;
  gameObject().SetActive(true);
}

void UIDeviceAngle::Hide() {
  finish = true;
  gameObject().SetActive(false);
}

void UIDeviceAngle::SetAngle(float x, float y, float z) {
  camera_x = x;
  camera_y = y;
  camera_z = z;
}

void UIDeviceAngle::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}
