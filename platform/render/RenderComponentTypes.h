// Registers the render layer's components in the engine's ComponentRegistry under their type names
// ("Camera", "MeshFilter", "MeshRenderer", "SkinnedMeshRenderer", "ParticleSystem", "ParticleSystemRenderer",
// "LineRenderer", "SpriteRenderer", "Light", "Animator", "TextMesh") with their plain fields, so scenes and
// content bundles can create them from data. Vectors and colours are JSON arrays ([x, y, z], [r, g, b, a])
// or objects ({"x": .., "y": ..}, {"r": .., ...}); enumerations are their numbers. Meshes, materials, sprites
// and controllers are assets: the loader sets those. Idempotent. Main thread.
#pragma once

namespace platform::render {

class RenderComponentTypes {
 public:
  static void Register();
};

}  // namespace platform::render
