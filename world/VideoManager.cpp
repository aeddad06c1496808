/*
 * Keeps one player and texture for each video address and starts or stops the players by the
 * visibility of their screens. LoadVideo finds or creates the source in video_src_dic, adds the
 * receiver and hands out the shared texture; it does not start playback. That is left to Update,
 * which compares the receivers with the state of the player at each check. The address reaches the
 * player separately, through the answer of the resource hub.
 */
#include "world/VideoManager.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "world/ResourceManager.h"

using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::media::VideoPlayer;
using platform::render::RenderTexture;

VideoManager* VideoManager::Instance() {
  if (VideoManager* manager = _instance.get()) return manager;
  Handle<SceneObject> object = SceneObject::Create("VideoManager");
  platform::engine::EngineObject::DontDestroyOnLoad(object.get());
  VideoManager& manager = object->AddComponent<VideoManager>();
  _instance = Handle<VideoManager>(&manager);
  return &manager;
}

void VideoManager::ResetStatics() {
  _instance = {};
}

// The name is a label and need not be unique, since sources are found by their full address.
// "v/clip.hd.mp4" gives "clip", and an address ending in "/" gives an empty name.
std::string VideoManager::SourceName(const std::string& url) {
  const std::size_t slash = url.rfind('/');
  std::string last = slash == std::string::npos ? url : url.substr(slash + 1);
  const std::size_t dot = last.find('.');
  return dot == std::string::npos ? last : last.substr(0, dot);
}

// The returned reference stays valid while other sources are added, because a std::map does not
// move its elements.
VideoManager::VideoSrc& VideoManager::CreateSource(const std::string& url) {
  VideoSrc& src = video_src_dic[url];
  const std::string name = SourceName(url);
  src.obj = SceneObject::Create(name);
  src.obj->transform().SetParent(&transform(), false);
  src.obj->transform().SetLocalScale({1, 1, 1});
  src.obj->transform().SetPosition({0, 0, 0});
  VideoPlayer& player = src.obj->AddComponent<VideoPlayer>();
  player.SetPlayOnAwake(false);
  player.SetLooping(true);
  player.SetDirectAudioVolume(0, 0.0f);  // in-world videos are silent
  src.texture = std::make_shared<RenderTexture>(kTextureSize, kTextureSize, 24,
                                                platform::render::RenderTextureFormat::ARGB32);
  src.texture->name = name;
  player.SetRenderMode(platform::media::VideoRenderMode::RenderTexture);
  player.SetTargetTexture(src.texture);
  src.video_player = Handle<VideoPlayer>(&player);
  // The hub answers with the address itself: in-world videos stream and are not cached.
  if (ResourceManager* hub = ResourceManager::Instance()) {
    // The answer may come after the source is gone, so the callback holds a handle to the player
    // instead of a reference to the source. An empty answer leaves the player without an address.
    hub->LoadVideo(url, [player = src.video_player](const std::string& answer) {
      if (VideoPlayer* p = player.get(); p && !answer.empty()) p->SetUrl(answer);
    });
  }
  return src;
}

std::shared_ptr<RenderTexture> VideoManager::LoadVideo(SceneObject* receiver, const std::string& url,
                                                       const std::function<void(VideoPlayer*)>& callback) {
  auto it = video_src_dic.find(url);
  VideoSrc& src = it != video_src_dic.end() ? it->second : CreateSource(url);
  if (receiver) {
    const bool known = std::any_of(src.receiver.begin(), src.receiver.end(),
                                   [receiver](const Handle<SceneObject>& r) { return r.get() == receiver; });
    if (!known) src.receiver.emplace_back(receiver);
  }
  // The callback runs on each call, also for a receiver already listed, and possibly before the
  // player has its address.
  if (callback) callback(src.video_player.get());
  return src.texture;
}

void VideoManager::StopAllVideos() {
  for (auto& [url, src] : video_src_dic)
    if (VideoPlayer* player = src.video_player.get(); player && player->isPlaying()) player->Stop();
}

void VideoManager::DestoryVideo() {
  StopAllVideos();
  platform::engine::EngineObject::Destroy(&gameObject());
}

void VideoManager::Update() {
  timer -= platform::engine::Engine::Current().clock().deltaTime();
  if (timer > 0) return;
  // The timer restarts from the full interval and does not carry the overshoot: a frame of 2 s
  // causes one check, not four.
  timer = kCheckInterval;
  SceneObject* camera = ResourceManager::m_VireCamera.get();
  // Without a camera object the players keep their present state; a camera that is switched off
  // stops them.
  if (!camera) return;
  if (!camera->activeInHierarchy()) {
    StopAllVideos();
    return;
  }
  for (auto& [url, src] : video_src_dic) {
    VideoPlayer* player = src.video_player.get();
    if (!player) continue;
    // A receiver's own flag decides, whatever its parents: a screen hidden by its world is also hidden
    // by its content object, which is what switches it.
    const bool visible = std::any_of(src.receiver.begin(), src.receiver.end(),
                                     [](const Handle<SceneObject>& r) { return r && r->activeSelf(); });
    if (visible && !player->isPlaying())
      player->Play();
    else if (!visible && player->isPlaying())
      player->Stop();
  }
}

void VideoManager::OnDestroy() {
  // The handle is cleared if it still refers to this object, so a newer manager is not forgotten
  // when an older one goes.
  if (_instance.get() == this) _instance = {};
}
