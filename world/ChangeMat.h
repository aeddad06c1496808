// Recolours a building: when it starts, every mesh renderer below `buildingObj` (depth first) gets a new
// material array of the same length, each entry a new material on the shader "Custom/ColorMask".
//
// Threads: main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"
#include "world/ContentRef.h"

class ChangeMat : public platform::engine::Component {
 public:
  // Registers the component type "ChangeMat" with its content fields (idempotent).
  static void RegisterType();

  ContentRef buildingObj;
  std::shared_ptr<platform::render::Material> colorMaskMaterial;  // content data, not used

  void Start() override;

 private:
  void Recolour(platform::engine::Transform& parent, const std::shared_ptr<platform::render::Shader>& shader);
};
