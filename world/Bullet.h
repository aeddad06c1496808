// The demonstration bullet: plays its shot sound once when it starts, spins `f_RotSpeed` degrees a frame
// about each axis, destroys itself after 5 s, and 1 s after its first collision explodes: a copy of the
// explosion template `go_OverFX` at its position, the bullet destroyed and its sound stopped.
//
// Threads: main thread (collision notifications come after the fixed physics step).
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/Rigidbody.h"

class Bullet : public platform::engine::Component, public platform::physics::PhysicsListener {
 public:
  static constexpr float kLifeSeconds = 5.0f;
  static constexpr float kBoomDelaySeconds = 1.0f;

  // Registers the component type "Bullet" with its content fields (idempotent). "go_OverFX" names a
  // template of the built-in resources, "ac_Shot" a WAV sound of them.
  static void RegisterType();

  float f_RotSpeed = 0.0f;  // degrees per frame about each axis
  std::string go_OverFXPath;
  platform::engine::Handle<platform::engine::SceneObject> go_OverFX;  // the explosion template
  std::shared_ptr<const platform::media::AudioClip> ac_Shot;
  std::shared_ptr<const platform::media::AudioClip> ac_Boom;  // content data, not used
  platform::media::AudioSource* as_Shot = nullptr;
  platform::physics::Rigidbody* m_Rigidbody = nullptr;

  Bullet() = default;
  // A copy takes its own body and source when it starts.
  Bullet(const Bullet& other);

  bool exploded() const { return exploded_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const platform::physics::Collision& collision) override;
  // The explosion step.
  void Boom();

 private:
  bool exploded_ = false;
};
