// A turntable: turns the object about the world's up axis by `speed_rate` degrees a frame and shows its
// children while its angle about y lies in the range from `rotate_range[0]` over 360 to `rotate_range[1]`.
//
// Threads: main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class CoffeeRot : public platform::engine::Component {
 public:
  // Registers the component type "CoffeeRot" with its content fields (idempotent).
  static void RegisterType();

  float speed_rate = 1.0f;  // degrees per frame
  std::vector<float> rotate_range;
  std::vector<platform::engine::Handle<platform::engine::SceneObject>> children;

  void Start() override;
  void Update() override;
};
