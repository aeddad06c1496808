/*
 * Drives the UI from code the way a user would and reports why an action was refused. Path-based
 * calls find the object with FindByPath, pick its control and check it with WhyNotOperable before
 * any event is sent. Clicks go straight to the object's handlers through SendClick, without a
 * raycast, so an element covering the control does not block them; PressAt instead goes through
 * the current event system and its raycast.
 */
#include "platform/ui/UITestDriver.h"

#include <fmt/format.h>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

using engine::SceneObject;
using engine::Transform;

namespace {

UIActionResult Refused(std::string reason) {
  return {false, std::move(reason)};
}

// Why a user could not operate `control` now, or "" when they could.
std::string WhyNotOperable(const Selectable& control, std::string_view what) {
  const SceneObject& object = control.gameObject();
  // Checked from the outside in, so an inactive object is reported as inactive even if its control
  // is also disabled; only the first reason is given.
  if (!object.activeInHierarchy())
    return fmt::format("{} '{}' is not active in the hierarchy", what, object.name());
  if (!control.enabled()) return fmt::format("{} '{}' is disabled", what, object.name());
  if (!control.interactable()) return fmt::format("{} '{}' is not interactable", what, object.name());
  return {};
}

// Sends down, up and click to `object`, as a tap on its centre would.
void SendClick(SceneObject& object) {
  PointerEventData data;
  // Without a RectTransform the position keeps its default value, and the events are still sent.
  if (const RectTransform* rt = RectTransform::Of(object)) data.position = rt->worldRect().center();
  data.pressPosition = data.position;
  data.pointerPress = &object;
  data.rawPointerPress = &object;
  data.eligibleForClick = true;
  data.clickCount = 1;
  // The three steps share one data object, so whatever a handler changes in it is seen by the
  // next. The order down, up, click is that of a real tap.
  ExecuteEvents::Execute<IPointerDownHandler>(object, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  ExecuteEvents::Execute<IPointerUpHandler>(object, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  ExecuteEvents::Execute<IPointerClickHandler>(object,
                                               [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

}  // namespace

SceneObject* UITestDriver::FindByPath(std::string_view path) {
  // A leading slash is optional. "/Root/a/b" gives rootName "Root" and rest "a/b"; "Root" alone
  // has no slash, so substr takes the whole text and rest stays empty.
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Transform* t : engine::EngineObject::FindObjectsOfType<Transform>(true)) {
    if (t->parent() || t->gameObject().name() != rootName) continue;
    if (rest.empty()) return &t->gameObject();
    // Root names need not be unique: when this root has no such descendant, the search goes on
    // with the next root of the same name.
    if (Transform* found = t->Find(rest)) return &found->gameObject();
  }
  return nullptr;
}

UIActionResult UITestDriver::ClickButton(std::string_view path) {
  SceneObject* object = FindByPath(path);
  if (!object) return Refused(fmt::format("no object at '{}'", path));
  Button* button = object->GetComponent<Button>();
  if (!button) return Refused(fmt::format("'{}' has no Button", path));
  return ClickButton(*button);
}

UIActionResult UITestDriver::ClickButton(Button& button) {
  // An empty reason means that the button can be operated; this check runs for path calls too,
  // since they end here.
  if (std::string why = WhyNotOperable(button, "button"); !why.empty()) return Refused(std::move(why));
  SendClick(button.gameObject());
  return {true, {}};
}

UIActionResult UITestDriver::Click(std::string_view path) {
  SceneObject* object = FindByPath(path);
  if (!object) return Refused(fmt::format("no object at '{}'", path));
  // Asks for the base class, so one call serves the different kinds of control.
  Selectable* control = object->GetComponent<Selectable>();
  if (!control) return Refused(fmt::format("'{}' has no button, toggle or input field", path));
  if (std::string why = WhyNotOperable(*control, "control"); !why.empty()) return Refused(std::move(why));
  SendClick(*object);
  return {true, {}};
}

UIActionResult UITestDriver::TypeInto(std::string_view path, std::string_view text, bool replace) {
  SceneObject* object = FindByPath(path);
  if (!object) return Refused(fmt::format("no object at '{}'", path));
  InputField* field = object->GetComponent<InputField>();
  if (!field) return Refused(fmt::format("'{}' has no InputField", path));
  return TypeInto(*field, text, replace);
}

UIActionResult UITestDriver::TypeInto(InputField& field, std::string_view text, bool replace) {
  if (std::string why = WhyNotOperable(field, "input field"); !why.empty()) return Refused(std::move(why));
  if (field.readOnly())
    return Refused(fmt::format("input field '{}' is read-only", field.gameObject().name()));
  // The edit is opened before the text changes and closed after it, so that clearing and typing
  // both fall within one editing session.
  field.ActivateInputField();
  if (replace) field.SetText("");
  field.TypeText(text);
  field.DeactivateInputField();
  return {true, {}};
}

UIActionResult UITestDriver::PressAt(engine::Vector2 point) {
  EventSystem* events = EventSystem::current();
  if (!events) return Refused("no event system is enabled");
  // Taken before the press, because handlers run by the press may change what lies under the
  // point; the refusal should name what was there at the time.
  const auto hits = events->RaycastAll(point);
  if (events->PressAt(point)) return {true, {}};
  // Tells an empty spot from an element that was hit but has no use for the press; in the second
  // case the first hit is named.
  if (hits.empty()) return Refused(fmt::format("no UI element under ({}, {})", point.x, point.y));
  return Refused(
      fmt::format("'{}' under ({}, {}) takes no press", hits.front().gameObject->name(), point.x, point.y));
}

}  // namespace platform::ui
