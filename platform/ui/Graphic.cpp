/*
 * Finds the canvas and rectangle anew on each call, so moving an object to another parent needs no
 * cache update here.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

Canvas* Graphic::canvas() const {
  return GetComponentInParent<Canvas>(true);
}

RectTransform* Graphic::rectTransform() const {
  return RectTransform::Of(gameObject());
}

bool Graphic::Raycast(engine::Vector2 screenPoint) const {
  if (!raycastTarget_ || !isActiveAndEnabled()) return false;
  const Canvas* c = canvas();
  // World-space canvases are refused because the screen point is used below as a world point,
  // unconverted.
  if (!c || !c->isActiveAndEnabled() || c->renderMode() == RenderMode::WorldSpace) return false;
  const RectTransform* rect = rectTransform();
  return rect && rect->ContainsWorldPoint(screenPoint);
}

}  // namespace platform::ui
