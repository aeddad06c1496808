// AudioSource: plays audio clips. Nothing is heard: the source keeps the playback state and
// advances it with the engine clock (unscaled frame time x pitch, in its Update), so code and tests
// see what would be playing. A clip of known length ends (or loops) at its end; one of unknown
// length (0) plays until stopped. One-shots play on top of the main clip and count as playing.
// Deactivating the object or disabling the source stops it; with playOnAwake it starts again when
// enabled. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/media/AudioClip.h"

namespace platform::media {

class AudioSource : public engine::Component {
 public:
  AudioSource() = default;
  // A clone keeps the clip and settings; it is not playing.
  AudioSource(const AudioSource& other);

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  // Changing the clip stops the current one.
  void SetClip(std::shared_ptr<const AudioClip> clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch) { pitch_ = pitch; }  // playback rate; <= 0 holds the position
  bool loop() const { return loop_; }
  void SetLoop(bool on) { loop_ = on; }
  bool mute() const { return mute_; }
  void SetMute(bool on) { mute_ = on; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

  // Starts the clip from the beginning (restarts it when playing). Without a clip, or while the
  // source is not active and enabled, a warning is logged and nothing plays.
  void Play();
  // Stops the clip and every one-shot; the position goes back to 0.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once on top of whatever plays, at volume x volumeScale; `clip` does not replace
  // the source's clip. A missing clip logs an error.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

  // The main clip or a one-shot is playing.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Position in the main clip, seconds.
  double time() const { return time_; }
  void SetTime(double seconds);
  // One-shots still playing.
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    float volumeScale;
    double remaining;    // seconds of clip left
    std::int64_t frame;  // the frame it started in: it advances from the next one
  };

  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = true;

  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  std::int64_t startedFrame_ = -1;  // the frame Play ran in: time advances from the next one
  std::vector<OneShot> oneShots_;
};

}  // namespace platform::media
