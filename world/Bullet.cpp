#include "world/Bullet.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "world/TemplateCopy.h"

void Bullet::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("Bullet")) return;
  registry.Register<Bullet>("Bullet")
      .Field("f_RotSpeed", &Bullet::f_RotSpeed)
      .Field("go_OverFX", &Bullet::go_OverFXPath);
}

Bullet::Bullet(const Bullet& other)
    : Component(other),
      f_RotSpeed(other.f_RotSpeed),
      go_OverFXPath(other.go_OverFXPath),
      go_OverFX(other.go_OverFX),
      ac_Shot(other.ac_Shot),
      ac_Boom(other.ac_Boom) {}

void Bullet::Awake() {
  RegisterMethod("Boom", &Bullet::Boom);
}

void Bullet::Start() {
  m_Rigidbody = GetComponent<platform::physics::Rigidbody>();
  as_Shot = GetComponent<platform::media::AudioSource>();
  if (!go_OverFX && !go_OverFXPath.empty()) go_OverFX = TemplateCopy::Template(go_OverFXPath);
  if (as_Shot && ac_Shot) as_Shot->PlayOneShot(ac_Shot);
  platform::engine::EngineObject::Destroy(&gameObject(), kLifeSeconds);
}

void Bullet::Update() {
  transform().Rotate(platform::engine::Vector3(f_RotSpeed, f_RotSpeed, f_RotSpeed));
}

void Bullet::OnCollisionEnter(const platform::physics::Collision& /*collision*/) {
  Invoke("Boom", kBoomDelaySeconds);
}

void Bullet::Boom() {
  // Each collision schedules the step; the bullet explodes once.
  if (exploded_) return;
  exploded_ = true;
  if (go_OverFX)
    platform::engine::EngineObject::Instantiate(*go_OverFX, transform().position(),
                                                platform::engine::Quaternion::identity());
  platform::engine::EngineObject::Destroy(&gameObject());
  if (as_Shot) as_Shot->Stop();
}
