// Graphic: base of the UI elements that would be drawn (image, raw image, text): a colour and
// whether the element catches the pointer. Nothing is drawn; ray casts of the event system test
// graphics against the pointer. Main thread.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform::ui {

class Canvas;
class RectTransform;

class Graphic : public engine::Component {
 public:
  const engine::Color& color() const { return color_; }
  void SetColor(const engine::Color& color) { color_ = color; }
  // Whether the pointer can hit this element (default true).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // The nearest canvas at or above this object (inactive ones included), or nullptr.
  Canvas* canvas() const;
  // The object's RectTransform, or nullptr when it has a plain Transform.
  RectTransform* rectTransform() const;

  // Whether a screen point hits this element: enabled, active in the hierarchy, a ray-cast
  // target, under a screen-space canvas, and the point inside its rectangle.
  virtual bool Raycast(engine::Vector2 screenPoint) const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  engine::Color color_ = engine::Color::white();
  bool raycastTarget_ = true;
};

}  // namespace platform::ui
