/*
 * Collapses the anchors before writing the size delta, because only with anchors together is the
 * delta the whole size.
 */
#include "platform/ui/RawImage.h"

#include "platform/ui/RectTransform.h"

namespace platform::ui {

void RawImage::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (!texture_ || !rect) return;
  rect->SetAnchorMax(rect->anchorMin());
  rect->SetSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

}  // namespace platform::ui
