// UITestDriver: what a test (or the simulator's scripted user) does with the UI: click a button or
// toggle found by path, type into an input field, press at a screen point. Each action is refused,
// with the reason, when a real user could not do it: the object is missing, inactive in the
// hierarchy, or its control is disabled or not interactable. Paths are "Root/child/grandchild"
// from a root object (inactive objects included, so that refusals can say why). Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Vector2.h"

namespace platform::engine {
class SceneObject;
}

namespace platform::ui {

class Button;
class InputField;

// Outcome of one action: done, or refused with the reason.
struct UIActionResult {
  bool done = false;
  std::string reason;  // empty when done

  explicit operator bool() const { return done; }
};

class UITestDriver {
 public:
  // The object at `path` (first segment a root object's name), inactive objects included.
  static engine::SceneObject* FindByPath(std::string_view path);

  // Sends a left click (pointer down, up, click) to the button at `path`: onClick runs once.
  static UIActionResult ClickButton(std::string_view path);
  static UIActionResult ClickButton(Button& button);
  // Clicks the first interactable control (button, toggle, input field) at `path`.
  static UIActionResult Click(std::string_view path);
  // Focuses the field, types `text` character by character (one change event each), then ends
  // the edit (onEndEdit). With `replace`, the old value is cleared first (one change event).
  static UIActionResult TypeInto(std::string_view path, std::string_view text, bool replace = false);
  static UIActionResult TypeInto(InputField& field, std::string_view text, bool replace = false);
  // A press and release at a screen point through the current event system, as a tap would be.
  // Done when some object under the point took the press; the reason names the object otherwise.
  static UIActionResult PressAt(engine::Vector2 screenPoint);
};

}  // namespace platform::ui
