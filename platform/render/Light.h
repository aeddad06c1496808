// A light source's settings (recorded; nothing is lit). Its direction is the object's rotation
// (transform().forward()). Main thread.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"

namespace platform::render {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light : public platform::engine::Component {
 public:
  LightType type = LightType::Point;
  LightShadows shadows = LightShadows::None;
  // 0..1.
  float shadowStrength = 1.0f;
  float intensity = 1.0f;
  platform::engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  // Metres (point and spot lights).
  float range = 10.0f;
  // Degrees (spot lights).
  float spotAngle = 30.0f;
  int cullingMask = -1;

  // The light's world rotation (its object's).
  platform::engine::Quaternion rotation() const;
  void SetRotation(const platform::engine::Quaternion& rotation);
};

}  // namespace platform::render
