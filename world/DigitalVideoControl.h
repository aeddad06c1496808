// The video screen of a piece of digital content: names its video by a key of the site's video list; the
// world set-up fills the in-world and full-screen addresses from that list and calls Play. The screen
// shares one silent looping player per address through VideoManager, which plays it only while a screen
// showing it is visible; the full-screen address is what a click opens (VideoPlayController).
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/media/VideoPlayer.h"

class DigitalVideoControl : public platform::engine::Component {
 public:
  // Registers the component type "DigitalVideoControl" with its fields "videoKey", "videoUrl" and
  // "videoUrl_HD" (idempotent).
  static void RegisterType();

  // Asks VideoManager for the in-world video and shows its texture in the first raw image of this object
  // or its active children. The receiver (whose visibility decides playing) is the first child, or this
  // object when it has none. Nothing when videoUrl is empty.
  void Play();

  std::string videoKey;     // key of this screen's video in the site's video list
  std::string videoUrl;     // in-world address (filled by the world set-up)
  std::string videoUrl_HD;  // full-screen address (filled by the world set-up), may be empty
  platform::engine::Handle<platform::media::VideoPlayer> video_player;  // handed back by VideoManager
};
