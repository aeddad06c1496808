/*
 * Keeps a renderer's material slots and works out its box in world space. Two parallel vectors
 * carry the slot state: materials_ holds the materials and instanced_ tells which are already this
 * renderer's own copies, so a change to one must be matched in the other. The setters mark a slot
 * as shared again; materials() turns shared slots into copies, and material() and
 * SetColorOnAllMaterials go through it.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/ComponentList.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"

namespace platform::render {

int Renderer::ListKind() {
  // The static runs NewKind() once, on the first call, so every renderer gets the same kind.
  static const int kind = platform::engine::ComponentList::NewKind();
  return kind;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  // Flags restart even for materials that were copies: handing back the result of materials()
  // makes the next access copy again, with " (Instance)" twice in the name.
  instanced_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    instanced_[0] = false;
  }
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    // Copying a slot twice would drop changes already made to its copy, and a null slot has
    // nothing to copy.
    if (instanced_[i] || !materials_[i]) continue;
    auto copy = std::make_shared<Material>(*materials_[i]);
    copy->name = materials_[i]->name + " (Instance)";
    materials_[i] = std::move(copy);
    instanced_[i] = true;
  }
  return materials_;
}

std::shared_ptr<Material> Renderer::material() {
  const auto& all = materials();
  return all.empty() ? nullptr : all[0];
}

void Renderer::SetColorOnAllMaterials(const Color& color, const std::string& property) {
  // Iterating materials() rather than materials_ makes the copies before any colour is written.
  for (const auto& m : materials()) {
    if (m) m->SetColor(property, color);
  }
}

Renderer::Bounds Renderer::bounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return WorldBoundsOf(filter ? filter->sharedMesh().get() : nullptr);
}

Renderer::Bounds Renderer::WorldBoundsOf(const Mesh* mesh) const {
  const auto& t = transform();
  if (!mesh) return Bounds(t.position(), {});
  const Bounds local = mesh->bounds();
  const auto m = t.localToWorldMatrix();
  // Starts as a point at the moved centre, which lies inside the result, so the box grows from the
  // mesh and not from the world origin.
  Bounds world(m.MultiplyPoint3x4(local.center), {});
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks one axis: i = 5 (binary 101) takes max x, min y, max z. All eight are
    // needed because a rotation can make any corner the outermost one.
    const platform::engine::Vector3 corner(i & 1 ? local.max().x : local.min().x,
                                           i & 2 ? local.max().y : local.min().y,
                                           i & 4 ? local.max().z : local.min().z);
    world.Encapsulate(m.MultiplyPoint3x4(corner));
  }
  return world;
}

}  // namespace platform::render
