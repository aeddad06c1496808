/*
 * Keeps one shared panel of introduction texts, built when Instance() is first called and built
 * anew if that panel has since been destroyed.
 */
#include "ui/UIAllim3D.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "ui/UITemplates.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void UIAllim3D::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIAllim3D")) registry.Register<UIAllim3D>("UIAllim3D");
}

UIAllim3D* UIAllim3D::Instance() {
  if (UIAllim3D* panel = _instance.get()) return panel;
  RegisterType();
  Handle<SceneObject> object = UITemplates::Instantiate(kTemplatePath);
  if (!object) object = SceneObject::Create("UIAllim3D");
  object->SetName("UIAllim3D");
  UIAllim3D* panel = object->GetComponent<UIAllim3D>();
  // Covers both the empty fallback object and a template that lacks the component.
  if (!panel) panel = &object->AddComponent<UIAllim3D>();
  _instance = Handle<UIAllim3D>(panel);
  panel->Init();
  return panel;
}

void UIAllim3D::Init() {
  for (int i = 0; i < kIntroductionCount; ++i) {
    auto* text = transform().Find("Panel/Text" + std::to_string(i));
    // A missing text leaves an empty handle and an error in the log; Lost3Dtrack skips empty
    // handles, so the other texts still work.
    Introduction0to5[static_cast<std::size_t>(i)] =
        text ? Handle<SceneObject>(&text->gameObject()) : Handle<SceneObject>();
    if (!text) VireLog::LogError("UIAllim3D Init: no Panel/Text" + std::to_string(i));
  }
  Lost3Dtrack();
}

void UIAllim3D::Lost3Dtrack() {
  for (auto& text : Introduction0to5)
    if (SceneObject* object = text.get()) object->SetActive(false);
}

void UIAllim3D::OnDestroy() {
  // Another copy being destroyed must not unpublish the shared panel.
  if (_instance.get() == this) _instance = {};
}
