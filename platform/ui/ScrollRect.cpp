/*
 * Scrolls a content rectangle under a viewport by changing the content's anchored position. Drag
 * events go through OnDrag to MoveContent, which shifts, clamps and reports once; the normalised
 * setters go through SetNormalizedAxis, one axis at a time. Both paths measure with ComputeBounds
 * in the viewport's local space and write through ShiftContent, which needs content and viewport
 * to exist. Drags count only between a left-button OnBeginDrag and the matching OnEndDrag or
 * OnDisable.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace platform::ui {

using engine::Vector3;

// dragging_ stays false in the clone, so it ignores drag events until its own OnBeginDrag.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other),
      IBeginDragHandler(other),
      IDragHandler(other),
      IEndDragHandler(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      movementType_(other.movementType_) {}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return RectTransform::Of(gameObject());
}

bool ScrollRect::ComputeBounds(Bounds2& content, Bounds2& view) const {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  if (!c || !v) return false;
  const auto r = v->rect();
  view = {r.min(), r.max()};
  const auto corners = c->GetWorldCorners();
  Vector2 mn, mx;
  // All four corners count because content rotated against the viewport can have its extremes at
  // any of them; the first one seeds the box so that the origin is not pulled in.
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = v->InverseTransformPoint(corners[i]);
    const Vector2 q(p.x, p.y);
    mn = i == 0 ? q : Vector2::Min(mn, q);
    mx = i == 0 ? q : Vector2::Max(mx, q);
  }
  content = {mn, mx};
  return true;
}

ScrollRect::Vector2 ScrollRect::normalizedPosition() const {
  Bounds2 content, view;
  if (!ComputeBounds(content, view)) return {};
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = content.size()[axis] - view.size()[axis];
    // With content from -50 to 250 and a view from 0 to 100, 200 units are hidden and the answer
    // is 50 / 200 = 0.25.
    out[axis] = hidden > 0.0f ? (view.min[axis] - content.min[axis]) / hidden : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedAxis(0, position.x);
  SetNormalizedAxis(1, position.y);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  SetNormalizedAxis(0, value);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  SetNormalizedAxis(1, value);
}

// Does not look at the horizontal and vertical switches, so code can scroll an axis that drags
// cannot; each axis that moves fires its own event.
void ScrollRect::SetNormalizedAxis(int axis, float value) {
  Bounds2 content, view;
  if (!ComputeBounds(content, view)) return;
  const float hidden = content.size()[axis] - view.size()[axis];
  if (hidden <= 0.0f) return;
  // Where the content's min edge must be so the view shows `value` of the hidden part.
  const float wantedMin = view.min[axis] - std::clamp(value, 0.0f, 1.0f) * hidden;
  Vector2 delta;
  delta[axis] = wantedMin - content.min[axis];
  if (delta[axis] == 0.0f) return;
  ShiftContent(delta);
  onValueChanged_.Invoke(normalizedPosition());
}

// Going through world space allows for a viewport and a content parent that differ in scale or
// rotation.
void ScrollRect::ShiftContent(Vector2 viewportDelta) {
  RectTransform* c = content_.get();
  RectTransform* v = viewport();
  // Convert the shift from viewport units into the content's parent units (its anchored position).
  const Vector3 world = v->TransformVector({viewportDelta.x, viewportDelta.y, 0.0f});
  const engine::Transform* parent = c->parent();
  const Vector3 local = parent ? parent->InverseTransformVector(world) : world;
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2(local.x, local.y));
}

ScrollRect::Vector2 ScrollRect::ClampOffset() const {
  Bounds2 content, view;
  if (movementType_ == MovementType::Unrestricted || !ComputeBounds(content, view)) return {};
  // Content smaller than the view is treated as view-sized around its pivot, so it cannot move.
  const Vector2 pivot = content_->pivot();
  Vector2 offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal_ : vertical_)) continue;
    float mn = content.min[axis], mx = content.max[axis];
    const float excess = view.size()[axis] - (mx - mn);
    // With pivot 0.5, content 10 to 70 and view 0 to 100, the excess of 40 widens the range to -10
    // to 90, the offset becomes 10 and the content rests centred at 20 to 80.
    if (excess > 0.0f) {
      mn -= excess * pivot[axis];
      mx += excess * (1.0f - pivot[axis]);
    }
    if (mn > view.min[axis]) {
      offset[axis] = view.min[axis] - mn;
    } else if (mx < view.max[axis]) {
      offset[axis] = view.max[axis] - mx;
    }
  }
  return offset;
}

void ScrollRect::MoveContent(Vector2 delta) {
  if (!content_.get() || !viewport()) return;
  if (!horizontal_) delta.x = 0.0f;
  if (!vertical_) delta.y = 0.0f;
  const Vector2 before = normalizedPosition();
  const Vector2 startPosition = content_->anchoredPosition();
  if (delta.x != 0.0f || delta.y != 0.0f) ShiftContent(delta);
  // Measured after the shift, so the correction covers just the overshoot.
  const Vector2 clamp = ClampOffset();
  if (clamp.x != 0.0f || clamp.y != 0.0f) ShiftContent(clamp);
  // The position is compared too, since content smaller than the view answers 0 both before and
  // after a move.
  if (content_->anchoredPosition() != startPosition || normalizedPosition() != before) {
    onValueChanged_.Invoke(normalizedPosition());
  }
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !isActiveAndEnabled()) return;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  if (!dragging_ || eventData.button != PointerButton::Left || !isActiveAndEnabled()) return;
  RectTransform* v = viewport();
  if (!v) return;
  // The pointer moved `delta` screen pixels; the content follows it in viewport units.
  const Vector3 local = v->InverseTransformVector({eventData.delta.x, eventData.delta.y, 0.0f});
  MoveContent({local.x, local.y});
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) dragging_ = false;
}

// Without this, a view disabled in mid-drag would go on following the pointer once enabled again.
void ScrollRect::OnDisable() {
  dragging_ = false;
}

}  // namespace platform::ui
