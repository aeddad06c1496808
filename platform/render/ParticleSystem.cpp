/*
 * Keeps a playback clock whose two flags mean playing, paused or, with neither set, stopped. The
 * controls reach this system alone or its children too through one visitor. Frame updates and
 * manual simulation share one time step, which wraps or ends the cycle.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace platform::render {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true))
    fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    // Tested before the flags change, since they decide it: a paused system keeps its time.
    if (p.isStopped()) p.time_ = 0.0f;
    p.playing_ = true;
    p.paused_ = false;
    ++p.playCount_;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    p.playing_ = false;
    p.paused_ = false;
    p.time_ = 0.0f;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    if (p.playing_) {
      p.playing_ = false;
      p.paused_ = true;
    }
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem&) {});
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  ForEach(withChildren, [&](ParticleSystem& p) {
    if (restart) p.time_ = 0.0f;
    p.Advance(seconds);
    // Paused rather than stopped, so a later Play() continues from the simulated time instead of
    // 0.
    if (!p.playing_) p.paused_ = true;
  });
}

void ParticleSystem::Advance(float seconds) {
  time_ += seconds * simulationSpeed;
  // Time then grows without wrapping; fmod by 0 would give NaN.
  if (duration <= 0.0f) return;
  if (loop) {
    // Keeps the overshoot: with duration 5, 5.2 becomes 0.2.
    time_ = std::fmod(time_, duration);
  } else if (time_ >= duration) {
    // A system that does not loop stops at the end of its cycle.
    time_ = duration;
    playing_ = false;
  }
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) {
    time_ = 0.0f;
    playing_ = true;
    paused_ = false;
    ++playCount_;
  }
}

void ParticleSystem::Update() {
  if (!playing_) return;
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) Advance(engine->clock().deltaTime());
}

}  // namespace platform::render
