// The full-screen video panel that a content click opens: plays the clicked content's full-screen video
// address with sound. One instance, made from the built-in template "Prefabs/2Dvideo/2DVideo" on first use
// (the copy is named "2DVideo"). The template's parts, bound by name: the layout object "Grid" with the
// picture "Grid/RawImage", the child "VideoPlayer" with the player and its audio source, the close button
// "Button" and the canvas scaler on the panel itself.
//
// States: Hidden (after creation, the close button, Hide) and Playing (after Show); while Playing the
// picture stays hidden until the player reports playing. Opening tells the host "startPanorama", the close
// button "closePanoramic"(0); Hide alone tells nothing. The layout follows the screen: portrait turns the
// picture by -90 degrees.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/RenderTextureFwd.h"

namespace platform::render {
class Texture;
}  // namespace platform::render
namespace platform::ui {
class Button;
class CanvasScaler;
class RectTransform;
}  // namespace platform::ui

class VideoPlayController : public platform::engine::Component {
 public:
  static constexpr const char* kTemplatePath = "Prefabs/2Dvideo/2DVideo";
  static constexpr int kTextureSize = 1080;  // pixels, square

  enum class ScreenType { landscape = 0, portrait = 1 };

  // The panel; nullptr, with nothing logged, when the template is missing.
  static VideoPlayController* Instance();
  // The panel when it has been made, else nullptr (never makes it).
  static VideoPlayController* Existing() { return _instance.get(); }
  // Registers the component type "VideoPlayController" (idempotent).
  static void RegisterType();
  static void ResetStatics();

  // Binds the template's parts, makes the 1080 x 1080 picture texture, wires the close button, lays the
  // panel out for portrait and hides it.
  void Init();
  // Plays the full-screen address (videoUrl_HD) of the last video component on `handle` and its active
  // children, in hierarchy order; nothing when there is none or it is empty. `arg` is not used.
  void play2dVideo(const std::string& arg, platform::engine::SceneObject* handle);
  // Tells the host a full-screen view opens, plays `video_url` and shows the panel with its picture hidden
  // until the first frame plays.
  void Show(const std::string& video_url);
  // Stops the player and hides the panel; tells the host nothing.
  void Hide();
  // Lays the panel out for screenType (canvas reference resolution, match, rotation of "Grid").
  void ChangeScreen();
  void setRenderTexture(std::shared_ptr<platform::render::Texture> tex);
  // End of the video: nothing (the video loops).
  void EndReached(platform::media::VideoPlayer& player);

  platform::engine::Handle<platform::engine::SceneObject> m_rawImage;
  platform::engine::Handle<platform::ui::Button> btn_close;
  platform::engine::Handle<platform::media::VideoPlayer> video_player;
  platform::engine::Handle<platform::ui::CanvasScaler> cs;
  platform::engine::Handle<platform::ui::RectTransform> rect;
  std::shared_ptr<platform::render::RenderTexture> texture;  // the picture's 1080 x 1080 target
  bool wait_for_play = false;                                // started, no frame shown yet
  ScreenType screenType = ScreenType::portrait;
  std::string shownUrl;  // the address last shown

  void Update() override;

 private:
  static inline platform::engine::Handle<VideoPlayController> _instance;
};
