/*
 * Walks the building's transform tree at Start and replaces the materials of each mesh renderer it
 * finds. One shader is registered and shared by all the new materials; if the building doesn't
 * resolve, nothing is changed.
 */
#include "world/ChangeMat.h"

#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "world/ColorMaskShader.h"

void ChangeMat::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("ChangeMat")) return;
  auto type = registry.Register<ChangeMat>("ChangeMat");
  ContentRef::Field(type, "buildingObj", &ChangeMat::buildingObj);
}

void ChangeMat::Start() {
  if (!buildingObj.Resolve(*this)) return;
  Recolour(buildingObj->transform(), ColorMaskShader::Register());
}

void ChangeMat::Recolour(platform::engine::Transform& parent,
                         const std::shared_ptr<platform::render::Shader>& shader) {
  for (platform::engine::Transform* child : parent.children()) {
    if (auto* renderer = child->gameObject().GetComponent<platform::render::MeshRenderer>()) {
      std::vector<std::shared_ptr<platform::render::Material>> materials;
      // Each slot gets its own material, and nothing from the old one is carried over.
      for (std::size_t i = 0; i < renderer->sharedMaterials().size(); ++i)
        materials.push_back(std::make_shared<platform::render::Material>(shader));
      renderer->SetSharedMaterials(std::move(materials));
    }
    // This stands outside the renderer check so that renderers below a plain grouping node are
    // reached too.
    Recolour(*child, shader);
  }
}
