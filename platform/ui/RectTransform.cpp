#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/Canvas.h"

namespace platform::ui {

using engine::Transform;

// Applies the layout to every RectTransform below `t`, whose own local rectangle is `rect` (plain transforms
// in between are walked through; their RectTransform children lay out against a zero rectangle). Top down:
// each rectangle is worked out once, from its parent's, with the same arithmetic as ParentRect. Below a
// Canvas no object is a root canvas, so `underCanvas` spares those objects the look for one.
void RectTransform::ApplyBelow(Transform& t, const Rect& rect, bool underCanvas) {
  for (Transform* child : t.children()) {
    if (auto* rt = dynamic_cast<RectTransform*>(child)) {
      bool childUnderCanvas = underCanvas;
      const Rect childRect = rt->ApplySelfIn(rect, childUnderCanvas);
      ApplyBelow(*rt, childRect, childUnderCanvas);
    } else {
      ApplyBelow(*child, Rect(), underCanvas || child->gameObject().GetComponent<Canvas>() != nullptr);
    }
  }
}

RectTransform* RectTransform::Of(const engine::SceneObject& object) {
  return dynamic_cast<RectTransform*>(&object.transform());
}

void RectTransform::SetAnchorMin(Vector2 v) {
  anchorMin_ = v;
  ApplyLayout();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  anchorMax_ = v;
  ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  anchoredPosition_ = v;
  ApplyLayout();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  sizeDelta_ = v;
  ApplyLayout();
}

void RectTransform::SetPivot(Vector2 v) {
  pivot_ = v;
  ApplyLayout();
}

// The rectangle's lower-left corner sits at anchoredPosition - sizeDelta * pivot from the anchors'
// lower-left point, the upper-right one at anchoredPosition + sizeDelta * (1 - pivot) from theirs.
RectTransform::Vector2 RectTransform::offsetMin() const {
  return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
  ApplyLayout();
}

RectTransform::Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Vector2 parentSize = ParentRect().size();
  sizeDelta_[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
  ApplyLayout();
}

float RectTransform::localRotationZ() const {
  return localEulerAngles().z;
}

void RectTransform::SetLocalRotationZ(float degrees) {
  const Vector3 e = localEulerAngles();
  SetLocalEulerAngles({e.x, e.y, degrees});
}

RectTransform::Rect RectTransform::LocalRectIn(Vector2 parentSize, Vector2 anchorMin, Vector2 anchorMax,
                                               Vector2 sizeDelta, Vector2 pivot) {
  const Vector2 size = Vector2::Scale(parentSize, anchorMax - anchorMin) + sizeDelta;
  return Rect(-Vector2::Scale(pivot, size), size);
}

RectTransform::Vector2 RectTransform::PivotPositionIn(const Rect& parentRect, Vector2 anchorMin,
                                                      Vector2 anchorMax, Vector2 pivot,
                                                      Vector2 anchoredPosition) {
  // The anchor reference point: the point between the two anchors that the pivot fraction picks.
  const Vector2 anchor = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
  return parentRect.position() + Vector2::Scale(parentRect.size(), anchor) + anchoredPosition;
}

RectTransform::Rect RectTransform::ParentRect() const {
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) {
    return LocalRectIn(p->ParentRect().size(), p->anchorMin_, p->anchorMax_, p->sizeDelta_, p->pivot_);
  }
  return Rect();
}

RectTransform::Rect RectTransform::rect() const {
  RefreshChain();
  return LocalRectIn(ParentRect().size(), anchorMin_, anchorMax_, sizeDelta_, pivot_);
}

void RectTransform::ApplySelf() {
  const LayoutWriting writing;
  bool underCanvas = CanvasAbove();
  ApplySelfIn(ParentRect(), underCanvas);
}

bool RectTransform::CanvasAbove() const {
  const Transform* p = parent();
  return p != nullptr && p->gameObject().GetComponentInParent<Canvas>(true) != nullptr;
}

RectTransform::Rect RectTransform::ApplySelfIn(const Rect& parentRect, bool& underCanvas) {
  // Only an object with no Canvas above it can be a root canvas that drives its own rectangle.
  Canvas* canvas = underCanvas ? nullptr : gameObject().GetComponent<Canvas>();
  if (canvas && canvas->drivesRootRect()) {
    canvas->DriveRootRect(*this);
  } else {
    const Vector2 p = PivotPositionIn(parentRect, anchorMin_, anchorMax_, pivot_, anchoredPosition_);
    SetLocalPosition({p.x, p.y, localPosition().z});
  }
  underCanvas = underCanvas || canvas != nullptr;
  return LocalRectIn(parentRect.size(), anchorMin_, anchorMax_, sizeDelta_, pivot_);
}

void RectTransform::ApplyLayout() {
  const LayoutWriting writing;
  bool underCanvas = CanvasAbove();
  const Rect rect = ApplySelfIn(ParentRect(), underCanvas);
  ApplyBelow(*this, rect, underCanvas);
}

void RectTransform::RefreshChain() const {
  // The layout is a cache of the local position; refreshing it does not change what the object is.
  std::vector<RectTransform*> chain;
  for (const Transform* t = this; t; t = t->parent()) {
    if (auto* rt = dynamic_cast<const RectTransform*>(t)) chain.push_back(const_cast<RectTransform*>(rt));
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    (*it)->ApplySelf();
}

std::array<RectTransform::Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = rect();  // refreshes the chain
  return {TransformPoint({r.xMin(), r.yMin(), 0.0f}), TransformPoint({r.xMin(), r.yMax(), 0.0f}),
          TransformPoint({r.xMax(), r.yMax(), 0.0f}), TransformPoint({r.xMax(), r.yMin(), 0.0f})};
}

RectTransform::Rect RectTransform::worldRect() const {
  const auto corners = GetWorldCorners();
  Vector2 mn(corners[0].x, corners[0].y), mx = mn;
  for (const Vector3& c : corners) {
    mn = Vector2::Min(mn, {c.x, c.y});
    mx = Vector2::Max(mx, {c.x, c.y});
  }
  return Rect::MinMaxRect(mn.x, mn.y, mx.x, mx.y);
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
  const Rect r = rect();  // refreshes the chain
  // Intersect the line through the point along z with the rectangle's plane, then test locally.
  const Vector3 normal = TransformDirection(Vector3::forward());
  if (std::fabs(normal.z) < 1e-6f) return false;  // seen edge-on
  const Vector3 origin = position();
  const float t = Vector3::Dot(normal, origin - Vector3(point.x, point.y, 0.0f)) / normal.z;
  const Vector3 local = InverseTransformPoint({point.x, point.y, t});
  return r.Contains({local.x, local.y});
}

}  // namespace platform::ui
