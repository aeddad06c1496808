// Audio container formats an audio clip can be loaded as.
#pragma once

#include <string_view>

namespace platform::media {

// The format a caller asks for when loading a clip from a file. `UNKNOWN` lets the file's own
// bytes decide.
enum class AudioType { UNKNOWN = 0, WAV, MPEG, OGGVORBIS };

// Lower-case display name ("wav", "mpeg", "ogg", "unknown") for log and error texts.
std::string_view AudioTypeName(AudioType type);

}  // namespace platform::media
