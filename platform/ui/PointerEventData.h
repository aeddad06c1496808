// PointerEventData: the state of one pointer (the primary touch or the left mouse button) as the
// event system hands it to pointer handlers: where it is, where it was pressed, what it pressed and
// what it drags. Positions in screen pixels, origin bottom-left. Main thread.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/RaycastResult.h"

namespace platform::ui {

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  using Vector2 = engine::Vector2;

  int pointerId = -1;  // -1 for the left mouse button / first touch
  PointerButton button = PointerButton::Left;
  Vector2 position;                     // now
  Vector2 delta;                        // moved since the previous event
  Vector2 pressPosition;                // where the press began
  RaycastResult pointerCurrentRaycast;  // front-most element under `position`
  RaycastResult pointerPressRaycast;    // front-most element under `pressPosition`
  // The object that took the press (the first with a down handler, or else a click handler, at or
  // above the element hit), the element actually hit, and the object that takes drag events.
  engine::Handle<engine::SceneObject> pointerPress;
  engine::Handle<engine::SceneObject> rawPointerPress;
  engine::Handle<engine::SceneObject> pointerDrag;
  bool eligibleForClick = false;  // cleared when a drag starts on another object than the press
  bool dragging = false;
  int clickCount = 0;    // consecutive clicks on the same object within 0.3 s
  double clickTime = 0;  // unscaled engine time of the last click (seconds)
  bool used = false;     // a handler may mark the event consumed

  void Use() { used = true; }
};

}  // namespace platform::ui
