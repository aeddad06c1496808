/*
 * Runs playback as a small state machine. Prepare only sets a flag; the next Update calls
 * FinishPreparation, which copies the resolved clip into prepared_ and calls Begin if a play
 * request is still pending. From then on Update moves the time and fires the loop-point event at
 * the end. Stop, also used on disabling and on a source change, drops the prepared clip and the
 * request, so playing again needs a new preparation.
 */
#include "platform/media/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/media/VideoLibrary.h"

namespace platform::media {

namespace {
engine::Engine& CurrentEngine() {
  return engine::Engine::Current();
}
}  // namespace

// Members not listed here take their in-class defaults, so a new setting must be added or clones
// lose it.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other),
      source_(other.source_),
      url_(other.url_),
      clip_(other.clip_),
      playOnAwake_(other.playOnAwake_),
      isLooping_(other.isLooping_),
      playbackSpeed_(other.playbackSpeed_),
      waitForFirstFrame_(other.waitForFirstFrame_),
      skipOnDrop_(other.skipOnDrop_),
      renderMode_(other.renderMode_),
      targetTexture_(other.targetTexture_),
      audioOutputMode_(other.audioOutputMode_),
      controlledAudioTrackCount_(other.controlledAudioTrackCount_),
      trackVolume_(other.trackVolume_),
      trackMute_(other.trackMute_),
      trackSource_(other.trackSource_) {}

void VideoPlayer::SetSource(VideoSource source) {
  if (source == source_) return;
  source_ = source;
  SourceChanged();
}

void VideoPlayer::SetUrl(std::string url) {
  // Compared before url_ is overwritten. The same URL still counts as a change when the clip was
  // the selected source.
  const bool changed = url != url_ || source_ != VideoSource::Url;
  url_ = std::move(url);
  source_ = VideoSource::Url;
  if (changed) SourceChanged();
}

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip) {
  const bool changed = clip != clip_ || source_ != VideoSource::VideoClip;
  clip_ = std::move(clip);
  source_ = VideoSource::VideoClip;
  if (changed) SourceChanged();
}

void VideoPlayer::SourceChanged() {
  // Read before Stop, which clears both flags. Pause leaves both unset, so a paused player does
  // not restart with the new source.
  const bool wanted = playing_ || playRequested_;
  Stop();
  if (wanted && isActiveAndEnabled()) Play();
}

void VideoPlayer::SetControlledAudioTrackCount(int count) {
  controlledAudioTrackCount_ = std::max(0, count);
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
  if (track < 0) return;
  // Setting track 2 on an empty list makes three entries, the skipped ones at 1, the value the
  // getter also gives for tracks past the end.
  if (trackVolume_.size() <= std::size_t(track)) trackVolume_.resize(track + 1, 1.0f);
  trackVolume_[track] = std::clamp(volume, 0.0f, 1.0f);
}

float VideoPlayer::GetDirectAudioVolume(int track) const {
  return track >= 0 && std::size_t(track) < trackVolume_.size() ? trackVolume_[track] : 1.0f;
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
  if (track < 0) return;
  if (trackMute_.size() <= std::size_t(track)) trackMute_.resize(track + 1, false);
  trackMute_[track] = mute;
}

bool VideoPlayer::GetDirectAudioMute(int track) const {
  return track >= 0 && std::size_t(track) < trackMute_.size() && trackMute_[track];
}

void VideoPlayer::SetTargetAudioSource(int track, AudioSource* source) {
  if (track < 0) return;
  if (trackSource_.size() <= std::size_t(track)) trackSource_.resize(track + 1);
  trackSource_[track] = source;
}

AudioSource* VideoPlayer::GetTargetAudioSource(int track) const {
  return track >= 0 && std::size_t(track) < trackSource_.size() ? trackSource_[track].get() : nullptr;
}

void VideoPlayer::Prepare() {
  if (prepared_ || preparing_) return;
  preparing_ = true;
}

void VideoPlayer::Play() {
  if (!isActiveAndEnabled()) {
    CurrentEngine().log().LogWarning("VideoPlayer.Play: the player on '" + name() +
                                     "' is not active and enabled");
    return;
  }
  if (!prepared_) {
    // The request lasts until FinishPreparation unless Pause, Stop or a failed preparation clears
    // it first.
    playRequested_ = true;
    Prepare();
    return;
  }
  // A paused player has playing_ unset, so it goes on to Begin and resumes with time_ untouched.
  if (playing_) return;
  Begin();
}

void VideoPlayer::Pause() {
  if (playing_) {
    playing_ = false;
    paused_ = true;
    return;
  }
  // Pausing an idle player prepares it and holds it at the start.
  playRequested_ = false;
  if (!prepared_) Prepare();
  paused_ = true;
}

void VideoPlayer::Stop() {
  prepared_.reset();
  preparing_ = false;
  playRequested_ = false;
  ResetPlayback();
}

void VideoPlayer::ResetPlayback() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
}

void VideoPlayer::SetTime(double seconds) {
  // The length is 0 before preparation, so only the lower bound applies then, and
  // FinishPreparation later puts the position back to 0.
  const double len = length();
  time_ = std::max(0.0, len > 0.0 ? std::min(seconds, len) : seconds);
}

std::int64_t VideoPlayer::frame() const {
  if (!prepared_) return -1;
  // At 30 frames per second, 1.99 s gives 59.7 and so frame 59.
  return static_cast<std::int64_t>(std::floor(time_ * prepared_->frameRate));
}

void VideoPlayer::Begin() {
  playing_ = true;
  paused_ = false;
  playRequested_ = false;
  startedFrame_ = CurrentEngine().clock().frameCount();
  // Comes last, so a listener that pauses or stops the player is not overridden by the assignments
  // above.
  started_.Invoke(*this);
}

void VideoPlayer::FinishPreparation() {
  // Cleared before the events, so an error listener that calls Play can set it again for the next
  // Update.
  preparing_ = false;
  VideoLibrary::Resolution r;
  if (source_ == VideoSource::Url) {
    r = VideoLibrary::Resolve(url_);
  } else if (clip_) {
    r.clip = *clip_;
  } else {
    r.error = "VideoPlayer has no video clip";
  }
  if (!r.clip) {
    playRequested_ = false;
    paused_ = false;
    errorReceived_.Invoke(*this, r.error);
    return;
  }
  prepared_ = *r.clip;
  time_ = 0.0;
  // A pending request alone does not prove this clip should start: a listener that sets another
  // URL renews the request through SourceChanged but leaves prepared_ empty, and the new source
  // then starts after its own preparation.
  const bool play = playRequested_;
  prepareCompleted_.Invoke(*this);
  // A listener may have stopped, paused or started the player.
  if (play && playRequested_ && prepared_ && !playing_ && isActiveAndEnabled()) Begin();
}

void VideoPlayer::OnEnable() {
  if (playOnAwake_) Play();
}

void VideoPlayer::OnDisable() {
  Stop();
}

void VideoPlayer::Update() {
  if (preparing_) {
    FinishPreparation();
    return;
  }
  if (!playing_ || !prepared_ || CurrentEngine().clock().frameCount() <= startedFrame_) return;
  time_ += double(CurrentEngine().clock().unscaledDeltaTime()) * playbackSpeed_;
  const double len = prepared_->length;
  // A length of 0 or less has no end, so the time just runs on.
  if (len <= 0.0 || time_ < len) return;
  if (isLooping_) {
    // In a 10 s video 10.2 becomes 0.2; a step spanning several laps still fires the event once.
    time_ = std::fmod(time_, len);
    loopPointReached_.Invoke(*this);
  } else {
    // The end: stopped, rewound, still prepared.
    ResetPlayback();
    // Fired after the reset, so a listener can call Play to begin again from 0 without the reset
    // undoing it.
    loopPointReached_.Invoke(*this);
  }
}

}  // namespace platform::media
