// Base of the components that would draw something: material slots (shared materials, and per-renderer
// copies made on first access to material()/materials()), shadow flags, sorting, and what the cameras
// recorded (visible in the last render). Nothing is rasterised. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace platform::render {

class Mesh;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public platform::engine::Component {
 public:
  using Color = platform::engine::Color;
  using Bounds = platform::engine::Bounds;

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;
  int sortingOrder = 0;
  int sortingLayerID = 0;

  // Material slots as assigned (shared with other renderers); slots may hold nullptr.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // Slot 0, or nullptr.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copies: the first call replaces every shared slot by a copy named "<name> (Instance)"
  // (once per slot), so changes do not reach other renderers.
  std::shared_ptr<Material> material();
  const std::vector<std::shared_ptr<Material>>& materials();
  void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    SetSharedMaterials(std::move(materials));
  }
  // Sets colour `property` on every material of the renderer (its own copies).
  void SetColorOnAllMaterials(const Color& color, const std::string& property = "_Color");

  // World-space box of what the renderer draws (the mesh bounds moved by the transform; a point at the
  // object's position when there is no mesh).
  virtual Bounds bounds() const;
  // True when a camera included it in its last render.
  bool isVisible() const { return visible_; }
  // Engine frame of the last camera render that included it (-1 never).
  std::int64_t lastRenderedFrame() const { return lastRenderedFrame_; }
  void MarkRendered(std::int64_t frame) {
    visible_ = true;
    lastRenderedFrame_ = frame;
  }
  void MarkNotRendered() { visible_ = false; }
  // The kind of the engine's list of enabled renderers (Engine::EnabledOfKind), which cameras draw from.
  static int ListKind();

 protected:
  Renderer() { KeepInListWhileEnabled(ListKind()); }
  Renderer(const Renderer&) = default;

  // The world-space box of `mesh` on this object: its local bounds' eight corners moved by the transform
  // (a point at the object's position without a mesh).
  Bounds WorldBoundsOf(const Mesh* mesh) const;

 private:
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
  bool visible_ = false;
  std::int64_t lastRenderedFrame_ = -1;
};

}  // namespace platform::render
