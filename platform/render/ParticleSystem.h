// A particle effect's playback state (no particles are simulated): the main settings the system uses (start
// lifetime, start colour, scaling mode, duration, looping) and play/stop/pause with its time, which advances
// with the engine's scaled frame time while playing. Enabling the object restarts a system that plays on
// awake. Main thread.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"

namespace platform::render {

enum class ParticleSystemScalingMode { Hierarchy, Local, Shape };

class ParticleSystem : public platform::engine::Component {
 public:
  // Seconds a particle lives.
  float startLifetime = 5.0f;
  platform::engine::Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
  // Seconds one cycle lasts.
  float duration = 5.0f;
  bool loop = true;
  bool playOnAwake = true;
  float simulationSpeed = 1.0f;

  // Starts (or resumes) playing; a stopped system starts from time 0. With children: every particle system
  // below too.
  void Play(bool withChildren = true);
  // Stops; time goes back to 0.
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Moves the time forward by `seconds` (from 0 when restart).
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  // Playback time in seconds within the current cycle.
  float time() const { return time_; }
  void SetTime(float seconds) { time_ = seconds < 0.0f ? 0.0f : seconds; }
  // Times Play() started or resumed the system (tests).
  int playCount() const { return playCount_; }

  void OnEnable() override;
  void Update() override;

 private:
  template <class F>
  void ForEach(bool withChildren, F&& fn);
  void Advance(float seconds);

  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.0f;
  int playCount_ = 0;
};

}  // namespace platform::render
