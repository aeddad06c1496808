// A mask of the content: takes its mesh renderer when it starts; its pause and per-frame handlers do
// nothing.
//
// Threads: main thread.
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/MeshRenderer.h"

class BlackMask : public platform::engine::Component {
 public:
  // Registers the component type "BlackMask" (idempotent).
  static void RegisterType();

  platform::render::MeshRenderer* meshRenderer = nullptr;
  int resumeframeCount = 0;  // content data, not used

  BlackMask() = default;
  BlackMask(const BlackMask& other) : Component(other), resumeframeCount(other.resumeframeCount) {}

  void Start() override;
  void Update() override {}
  void OnApplicationPause(bool /*paused*/) override {}
};
