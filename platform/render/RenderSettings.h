// Scene-wide render settings: the sky material slot (what a Skybox-cleared camera shows behind the scene)
// and ambient light. One per process; Reset() for tests. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Color.h"
#include "platform/render/Material.h"

namespace platform::render {

class RenderSettings {
 public:
  static std::shared_ptr<Material> skybox();
  static void SetSkybox(std::shared_ptr<Material> material);
  static platform::engine::Color ambientLight();
  static void SetAmbientLight(const platform::engine::Color& color);
  static float ambientIntensity();
  static void SetAmbientIntensity(float intensity);
  static void Reset();
};

}  // namespace platform::render
