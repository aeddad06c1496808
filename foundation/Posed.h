// A double-precision pose: a UTM-scale position and a rotation, as the cloud positioning answer and the
// SLAM-to-UTM alignment carry them.
#pragma once

#include "foundation/Quaterniond.h"
#include "foundation/Vector3d.h"

struct Posed {
  Vector3d position;
  Quaterniond rotation = Quaterniond::identity;

  static const Posed k_Identity;

  constexpr Posed() = default;
  constexpr Posed(const Vector3d& position_, const Quaterniond& rotation_)
      : position(position_), rotation(rotation_) {}

  static constexpr Posed identity() { return {Vector3d::zero, Quaterniond::identity}; }
  Vector3d forward() const { return rotation * Vector3d::forward; }
  Vector3d right() const { return rotation * Vector3d::right; }
  Vector3d up() const { return rotation * Vector3d::up; }
};

inline constexpr Posed Posed::k_Identity{Vector3d::zero, Quaterniond::identity};

// Value equality over both fields.
constexpr bool operator==(const Posed& a, const Posed& b) {
  return a.position == b.position && a.rotation == b.rotation;
}
constexpr bool operator!=(const Posed& a, const Posed& b) {
  return !(a == b);
}
