// Recognises audio files by extension and by their first bytes, and reads the header fields
// (channels, sample rate, duration) without decoding any samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/media/AudioType.h"

namespace platform::media {

class AudioFileFormat {
 public:
  struct Header {
    AudioType type = AudioType::UNKNOWN;
    int channels = 0;
    int frequency = 0;    // Hz
    double length = 0.0;  // seconds; 0 when the header does not tell it
  };

  // ".wav"/".wave" -> WAV, ".mp3"/".mp2"/".mpeg"/".mpga" -> MPEG, ".ogg"/".oga" -> OGGVORBIS (case
  // ignored); anything else UNKNOWN.
  static AudioType FromExtension(std::string_view path);

  // WAV: "RIFF" <size> "WAVE"; MPEG: "ID3" or a valid MPEG audio frame header at the start;
  // OGG: "OggS". Anything else UNKNOWN.
  static AudioType FromBytes(std::span<const std::uint8_t> bytes);

  // The format and its header fields, or nothing when the bytes are no audio file we know.
  // The duration is exact for WAV (data size / byte rate), from the last page's granule position
  // for Ogg Vorbis, and a constant-bit-rate estimate from the first frame for MPEG.
  static std::optional<Header> Parse(std::span<const std::uint8_t> bytes);
};

}  // namespace platform::media
