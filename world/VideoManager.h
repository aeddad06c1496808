// Owner of the in-world video players: one muted, looping player with one 256 x 256 render texture per
// video address, shared by every screen (receiver) that shows that address. Twice a second it plays a
// source while at least one of its receivers exists and is itself active, and stops it otherwise; with the
// virtual-world camera switched off (not localised, panorama shown) every video stops.
//
// One instance on the scene object "VideoManager", kept across scene changes, created on first use.
// Threads: main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/RenderTexture.h"

class VideoManager : public platform::engine::Component {
 public:
  static constexpr float kCheckInterval = 0.5f;  // seconds (scaled) between visibility checks
  static constexpr int kTextureSize = 256;       // pixels, square

  struct VideoSrc {
    platform::engine::Handle<platform::engine::SceneObject> obj;  // carries the player, named after the URL
    platform::engine::Handle<platform::media::VideoPlayer> video_player;
    std::shared_ptr<platform::render::RenderTexture> texture;                       // the player's target
    std::vector<platform::engine::Handle<platform::engine::SceneObject>> receiver;  // no duplicates
  };

  static VideoManager* Instance();
  static void ResetStatics();
  // The name of a source's object: the URL's last "/" part cut at its first "." ("…/intro.mp4" → intro).
  static std::string SourceName(const std::string& url);

  // Adds `receiver` to the source of `url` (creating the source on first use), hands the source's player
  // to `callback` when given and answers the source's render texture (one per URL).
  std::shared_ptr<platform::render::RenderTexture> LoadVideo(
      platform::engine::SceneObject* receiver, const std::string& url,
      const std::function<void(platform::media::VideoPlayer*)>& callback);
  void StopAllVideos();
  // Stops all videos and destroys the manager's object.
  void DestoryVideo();
  void Init() {}

  std::map<std::string, VideoSrc> video_src_dic;
  float timer = kCheckInterval;  // seconds until the next visibility check

  void Update() override;
  void OnDestroy() override;

 private:
  VideoSrc& CreateSource(const std::string& url);

  static inline platform::engine::Handle<VideoManager> _instance;
};
