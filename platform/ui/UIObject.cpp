/*
 * Builds UI scene objects in code. Both Create forms and CreateCanvas go through the short Create,
 * which makes the object, gives it a RectTransform, attaches the parent and applies the layout;
 * the longer forms then adjust or extend the result.
 */
#include "platform/ui/UIObject.h"

#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

using engine::Handle;
using engine::SceneObject;
using engine::Vector2;

RectTransform& UIObject::EnsureRectTransform(SceneObject& object) {
  if (RectTransform* rt = RectTransform::Of(object)) return *rt;
  return object.AddComponent<RectTransform>();
}

Handle<SceneObject> UIObject::Create(std::string name, engine::Transform* parent) {
  Handle<SceneObject> object = SceneObject::Create(std::move(name));
  RectTransform& rt = EnsureRectTransform(*object);
  // Attached before ApplyLayout, so that the layout is worked out under the final parent.
  if (parent) rt.SetParent(parent, false);
  rt.ApplyLayout();
  return object;
}

Handle<SceneObject> UIObject::Create(std::string name, engine::Transform* parent, Vector2 anchoredPosition,
                                     Vector2 size, Vector2 anchorMin, Vector2 anchorMax) {
  Handle<SceneObject> object = Create(std::move(name), parent);
  // The dereference needs no check: the short Create has just ensured a RectTransform.
  RectTransform& rt = *RectTransform::Of(*object);
  rt.SetAnchorMin(anchorMin);
  rt.SetAnchorMax(anchorMax);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(anchoredPosition);
  return object;
}

Canvas& UIObject::CreateCanvas(std::string name) {
  Handle<SceneObject> object = Create(std::move(name));
  object->AddComponent<CanvasScaler>();
  return object->AddComponent<Canvas>();
}

}  // namespace platform::ui
