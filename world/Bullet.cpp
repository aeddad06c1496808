/*
 * Runs a bullet from spawn to explosion through delayed calls rather than counting time itself.
 * Start finds the body and the source, plays the shot and schedules the object's end; a collision
 * schedules Boom by name, which Awake has registered. The exploded_ flag keeps several scheduled
 * calls from spawning several explosions.
 */
#include "world/Bullet.h"

#include <stdexcept>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioClipLoader.h"
#include "world/TemplateCopy.h"

namespace {

// A WAV sound of the built-in resources by its resource path ("Audio/shot"); throws when there is none (the
// registry then logs the field as refused).
std::shared_ptr<const platform::media::AudioClip> BuiltinSound(const std::string& path) {
  auto file = platform::engine::Engine::Current().resources().Find(path);
  if (!file) throw std::invalid_argument("no built-in sound \"" + path + "\"");
  auto loaded = platform::media::AudioClipLoader::Load(file->string(), platform::media::AudioType::WAV);
  if (!loaded) throw std::invalid_argument(loaded.error);
  return loaded.clip;
}

}  // namespace

void Bullet::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("Bullet")) return;
  // go_OverFX is stored as a path and looked up in Start, whereas ac_Shot is loaded as the field
  // is read.
  registry.Register<Bullet>("Bullet")
      .Field("f_RotSpeed", &Bullet::f_RotSpeed)
      .Field("go_OverFX", &Bullet::go_OverFXPath)
      .Field("ac_Shot", std::function<void(Bullet&, const platform::engine::ComponentRegistry::Json&)>(
                            [](Bullet& b, const platform::engine::ComponentRegistry::Json& v) {
                              b.ac_Shot = BuiltinSound(v.get<std::string>());
                            }));
}

// m_Rigidbody, as_Shot and exploded_ are left out, so a copy starts unexploded and doesn't point
// at the original's components.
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
  // A template already set, for example by copying, wins over the path.
  if (!go_OverFX && !go_OverFXPath.empty()) go_OverFX = TemplateCopy::Template(go_OverFXPath);
  if (as_Shot && ac_Shot) as_Shot->PlayOneShot(ac_Shot);
  // A first collision 4.5 s after Start would put Boom at 5.5 s, later than this removal at 5 s.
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
  // Without a template the bullet still goes, only without an effect.
  if (go_OverFX)
    platform::engine::EngineObject::Instantiate(*go_OverFX, transform().position(),
                                                platform::engine::Quaternion::identity());
  platform::engine::EngineObject::Destroy(&gameObject());
  if (as_Shot) as_Shot->Stop();
}
