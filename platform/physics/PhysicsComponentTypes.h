// Registers the physics components in the engine's ComponentRegistry ("BoxCollider", "SphereCollider",
// "MeshCollider", "Rigidbody") with their plain fields (vectors as [x, y, z] or {"x", "y", "z"}). A mesh
// collider's mesh is an asset: the loader sets it (or the collider takes its MeshFilter's). Idempotent.
// Main thread.
#pragma once

namespace platform::physics {

class PhysicsComponentTypes {
 public:
  static void Register();
};

}  // namespace platform::physics
