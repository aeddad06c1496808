/*
 * Turns a tap into one launched copy of a bullet. Start resolves the camera and fetches the
 * template; Update then goes through a chain of checks and gives up silently at the first that
 * fails, so a blocked tap is dropped, not saved for later. The copy starts at this object but is
 * pushed along the camera's ray, so its path need not pass through the tapped point.
 */
#include "world/FireShot.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "platform/media/MediaComponentTypes.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "session/VireSessionManager.h"
#include "session/VireSessionStatus.h"
#include "world/Bullet.h"
#include "world/TemplateCopy.h"

void FireShot::RegisterType() {
  // Comes before the early return, so the bullet's type is registered even when FireShot already
  // is.
  Bullet::RegisterType();
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("FireShot")) return;
  auto type = registry.Register<FireShot>("FireShot");
  type.Field("force", &FireShot::force);
  ContentRef::Field(type, "c_Camera", &FireShot::c_Camera);
}

void FireShot::Start() {
  c_Camera.Resolve(*this);
  // The bullet is a body with a collider and a sound source; their types must be known to read it.
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("Rigidbody")) platform::physics::PhysicsComponentTypes::Register();
  if (!registry.HasType("AudioSource")) platform::media::MediaComponentTypes::Register();
  m_Bullet = TemplateCopy::Template(kBulletTemplate);
}

void FireShot::Update() {
  auto& input = platform::engine::Engine::Current().input();
  if (!input.GetMouseButtonDown(0)) return;
  // One hit lets the shot through, two or more stop it. With no event system the test is skipped.
  const platform::engine::Vector2 pointer = input.pointerPosition();
  // Over the interface means more than one of its elements under the pointer (the AR view's full-screen
  // tap catcher is always one).
  if (auto* events = platform::ui::EventSystem::current(); events && events->RaycastAll(pointer).size() > 1)
    return;
  // The result from Start is not relied on: the reference is resolved again for this tap, and
  // failure drops the shot.
  if (!c_Camera.Resolve(*this)) return;
  auto* camera = c_Camera.Get<platform::render::Camera>();
  if (!camera) return;
  const platform::engine::Ray ray = camera->ScreenPointToRay(input.mousePosition());
  if (!VireSessionManager::IsTracking()) return;
  if (!m_Bullet) return;
  platform::engine::Handle<platform::engine::SceneObject> bullet =
      platform::engine::EngineObject::Instantiate(*m_Bullet, transform().position(),
                                                  c_Camera->transform().rotation());
  if (!bullet) return;
  // Counted as soon as the copy exists, so a bullet without a Rigidbody counts too, although
  // nothing pushes it.
  ++shots_;
  if (auto* body = bullet->GetComponent<platform::physics::Rigidbody>())
    body->AddForce(ray.direction() * static_cast<float>(force));
}
