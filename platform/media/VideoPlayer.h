// VideoPlayer: plays a video from a URL or a clip onto a render texture. Nothing is decoded: the
// player resolves its source through the VideoLibrary (length, frame rate, size), and its time
// advances with the engine clock (unscaled frame time x playback speed, in its Update) while it
// plays. The target texture is held, not written.
//
// Preparation completes in the player's next Update (prepareCompleted, or errorReceived); Play on
// an unprepared player prepares it and starts when preparation completes (started). At the end of
// the video loopPointReached fires; a looping player goes on from the start, another one stops.
// Disabling the player or deactivating its object stops it; with playOnAwake it plays again when
// enabled. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaEvent.h"
#include "platform/media/VideoClip.h"
#include "platform/render/RenderTexture.h"

namespace platform::media {

enum class VideoSource { VideoClip, Url };
enum class VideoRenderMode { CameraFarPlane, CameraNearPlane, RenderTexture, MaterialOverride, APIOnly };
enum class VideoAudioOutputMode { None, AudioSource, Direct, APIOnly };

class VideoPlayer : public engine::Component {
 public:
  VideoPlayer() = default;
  // A clone keeps the source and settings; it is neither prepared nor playing, and has no listeners.
  VideoPlayer(const VideoPlayer& other);

  // --- Source ---------------------------------------------------------------------------------------
  VideoSource source() const { return source_; }
  void SetSource(VideoSource source);
  const std::string& url() const { return url_; }
  // Also selects VideoSource::Url. A new URL drops the preparation; a player that was playing (or
  // about to) plays the new URL once it is prepared.
  void SetUrl(std::string url);
  const std::shared_ptr<const VideoClip>& clip() const { return clip_; }
  // Also selects VideoSource::VideoClip; handled like a new URL.
  void SetClip(std::shared_ptr<const VideoClip> clip);

  // --- Settings -------------------------------------------------------------------------------------
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool on) { playOnAwake_ = on; }
  bool isLooping() const { return isLooping_; }
  void SetLooping(bool on) { isLooping_ = on; }
  float playbackSpeed() const { return playbackSpeed_; }
  void SetPlaybackSpeed(float speed) { playbackSpeed_ = speed < 0.0f ? 0.0f : speed; }
  bool waitForFirstFrame() const { return waitForFirstFrame_; }
  void SetWaitForFirstFrame(bool on) { waitForFirstFrame_ = on; }
  bool skipOnDrop() const { return skipOnDrop_; }
  void SetSkipOnDrop(bool on) { skipOnDrop_ = on; }
  VideoRenderMode renderMode() const { return renderMode_; }
  void SetRenderMode(VideoRenderMode mode) { renderMode_ = mode; }
  const std::shared_ptr<render::RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<render::RenderTexture> texture) {
    targetTexture_ = std::move(texture);
  }

  // --- Audio ----------------------------------------------------------------------------------------
  VideoAudioOutputMode audioOutputMode() const { return audioOutputMode_; }
  void SetAudioOutputMode(VideoAudioOutputMode mode) { audioOutputMode_ = mode; }
  int controlledAudioTrackCount() const { return controlledAudioTrackCount_; }
  void SetControlledAudioTrackCount(int count);
  // Volume 0..1 (clamped) and mute of a track under Direct output; tracks default to 1, unmuted.
  void SetDirectAudioVolume(int track, float volume);
  float GetDirectAudioVolume(int track) const;
  void SetDirectAudioMute(int track, bool mute);
  bool GetDirectAudioMute(int track) const;
  // The source that plays a track under AudioSource output (nullptr to clear).
  void SetTargetAudioSource(int track, AudioSource* source);
  AudioSource* GetTargetAudioSource(int track) const;

  // --- Control --------------------------------------------------------------------------------------
  void Prepare();
  // Ignored, with a warning, while the player is not active and enabled.
  void Play();
  void Pause();
  // Stops, rewinds and drops the preparation.
  void Stop();

  // --- State ----------------------------------------------------------------------------------------
  bool isPrepared() const { return prepared_.has_value(); }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  // Position in seconds / in frames (-1 before preparation).
  double time() const { return time_; }
  void SetTime(double seconds);
  std::int64_t frame() const;
  // From the prepared source (0 before preparation).
  double length() const { return prepared_ ? prepared_->length : 0.0; }
  double frameRate() const { return prepared_ ? prepared_->frameRate : 0.0; }
  std::uint64_t frameCount() const { return prepared_ ? std::uint64_t(prepared_->frameCount()) : 0; }
  int width() const { return prepared_ ? prepared_->width : 0; }
  int height() const { return prepared_ ? prepared_->height : 0; }

  // --- Events ---------------------------------------------------------------------------------------
  MediaEvent<VideoPlayer&>& prepareCompleted() { return prepareCompleted_; }
  MediaEvent<VideoPlayer&>& started() { return started_; }
  MediaEvent<VideoPlayer&>& loopPointReached() { return loopPointReached_; }
  MediaEvent<VideoPlayer&, const std::string&>& errorReceived() { return errorReceived_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  // Drops the old source's preparation; playback that was running or asked for goes on with the
  // new source once it is prepared.
  void SourceChanged();
  void ResetPlayback();
  void Begin();
  void FinishPreparation();

  VideoSource source_ = VideoSource::Url;
  std::string url_;
  std::shared_ptr<const VideoClip> clip_;
  bool playOnAwake_ = true;
  bool isLooping_ = false;
  float playbackSpeed_ = 1.0f;
  bool waitForFirstFrame_ = true;
  bool skipOnDrop_ = true;
  VideoRenderMode renderMode_ = VideoRenderMode::RenderTexture;
  std::shared_ptr<render::RenderTexture> targetTexture_;
  VideoAudioOutputMode audioOutputMode_ = VideoAudioOutputMode::Direct;
  int controlledAudioTrackCount_ = 1;
  std::vector<float> trackVolume_;
  std::vector<bool> trackMute_;
  std::vector<engine::Handle<AudioSource>> trackSource_;

  std::optional<VideoClip> prepared_;
  bool preparing_ = false;
  bool playRequested_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  std::int64_t startedFrame_ = -1;  // the frame playback began: time advances from the next one

  MediaEvent<VideoPlayer&> prepareCompleted_;
  MediaEvent<VideoPlayer&> started_;
  MediaEvent<VideoPlayer&> loopPointReached_;
  MediaEvent<VideoPlayer&, const std::string&> errorReceived_;
};

}  // namespace platform::media
