/*
 * Runs the full-screen video panel, from copying its template to playing and hiding. Instance
 * copies the template and calls Init, which binds the parts into handles and gives the player and
 * the picture the same render texture. A click enters through play2dVideo, which picks an address
 * and passes it to Show. Show starts the player with the picture hidden, and Update reveals the
 * picture once the player reports playing. Update also follows the screen orientation, with
 * screenType holding the layout last applied.
 */
#include "world/VideoPlayController.h"

#include "foundation/AndroidBridge.h"
#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaComponentTypes.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "ui/UIDebug.h"
#include "world/DigitalVideoControl.h"
#include "world/TemplateCopy.h"

using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::Transform;

namespace {

// One row of the layout table.
struct Layout {
  float referenceWidth;
  float referenceHeight;
  float match;         // match width (0) or height (1)
  float gridRotation;  // degrees about z, world
};

// In both layouts the match value selects the side with the 1080 reference, width in portrait and
// height in landscape, so 1080 canvas units span the short side of the screen.
Layout LayoutFor(VideoPlayController::ScreenType type) {
  if (type == VideoPlayController::ScreenType::portrait) return {1080.0f, 2240.0f, 0.0f, -90.0f};
  return {2240.0f, 1080.0f, 1.0f, 0.0f};
}

}  // namespace

VideoPlayController* VideoPlayController::Instance() {
  if (VideoPlayController* panel = _instance.get()) return panel;
  // The type has to be known before the template is copied, since the copy is expected to carry
  // this component.
  RegisterType();
  Handle<SceneObject> copy = TemplateCopy::Make(kTemplatePath);
  if (!copy) return nullptr;
  VideoPlayController* panel = copy->GetComponent<VideoPlayController>();
  if (!panel) {
    VireLog::LogError("VideoPlayController Instance error: the template has no VideoPlayController");
    // A copy without the component is of no use and is destroyed; _instance stays empty, so the
    // next call tries again.
    platform::engine::EngineObject::Destroy(copy.get());
    return nullptr;
  }
  copy->SetName("2DVideo");
  panel->Init();
  return panel;
}

void VideoPlayController::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // The template's player and its audio source.
  if (!registry.HasType("VideoPlayer")) platform::media::MediaComponentTypes::Register(registry);
  if (!registry.HasType("VideoPlayController")) registry.Register<VideoPlayController>("VideoPlayController");
}

void VideoPlayController::ResetStatics() {
  _instance = {};
}

// A part that is missing from the template leaves its handle empty, and the methods that use the
// handle test it first. The texture is made before the picture and the player are bound, because
// both receive it here.
void VideoPlayController::Init() {
  _instance = Handle<VideoPlayController>(this);
  if (Transform* grid = transform().Find("Grid"))
    rect = Handle<platform::ui::RectTransform>(dynamic_cast<platform::ui::RectTransform*>(grid));
  texture = std::make_shared<platform::render::RenderTexture>(kTextureSize, kTextureSize, 24,
                                                              platform::render::RenderTextureFormat::ARGB32);
  if (Transform* picture = transform().Find("Grid/RawImage")) {
    m_rawImage = Handle<SceneObject>(&picture->gameObject());
    setRenderTexture(texture);
  }
  if (Transform* child = transform().Find("VideoPlayer")) {
    if (auto* player = child->gameObject().GetComponent<platform::media::VideoPlayer>()) {
      player->SetRenderMode(platform::media::VideoRenderMode::RenderTexture);
      player->SetTargetTexture(texture);
      // The listener holds a handle, not this, so an event that arrives after the panel was
      // destroyed does nothing.
      Handle<VideoPlayController> self(this);
      player->loopPointReached().AddListener([self](platform::media::VideoPlayer& p) {
        if (VideoPlayController* panel = self.get()) panel->EndReached(p);
      });
      // Full screen plays with sound: track 0 goes to the audio source beside the player.
      player->SetAudioOutputMode(platform::media::VideoAudioOutputMode::AudioSource);
      player->SetTargetAudioSource(0, child->gameObject().GetComponent<platform::media::AudioSource>());
      player->SetPlayOnAwake(false);
      player->SetLooping(true);
      video_player = Handle<platform::media::VideoPlayer>(player);
    }
  }
  if (Transform* button = transform().Find("Button")) {
    if (auto* close = button->gameObject().GetComponent<platform::ui::Button>()) {
      btn_close = Handle<platform::ui::Button>(close);
      Handle<VideoPlayController> self(this);
      close->onClick().AddListener([self] {
        // The host is told here and not in Hide, because Hide also runs at the end of Init, when
        // no full-screen view was open.
        AndroidBridge::closePanoramic(0);
        if (VideoPlayController* panel = self.get()) panel->Hide();
      });
    }
  }
  if (auto* scaler = gameObject().GetComponent<platform::ui::CanvasScaler>())
    cs = Handle<platform::ui::CanvasScaler>(scaler);
  screenType = ScreenType::portrait;
  // screenType is set to portrait just before, so the layout applied matches the stored value. On
  // a landscape screen the first Update sees the difference and lays the panel out again.
  ChangeScreen();
  Hide();
}

void VideoPlayController::play2dVideo(const std::string& /*arg*/, SceneObject* handle) {
  if (!handle) return;
  std::string url;
  // Components on the object itself and its active children, depth first, self first; the last one wins.
  for (DigitalVideoControl* video : handle->GetComponentsInChildren<DigitalVideoControl>(false))
    url = video->videoUrl_HD;
  // The last component decides even when its address is empty: addresses "a" and then "" open
  // nothing.
  if (!url.empty()) Show(url);
}

void VideoPlayController::Show(const std::string& video_url) {
  if (UIDebug* overlay = UIDebug::Instance()) overlay->Log("dnv_log:enter  VideoPlayController");
  AndroidBridge::startPanorama();
  shownUrl = video_url;
  // Set before the player starts; Update clears it when it shows the picture.
  wait_for_play = true;
  // The panel is switched on before the player starts: a player on a hidden panel refuses to play.
  if (!gameObject().activeSelf()) gameObject().SetActive(true);
  if (platform::media::VideoPlayer* player = video_player.get()) {
    player->SetUrl(video_url);
    player->Play();
  }
  // Until the first frame plays the picture would show the last video's frame or nothing.
  if (SceneObject* picture = m_rawImage.get(); picture && picture->activeSelf()) picture->SetActive(false);
}

// Can be called repeatedly: the player is stopped if it is playing and the panel is switched off
// if it is on. Clearing wait_for_play keeps a later Update from revealing the picture for a video
// that was closed before its first frame.
void VideoPlayController::Hide() {
  wait_for_play = false;
  if (platform::media::VideoPlayer* player = video_player.get(); player && player->isPlaying())
    player->Stop();
  if (gameObject().activeSelf()) gameObject().SetActive(false);
}

// Applies the row of the layout table for screenType. The scaler and the grid are handled
// separately, so a template that lacks one still gets the other.
void VideoPlayController::ChangeScreen() {
  const Layout layout = LayoutFor(screenType);
  if (platform::ui::CanvasScaler* scaler = cs.get()) {
    scaler->SetReferenceResolution({layout.referenceWidth, layout.referenceHeight});
    scaler->SetMatchWidthOrHeight(layout.match);
  }
  if (platform::ui::RectTransform* grid = rect.get())
    grid->SetRotation(platform::engine::Quaternion::Euler(0.0f, 0.0f, layout.gridRotation));
}

void VideoPlayController::setRenderTexture(std::shared_ptr<platform::render::Texture> tex) {
  SceneObject* picture = m_rawImage.get();
  if (!picture) return;
  if (auto* raw = picture->GetComponent<platform::ui::RawImage>()) raw->SetTexture(std::move(tex));
}

void VideoPlayController::EndReached(platform::media::VideoPlayer& /*player*/) {}

void VideoPlayController::Update() {
  const auto& screen = platform::engine::Engine::Current().screen();
  // A square screen counts as portrait.
  const ScreenType now = screen.width() > screen.height() ? ScreenType::landscape : ScreenType::portrait;
  // The layout is applied on a change of orientation, not each frame. A 1920 x 1080 screen gives
  // landscape, so a panel laid out for portrait gets the 2240 x 1080 reference and an unturned
  // grid.
  if (now != screenType) {
    screenType = now;
    ChangeScreen();
  }
  if (wait_for_play && video_player && video_player->isPlaying()) {
    if (SceneObject* picture = m_rawImage.get(); picture && !picture->activeSelf()) picture->SetActive(true);
    wait_for_play = false;
  }
}
