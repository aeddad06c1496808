// An audio clip: the description of a sound file that an audio source can play. Samples are
// never decoded; the header fields are read so that a clip knows how long it lasts.
#pragma once

#include <string>

#include "platform/media/AudioType.h"

namespace platform::media {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, std::string path, AudioType type, int channels, int frequency, double length);

  // File name without folder and extension ("intro" for ".../intro.mp3").
  const std::string& name() const { return name_; }
  // The file the clip was loaded from (empty for clips made in code).
  const std::string& path() const { return path_; }
  AudioType type() const { return type_; }
  // Channel count and sample rate in Hz from the file header (0 when the header does not say).
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Duration in seconds; 0 when the file does not tell it.
  double length() const { return length_; }
  // Sample frames (length x frequency, rounded).
  long samples() const;

 private:
  std::string name_;
  std::string path_;
  AudioType type_ = AudioType::UNKNOWN;
  int channels_ = 0;
  int frequency_ = 0;
  double length_ = 0.0;
};

}  // namespace platform::media
