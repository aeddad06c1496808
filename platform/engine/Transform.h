// Transform: position, rotation and scale of a SceneObject and its place in the hierarchy (parent and
// ordered children). Every object has exactly one, always its first component. Local values are
// relative to the parent; world values are computed through the parents. Positions in metres, angles
// in degrees, the engine's left-handed frame (x right, y up, z forward). Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

// The axes a Translate/Rotate is expressed in.
enum class Space { World, Self };

class Transform : public Component {
 public:
  Transform();
  // Copies the local pose only (a clone gets its place in the hierarchy from Instantiate).
  Transform(const Transform& other);
  ~Transform() override;

  // --- Hierarchy ------------------------------------------------------------------------------------
  Transform* parent() const { return parent_; }
  // Moves this under `parent` (nullptr: a root of its current scene) as
  // the last child. worldPositionStays keeps the world pose (the local pose then changes). Parenting
  // under itself or a descendant is refused with an error.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;  // nullptr out of range
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // A descendant by name or by path "a/b/c" relative to this one; inactive children included.
  Transform* Find(std::string_view path) const;
  void DetachChildren();

  // --- Local pose -----------------------------------------------------------------------------------
  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Moved();
  }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    Moved();
  }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Moved();
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }  // each in [0, 360)
  void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

  // --- World pose -----------------------------------------------------------------------------------
  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }  // each in [0, 360)
  void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // Approximate world scale (exact without rotated, non-uniformly scaled parents).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  // Turns so that forward points along `direction` (a zero direction changes nothing).
  void SetForward(const Vector3& direction);

  // --- Movement -------------------------------------------------------------------------------------
  // Self: `translation` is in local axes (rotation only, not scale); World: in world axes.
  void Translate(const Vector3& translation, Space relativeTo = Space::Self);
  void Translate(const Vector3& translation, const Transform& relativeTo);
  // Euler angles applied z, x, y; Self turns about the local axes, World about the world axes.
  void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float angleDegrees, Space relativeTo = Space::Self);
  // Turns about a world axis through a world point (position and rotation change).
  void RotateAround(const Vector3& point, const Vector3& axis, float angleDegrees);
  // Points forward at the target keeping up close to worldUp; a target at this position changes nothing.
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up());

  // --- Change stamp ---------------------------------------------------------------------------------
  // Grows whenever any transform's local pose or parent changes (or a transform is made): while it stands,
  // no world pose anywhere has changed. Lets a reader of many poses (the physics world before a ray cast)
  // skip reading them when nothing moved.
  static std::uint64_t poseChanges() { return poseChanges_; }
  // Grows whenever a transform that a layout places (a UI rectangle) has its local pose changed outside a
  // layout, a transform is made, or any transform's parent or place among its siblings changes: while it
  // stands, laying out a UI tree again would change nothing in it (if its other inputs stand too).
  static std::uint64_t layoutChanges() { return layoutChanges_; }

  // --- Conversions ----------------------------------------------------------------------------------
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& localPoint) const;  // position, rotation and scale
  Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
  Vector3 TransformDirection(const Vector3& localDirection) const;  // rotation only
  Vector3 InverseTransformDirection(const Vector3& worldDirection) const;
  Vector3 TransformVector(const Vector3& localVector) const;  // rotation and scale
  Vector3 InverseTransformVector(const Vector3& worldVector) const;

 protected:
  // For transforms that a layout places: their pose changes count in layoutChanges.
  void SetPlacedByLayout() { placedByLayout_ = true; }
  // While one lives, the poses a layout writes do not count in layoutChanges (laying out again would write
  // the same).
  class LayoutWriting {
   public:
    LayoutWriting() { ++layoutWriting_; }
    ~LayoutWriting() { --layoutWriting_; }
    LayoutWriting(const LayoutWriting&) = delete;
    LayoutWriting& operator=(const LayoutWriting&) = delete;
  };

 private:
  friend class SceneObject;
  friend class Engine;
  // Links this into `parent`'s children (or makes it a root) without touching the pose or activation.
  void Link(Transform* parent, int index = -1);
  void Unlink();
  // Takes over the hierarchy and pose of the transform it replaces.
  void TakeOver(Transform& old);
  void Moved() {
    ++poseChanges_;
    if (placedByLayout_ && layoutWriting_ == 0) ++layoutChanges_;
  }
  // The hierarchy changed, or a transform came.
  static void Relinked() {
    ++poseChanges_;
    ++layoutChanges_;
  }
  // Process-wide: change counters that only grow (a reader compares them with what it saw last, so putting
  // them back would hide a change), and the depth of the layout's own writes, raised and lowered by their
  // scope.
  static inline std::uint64_t poseChanges_ = 0;  // main thread, as every transform
  static inline std::uint64_t layoutChanges_ = 0;
  static inline int layoutWriting_ = 0;

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  bool placedByLayout_ = false;
};

}  // namespace platform::engine
