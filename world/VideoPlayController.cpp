#include "world/VideoPlayController.h"

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "ui/UIDebug.h"
#include "world/DigitalVideoControl.h"
#include "world/TemplateCopy.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

VideoPlayController* VideoPlayController::Instance() {
  if (VideoPlayController* panel = _instance.get()) return panel;
  RegisterType();
  Handle<SceneObject> copy = TemplateCopy::Make(kTemplatePath);
  if (!copy) return nullptr;
  VideoPlayController* panel = copy->GetComponent<VideoPlayController>();
  if (!panel) {
    VireLog::LogError("VideoPlayController Instance error: the template has no VideoPlayController");
    platform::engine::EngineObject::Destroy(copy.get());
    return nullptr;
  }
  copy->SetName("2DVideo");
  panel->Init();
  return panel;
}

void VideoPlayController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("VideoPlayController")) registry.Register<VideoPlayController>("VideoPlayController");
}

void VideoPlayController::ResetStatics() {
  _instance = {};
}

void VideoPlayController::Init() {
  _instance = Handle<VideoPlayController>(this);
  if (platform::engine::Transform* child = transform().Find("VideoPlayer")) {
    if (auto* player = child->gameObject().GetComponent<platform::media::VideoPlayer>()) {
      player->SetPlayOnAwake(false);
      player->SetLooping(true);
      video_player = Handle<platform::media::VideoPlayer>(player);
    }
  }
  gameObject().SetActive(false);
}

void VideoPlayController::play2dVideo(const std::string& /*arg*/, SceneObject* handle) {
  if (!handle) return;
  std::string url;
  // Components on the object itself and its active children, depth first, self first; the last one wins.
  for (DigitalVideoControl* video : handle->GetComponentsInChildren<DigitalVideoControl>(false))
    url = video->videoUrl_HD;
  if (!url.empty()) Show(url);
}

void VideoPlayController::Show(const std::string& video_url) {
  if (UIDebug* overlay = UIDebug::Instance()) overlay->Log("dnv_log:enter  VideoPlayController");
  AndroidBridge::startPanorama();
  shownUrl = video_url;
  wait_for_play = true;
  // The panel is switched on before the player starts: a player on a hidden panel refuses to play.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (platform::media::VideoPlayer* player = video_player.get()) {
    player->SetUrl(video_url);
    player->Play();
  }
}

void VideoPlayController::Hide() {
  wait_for_play = false;
  if (platform::media::VideoPlayer* player = video_player.get(); player && player->isPlaying())
    player->Stop();
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}

void VideoPlayController::Update() {
  if (wait_for_play && video_player && video_player->isPlaying()) wait_for_play = false;
}
