// The full-screen video panel that a content click opens: plays the clicked content's full-screen video
// address with sound. One instance, made from the built-in template "Prefabs/2Dvideo/2DVideo" on first use
// (the copy is named "2DVideo"); the template's child "VideoPlayer" carries the player.
//
// Here the entry points the click dispatch and the site behaviours reach, with what they need: picking
// the address from the clicked content, telling the host, starting the player and showing the panel. The
// panel's layout for the screen orientation and its close button belong to the video panel's own work.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/VideoPlayer.h"

class VideoPlayController : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/2Dvideo/2DVideo";

  // The panel; nullptr, with nothing logged, when the template is missing.
  static VideoPlayController* Instance();
  // Registers the component type "VideoPlayController" (idempotent).
  static void RegisterType();
  static void ResetStatics();

  // Binds the player of the child "VideoPlayer" (looping, not playing on start) and hides the panel.
  void Init();
  // Plays the full-screen address (videoUrl_HD) of the last video component on `handle` and its active
  // children, in hierarchy order; nothing when there is none or it is empty. `arg` is not used.
  void play2dVideo(const std::string& arg, platform::engine::SceneObject* handle);
  // Tells the host a full-screen view opens, plays `video_url` and shows the panel.
  void Show(const std::string& video_url);
  // Stops the player and hides the panel; tells the host nothing.
  void Hide();

  platform::engine::Handle<platform::media::VideoPlayer> video_player;
  bool wait_for_play = false;  // started, no frame shown yet
  std::string shownUrl;        // the address last shown

  void Update() override;

 private:
  static inline platform::engine::Handle<VideoPlayController> _instance;
};
