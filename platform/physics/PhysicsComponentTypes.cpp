/*
 * Maps JSON scene fields onto physics components: each type is registered under a name, and each
 * of its fields gets a setter lambda or a member pointer that stores the value. The three collider
 * types share one helper for their common fields.
 */
#include "platform/physics/PhysicsComponentTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/JsonValues.h"

namespace platform::physics {
namespace {

using Json = nlohmann::ordered_json;
using platform::render::JsonVector3;

// T is the concrete collider, so the lambdas match its builder. The non-const reference needs a
// named builder, not a temporary.
template <class T>
void ColliderFields(platform::engine::ComponentRegistry::TypeBuilder<T>& b) {
  // get<bool> converts nothing: a JSON 0 or 1 raises nlohmann's type error.
  b.Field("isTrigger", [](T& c, const Json& v) {
     c.SetTrigger(v.get<bool>());
   }).Field("enabled", [](T& c, const Json& v) { c.SetEnabled(v.get<bool>()); });
}

}  // namespace

void PhysicsComponentTypes::Register() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  auto box = registry.Register<BoxCollider>("BoxCollider");
  ColliderFields(box);
  box.Field("center", [](BoxCollider& c, const Json& v) { c.SetCenter(JsonVector3(v)); })
      .Field("size", [](BoxCollider& c, const Json& v) { c.SetSize(JsonVector3(v)); });
  auto sphere = registry.Register<SphereCollider>("SphereCollider");
  ColliderFields(sphere);
  sphere.Field("center", [](SphereCollider& c, const Json& v) { c.SetCenter(JsonVector3(v)); })
      .Field("radius", [](SphereCollider& c, const Json& v) { c.SetRadius(v.get<float>()); });
  auto mesh = registry.Register<MeshCollider>("MeshCollider");
  ColliderFields(mesh);
  mesh.Field("convex", &MeshCollider::convex);
  // Drag, angularDrag and useGravity can be written directly because PhysicsWorld copies them into
  // the Bullet body before every step.
  registry.Register<Rigidbody>("Rigidbody")
      .Field("mass", [](Rigidbody& r, const Json& v) { r.SetMass(v.get<float>()); })
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", [](Rigidbody& r, const Json& v) { r.SetKinematic(v.get<bool>()); });
}

}  // namespace platform::physics
