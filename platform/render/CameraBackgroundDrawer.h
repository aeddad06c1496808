// Draws a material behind what one camera renders (the camera picture of an AR view): at the start of each
// render of its camera, the material is blitted into the camera's picture with the material's "_MainTex"
// as the source, so the shader's CPU pass (e.g. NV21 to RGBA) computes the pixels. It can be moved to
// another camera. Owned by whoever creates it; it detaches when destroyed. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/render/Material.h"

namespace platform::render {

class Camera;

class CameraBackgroundDrawer {
 public:
  CameraBackgroundDrawer();
  ~CameraBackgroundDrawer();
  CameraBackgroundDrawer(const CameraBackgroundDrawer&) = delete;
  CameraBackgroundDrawer& operator=(const CameraBackgroundDrawer&) = delete;

  // The camera it draws behind (nullptr: none). Setting another camera moves it.
  Camera* camera() const { return camera_.get(); }
  void SetCamera(Camera* camera);
  const std::shared_ptr<Material>& backgroundMaterial() const { return material_; }
  void SetBackgroundMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
  // Disabled drawers draw nothing.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Times it drew (tests).
  std::uint64_t drawCount() const { return drawCount_; }

  // Whether a Draw writes every pixel of its target (the camera background shader does), so that the camera
  // need not clear the target first.
  bool coversTarget() const;
  // Draws into `target` when enabled and a material is set (called by the camera).
  void Draw(RenderTexture& target);

  // The enabled drawers attached to `camera`, in creation order.
  static std::vector<CameraBackgroundDrawer*> For(const Camera& camera);

 private:
  platform::engine::Handle<Camera> camera_;
  std::shared_ptr<Material> material_;
  bool enabled_ = true;
  std::uint64_t drawCount_ = 0;
};

}  // namespace platform::render
