/*
 * Models playback as a position moved by the engine clock. Play and PlayOneShot record the frame
 * they ran in, and Update advances the main clip and the one-shots only in later frames, so a
 * start never uses up the frame time it happened in. Enabling may start the clip; disabling runs
 * Stop, which clears the clip's position and the one-shots together.
 */
#include "platform/media/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::media {

namespace {
engine::Engine& CurrentEngine() {
  return engine::Engine::Current();
}
}  // namespace

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip_(other.clip_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      loop_(other.loop_),
      mute_(other.mute_),
      playOnAwake_(other.playOnAwake_) {}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
  // Setting the same clip again leaves its playback undisturbed.
  if (clip == clip_) return;
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    CurrentEngine().log().LogWarning("Can not play a disabled audio source");
    return;
  }
  if (!clip_) {
    CurrentEngine().log().LogWarning("AudioSource.Play: no audio clip set on '" + name() + "'");
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0.0;
  startedFrame_ = CurrentEngine().clock().frameCount();
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
  paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip) {
    CurrentEngine().log().LogError("PlayOneShot was called with a null audio clip.");
    return;
  }
  if (!isActiveAndEnabled()) {
    CurrentEngine().log().LogWarning("Can not play a disabled audio source");
    return;
  }
  // Read before the push, because std::move leaves `clip` empty.
  const double length = clip->length();
  oneShots_.push_back({std::move(clip), volumeScale, length, CurrentEngine().clock().frameCount()});
}

bool AudioSource::isPlaying() const {
  // Pausing holds back only the main clip; one-shots still count here and keep running in Update.
  return (playing_ && !paused_) || !oneShots_.empty();
}

void AudioSource::SetTime(double seconds) {
  const double length = clip_ ? clip_->length() : 0.0;
  // With a 4 s clip, 9 becomes 4 and -1 becomes 0; without a known length only the lower bound
  // applies.
  time_ = std::max(0.0, length > 0.0 ? std::min(seconds, length) : seconds);
}

void AudioSource::OnEnable() {
  if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::Update() {
  engine::Engine& engine = CurrentEngine();
  // A negative pitch counts as 0, so neither the position nor a one-shot's remaining time runs
  // backwards.
  const double step = double(engine.clock().unscaledDeltaTime()) * std::max(0.0f, pitch_);
  if (playing_ && !paused_ && engine.clock().frameCount() > startedFrame_) {
    time_ += step;
    const double length = clip_ ? clip_->length() : 0.0;
    if (length > 0.0 && time_ >= length) {
      if (loop_) {
        // The overshoot is kept: 10.25 s in a 10 s clip becomes 0.25, and a step longer than the
        // clip still lands inside it.
        time_ = std::fmod(time_, length);
      } else {
        playing_ = false;
        time_ = 0.0;
      }
    }
  }
  // One-shots of unknown length end in the frame after they started.
  for (OneShot& shot : oneShots_) {
    if (engine.clock().frameCount() > shot.frame) shot.remaining -= step;
  }
  const std::int64_t frame = engine.clock().frameCount();
  std::erase_if(oneShots_, [frame](const OneShot& s) { return s.remaining <= 0.0 && frame > s.frame; });
}

}  // namespace platform::media
