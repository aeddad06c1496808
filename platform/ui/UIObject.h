// UIObject: shortcuts that build UI objects in code (scenes, templates and tests): a scene object
// with a RectTransform in place of its plain Transform, optionally under a parent, and a root
// canvas with a scaler. Main thread.
#pragma once

#include <string>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"

namespace platform::ui {

class Canvas;
class RectTransform;

class UIObject {
 public:
  // A new object with a RectTransform, under `parent` (nullptr: a root), its layout keeping the
  // default centred 100 x 100 rectangle. The local pose under the parent is the identity.
  static engine::Handle<engine::SceneObject> Create(std::string name, engine::Transform* parent = nullptr);
  // As Create, with the anchors, anchored position and size given.
  static engine::Handle<engine::SceneObject> Create(std::string name, engine::Transform* parent,
                                                    engine::Vector2 anchoredPosition, engine::Vector2 size,
                                                    engine::Vector2 anchorMin = {0.5f, 0.5f},
                                                    engine::Vector2 anchorMax = {0.5f, 0.5f});
  // A root screen-space overlay canvas with a CanvasScaler (constant pixel size until set up).
  static Canvas& CreateCanvas(std::string name);
  // Adds a RectTransform to `object` unless it has one; answers it.
  static RectTransform& EnsureRectTransform(engine::SceneObject& object);
};

}  // namespace platform::ui
