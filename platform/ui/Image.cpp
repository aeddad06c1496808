/*
 * Limits the fill fraction and derives the rectangle's size from the sprite.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

void Image::SetFillAmount(float amount) {
  fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (!sprite_ || !rect) return;
  const Canvas* c = canvas();
  const float ppu = sprite_->pixelsPerUnit() > 0.0f ? sprite_->pixelsPerUnit() : 100.0f;
  // For a sprite 64 pixels wide at 50 pixels per unit and a reference of 100, scale is 2 and the
  // width 128.
  const float scale = (c ? c->referencePixelsPerUnit() : 100.0f) / ppu;
  rect->SetAnchorMax(rect->anchorMin());
  rect->SetSizeDelta(sprite_->rect().size() * scale);
}

}  // namespace platform::ui
