/*
 * Holds the descriptive values of a sound, fixed at construction, and derives the frame count from
 * them on request.
 */
#include "platform/media/AudioClip.h"

#include <cmath>
#include <utility>

namespace platform::media {

std::string_view AudioTypeName(AudioType type) {
  switch (type) {
    case AudioType::WAV:
      return "wav";
    case AudioType::MPEG:
      return "mpeg";
    case AudioType::OGGVORBIS:
      return "ogg";
    // Shares the final return, which also covers values outside the enum.
    case AudioType::UNKNOWN:
      break;
  }
  return "unknown";
}

AudioClip::AudioClip(std::string name, std::string path, AudioType type, int channels, int frequency,
                     double length)
    : name_(std::move(name)),
      path_(std::move(path)),
      type_(type),
      channels_(channels),
      frequency_(frequency),
      length_(length) {}

long AudioClip::samples() const {
  // 2.5 s at 44100 Hz gives 110250; an unknown length or rate of 0 gives 0.
  return std::lround(length_ * frequency_);
}

}  // namespace platform::media
