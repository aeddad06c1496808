#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GuiLabels.h"
#include "platform/render/RenderTexturePool.h"

namespace platform::render {
namespace {

// One entry per engine the layer is attached to. The hooks hold `alive`; when the engine goes its hooks go
// with it, `alive` expires and a later engine at the same address is attached afresh.
struct Attachment {
  platform::engine::Engine* engine;
  std::weak_ptr<int> alive;
};

// Process-wide: one entry per engine, gone with its engine.
std::vector<Attachment>& Attachments() {
  static std::vector<Attachment> attachments;
  return attachments;
}

}  // namespace

void RenderSystem::EnsureAttached() {
  using platform::engine::FramePhase;
  platform::engine::Engine* engine = platform::engine::Engine::CurrentOrNull();
  if (!engine) return;
  auto& attachments = Attachments();
  std::erase_if(attachments, [](const Attachment& a) { return a.alive.expired(); });
  for (const Attachment& a : attachments) {
    if (a.engine == engine) return;
  }
  auto alive = std::make_shared<int>(0);
  engine->AddFrameHook(FramePhase::BeforeInput, [alive] { GuiLabels::BeginFrame(); });
  engine->AddFrameHook(FramePhase::Render, [alive] { RenderCameras(); });
  engine->AddFrameHook(FramePhase::AfterFrame, [alive] { RenderTexturePool::Instance().AdvanceFrame(); });
  attachments.push_back({engine, alive});
}

void RenderSystem::RenderCameras() {
  std::vector<Camera*> cameras = Camera::allCameras();
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  std::vector<platform::engine::Handle<Camera>> handles(cameras.begin(), cameras.end());
  for (auto& camera : handles) {
    // A camera's image hook may destroy or disable another camera: check again before each render.
    if (camera && camera->isActiveAndEnabled()) camera->Render();
  }
}

}  // namespace platform::render
