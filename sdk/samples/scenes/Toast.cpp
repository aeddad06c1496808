/*
 * Shows and hides a message panel with a delayed call as its only timer. Awake registers _Hide and
 * looks up the children, Start hides the panel unless a message is already pending, and ShowToast
 * shows it and schedules _Hide.
 */
#include "sdk/samples/scenes/Toast.h"

#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"

namespace Common {

using platform::engine::Handle;
using platform::engine::SceneObject;

namespace {

// A missing child gives an empty handle, which SetShown and ShowToast skip.
Handle<SceneObject> Child(const platform::engine::Transform& parent, const char* name) {
  platform::engine::Transform* child = parent.Find(name);
  return child != nullptr ? Handle<SceneObject>(&child->gameObject()) : Handle<SceneObject>();
}

}  // namespace

void Toast::Awake() {
  RegisterMethod("_Hide", &Toast::_Hide);
  m_Image = Child(transform(), "Image");
  m_Text = Child(transform(), "Text");
}

void Toast::Start() {
  // A message shown before the first frame keeps the panel up.
  if (!IsInvoking("_Hide")) SetShown(false);
}

void Toast::SetShown(bool shown) {
  gameObject().SetActive(shown);
  if (SceneObject* image = m_Image.get()) image->SetActive(shown);
  if (SceneObject* text = m_Text.get()) text->SetActive(shown);
}

void Toast::ShowToast(const std::string& message) {
  // Drops the hide of an earlier message: with messages at 0 s and 1.0 s the panel goes at 2.5 s,
  // not at 1.5 s.
  CancelInvoke("_Hide");
  SetShown(true);
  if (SceneObject* text = m_Text.get()) {
    if (auto* label = text->GetComponent<platform::ui::Text>()) label->SetText(message);
  }
  Invoke("_Hide", kShowSeconds);
}

void Toast::_Hide() {
  SetShown(false);
}

}  // namespace Common
