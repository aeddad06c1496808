/*
 * Fetches the shared video texture for one screen and puts it on that screen's raw image. Play has
 * an effect only once videoUrl is filled. LoadVideo returns the texture directly, while the player
 * comes through a callback, so video_player is set only when that callback runs.
 */
#include "world/DigitalVideoControl.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RawImage.h"
#include "world/VideoManager.h"

using platform::engine::Handle;
using platform::engine::SceneObject;

void DigitalVideoControl::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalVideoControl")) return;
  registry.Register<DigitalVideoControl>("DigitalVideoControl")
      .Field("videoKey", &DigitalVideoControl::videoKey)
      .Field("videoUrl", &DigitalVideoControl::videoUrl)
      .Field("videoUrl_HD", &DigitalVideoControl::videoUrl_HD);
}

void DigitalVideoControl::Play() {
  if (videoUrl.empty()) return;
  platform::engine::Transform* first = transform().GetChild(0);
  SceneObject* receiver = first ? &first->gameObject() : &gameObject();
  VideoManager* manager = VideoManager::Instance();
  auto texture = manager->LoadVideo(receiver, videoUrl, [this](platform::media::VideoPlayer* player) {
    video_player = Handle<platform::media::VideoPlayer>(player);
  });
  // Without a raw image the video is still requested, and only the texture is left unused.
  if (auto* image = gameObject().GetComponentInChildren<platform::ui::RawImage>(false))
    image->SetTexture(texture);
}
