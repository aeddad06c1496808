// UIComponentTypes: registers the UI components with a component registry under their type names
// ("RectTransform", "Canvas", "CanvasScaler", "Image", "RawImage", "Text", "Button", "Toggle",
// "ToggleGroup", "InputField", "ScrollRect", "EventSystem"), so scenes, templates and content
// bundles can carry them as data. Field values are JSON: vectors as [x, y], colours as
// [r, g, b, a], rectangles as [x, y, width, height], enumerations as their numbers. References
// between objects (sprites, textures, target graphics, toggle groups) are wired by code.
#pragma once

#include "platform/engine/ComponentRegistry.h"

namespace platform::ui {

class UIComponentTypes {
 public:
  // Idempotent (registering again replaces the entries).
  static void Register(engine::ComponentRegistry& registry = engine::ComponentRegistry::Global());
};

}  // namespace platform::ui
