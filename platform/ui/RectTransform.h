// RectTransform: the Transform of a UI object, with the 2-D layout of a rectangle inside its
// parent's rectangle: anchors (fractions of the parent's size), anchored position (of the pivot,
// relative to the anchors), size delta and pivot, all in canvas units. Scale and z rotation are the
// Transform's own local scale and rotation.
//
// It replaces the object's plain Transform (`AddComponent<RectTransform>()`, or UIObject::Create),
// so the hierarchy, world pose and TransformPoint work as for any object. The layout owns the x and
// y of the local position: every layout setter re-applies the layout to this object and its
// descendants, and queries (world corners, hit tests) refresh the chain of parents first, so a
// change of the parent's size (screen resize, canvas scaling) shows up wherever it is read.
// Main thread.
#pragma once

#include <array>

#include "platform/engine/Rect.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform::ui {

class Canvas;

class RectTransform : public engine::Transform {
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using Rect = engine::Rect;

  enum class Axis { Horizontal = 0, Vertical = 1 };

  RectTransform() { SetPlacedByLayout(); }
  RectTransform(const RectTransform&) = default;

  // The RectTransform of `object`, or nullptr when it has a plain Transform.
  static RectTransform* Of(const engine::SceneObject& object);

  // --- Layout inputs (canvas units; anchors and pivot as fractions 0..1) --------------------------
  Vector2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v);
  // Position of the pivot relative to the anchor reference point.
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v);
  // Size minus the part the anchors span (with anchors together, simply the size).
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 v);  // keeps the anchored position (the rectangle moves around the pivot)
  // Offsets of the lower-left / upper-right corners from their anchors.
  Vector2 offsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void SetOffsetMax(Vector2 v);
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Rotation about z in degrees of the local rotation ([0, 360)); setting keeps the x and y angles.
  float localRotationZ() const;
  void SetLocalRotationZ(float degrees);

  // --- Derived ------------------------------------------------------------------------------------
  // The rectangle in this object's local space (origin at the pivot), from the parent's current size.
  Rect rect() const;
  // Corners in world space, in the order lower-left, upper-left, upper-right, lower-right. For an
  // object under a screen-space canvas, world space is screen pixels.
  std::array<Vector3, 4> GetWorldCorners() const;
  // Axis-aligned bounds of the world corners (screen pixels under a screen-space canvas).
  Rect worldRect() const;
  // Whether a point of the world's xy plane (a screen point under a screen-space canvas) lies in the
  // rectangle, taking rotation and scale into account. A rectangle without area contains nothing.
  bool ContainsWorldPoint(Vector2 point) const;

  // --- Pure layout math ---------------------------------------------------------------------------
  // The local rectangle for a parent of `parentSize`.
  static Rect LocalRectIn(Vector2 parentSize, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta,
                          Vector2 pivot);
  // Where the pivot lies in the parent's local space for a parent rectangle `parentRect`.
  static Vector2 PivotPositionIn(const Rect& parentRect, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                                 Vector2 anchoredPosition);

  // Re-applies the layout to this object and all RectTransforms below it.
  void ApplyLayout();
  // Re-applies the layout from the topmost RectTransform ancestor down to this one (not below).
  void RefreshChain() const;

 private:
  friend class Canvas;  // a root canvas drives its rectangle
  // The parent's local rectangle (a zero rectangle at its origin when it is no RectTransform).
  Rect ParentRect() const;
  // Sets this object's local position from the layout (or lets a root canvas drive it).
  void ApplySelf();
  // The same with the parent's local rectangle given; answers this object's local rectangle. `underCanvas`
  // says whether a Canvas is on an object above this one, and comes back saying it for this one's children.
  Rect ApplySelfIn(const Rect& parentRect, bool& underCanvas);
  static void ApplyBelow(engine::Transform& t, const Rect& rect, bool underCanvas);
  // A Canvas (enabled or not) is on an object above this one.
  bool CanvasAbove() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace platform::ui
