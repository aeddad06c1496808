// VideoClip: the description of a video a player can show: length, frame rate and picture size.
// Nothing is decoded, so a clip is only these numbers (made in code, or registered for a URL in the
// VideoLibrary).
#pragma once

#include <cstdint>
#include <string>

namespace platform::media {

struct VideoClip {
  std::string name;
  double length = 10.0;     // seconds (> 0)
  double frameRate = 30.0;  // frames per second (> 0)
  int width = 1280;         // pixels
  int height = 720;         // pixels
  int audioTrackCount = 1;

  std::int64_t frameCount() const { return static_cast<std::int64_t>(length * frameRate + 0.5); }
};

}  // namespace platform::media
