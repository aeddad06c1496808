// ScrollRect: a scroll view. Its content rectangle moves inside the viewport when the pointer drags
// it (or code sets the normalised position); with Clamped movement the content never leaves a gap
// at the viewport's edges. No inertia is simulated. onValueChanged reports the normalised position
// after each move. Main thread.
#pragma once

#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

class ScrollRect : public engine::Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  using Vector2 = engine::Vector2;
  enum class MovementType { Unrestricted, Clamped };

  ScrollRect() = default;
  // A clone keeps the settings and references but not the run-time listeners.
  ScrollRect(const ScrollRect& other);

  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* content) { content_ = content; }
  // The visible area; the scroll view's own rectangle when unset.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* viewport) { viewport_ = viewport; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool on) { vertical_ = on; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType type) { movementType_ = type; }

  // 0..1 per axis: 0 shows the content's left / bottom edge, 1 its right / top edge. An axis whose
  // content is not larger than the viewport answers 0.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float value);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float value);

  bool dragging() const { return dragging_; }
  UIEvent<Vector2>& onValueChanged() { return onValueChanged_; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;
  void OnDisable() override;

 private:
  struct Bounds2 {
    Vector2 min, max;
    Vector2 size() const { return max - min; }
  };
  // Content and view bounds in the viewport's local space.
  bool ComputeBounds(Bounds2& content, Bounds2& view) const;
  void SetNormalizedAxis(int axis, float value);
  // Moves the content by `delta` (viewport units) on the enabled axes, clamps, and reports.
  void MoveContent(Vector2 delta);
  // The correction that keeps the content over the whole viewport (zero when Unrestricted).
  Vector2 ClampOffset() const;
  void ShiftContent(Vector2 viewportDelta);

  engine::Handle<RectTransform> content_;
  engine::Handle<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Clamped;
  bool dragging_ = false;
  UIEvent<Vector2> onValueChanged_;
};

}  // namespace platform::ui
