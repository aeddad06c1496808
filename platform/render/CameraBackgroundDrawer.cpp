/*
 * Keeps live drawers in one process-wide list that constructor and destructor maintain, so a
 * camera's drawers are found by scanning it with For() and comparing each drawer's camera. Draw()
 * then blits the material into the target it is given.
 */
#include "platform/render/CameraBackgroundDrawer.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/CpuShaders.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"

namespace platform::render {
namespace {

// Process-wide: the drawers alive, each of which takes itself out when it goes.
std::vector<CameraBackgroundDrawer*>& Drawers() {
  static auto* drawers = new std::vector<CameraBackgroundDrawer*>();  // never destroyed (static drawers)
  return *drawers;
}

}  // namespace

CameraBackgroundDrawer::CameraBackgroundDrawer() {
  Drawers().push_back(this);
}

CameraBackgroundDrawer::~CameraBackgroundDrawer() {
  std::erase(Drawers(), this);
}

void CameraBackgroundDrawer::SetCamera(Camera* camera) {
  camera_ = camera;
  if (camera) RenderSystem::EnsureAttached();
}

bool CameraBackgroundDrawer::coversTarget() const {
  // Each null check guards the dereference after it. Any other shader yields false, even one that
  // fills the target.
  return enabled_ && material_ && material_->shader() && material_->shader()->hasCpuPass() &&
         material_->shader()->name() == CpuShaders::kCameraBackground;
}

void CameraBackgroundDrawer::Draw(RenderTexture& target) {
  if (!enabled_ || !material_) return;
  Graphics::Blit(material_->mainTexture().get(), &target, *material_);
  ++drawCount_;
}

std::vector<CameraBackgroundDrawer*> CameraBackgroundDrawer::For(const Camera& camera) {
  // A snapshot of raw pointers: use it before any drawer in it is destroyed.
  std::vector<CameraBackgroundDrawer*> out;
  for (CameraBackgroundDrawer* d : Drawers()) {
    // A drawer without a camera compares as null and cannot match.
    if (d->enabled_ && d->camera_.get() == &camera) out.push_back(d);
  }
  return out;
}

}  // namespace platform::render
