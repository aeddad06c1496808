// RaycastResult: one UI element under a screen point, as the event system's ray cast finds it.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"

namespace platform::ui {

class Graphic;

struct RaycastResult {
  engine::Handle<engine::SceneObject> gameObject;  // the hit element's object
  engine::Handle<Graphic> graphic;                 // the graphic that was hit
  engine::Vector2 screenPosition;                  // pixels, origin bottom-left
  int sortingOrder = 0;                            // the canvas' effective sorting order (higher is in front)
  int depth = 0;  // position in drawing order within the canvas (higher is in front)

  bool isValid() const { return static_cast<bool>(gameObject); }
};

}  // namespace platform::ui
