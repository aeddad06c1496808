// VideoLibrary: what the video player knows about the videos behind URLs, since it decodes nothing.
// The content server's stand-in and tests register the videos they serve (length, frame rate,
// size) or mark a URL as unplayable with the error text a player reports. URLs not registered
// play as a default clip (VideoClip{}) when they are http(s) addresses or existing files. Any
// thread (guarded by a mutex).
#pragma once

#include <optional>
#include <string>

#include "platform/media/VideoClip.h"

namespace platform::media {

class VideoLibrary {
 public:
  // What preparing `url` gives: the clip, or an error text.
  struct Resolution {
    std::optional<VideoClip> clip;
    std::string error;
  };

  static void Register(const std::string& url, VideoClip clip);
  static void RegisterUnplayable(const std::string& url, std::string error);
  static void Unregister(const std::string& url);
  static void Clear();

  // Registered entry; else for http:// and https:// a default clip named after the URL's file;
  // for a path or file:// URL a default clip when the file exists, else an error; an empty URL is
  // an error.
  static Resolution Resolve(const std::string& url);
};

}  // namespace platform::media
