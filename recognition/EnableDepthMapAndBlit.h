// The after-render step of the virtual-world camera: composites the occlusion result into the finished AR
// picture through the occlusion material, or passes the picture through unchanged, and while a photo is
// pending or a recording runs keeps a copy of that picture in a screen-size render texture and hands the
// copy to the capture handlers (the photo and the recording tools). Placed in the scene on the camera whose
// output is the final AR picture while the session is Tracking.
//
// Threads: main thread (the render step of the frame); the handlers run synchronously inside it, so they
// see the picture of the same frame.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/Texture2D.h"

class EnableDepthMapAndBlit : public platform::engine::Component {
 public:
  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;
  using TexturePtr = std::shared_ptr<platform::render::Texture>;
  // A capture handler: receives the capture copy of the finished picture of this frame.
  using PostProcessHander = std::function<void(const RenderTexturePtr& picture)>;

  static constexpr bool kCloneable = false;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    _instance = {};
    ready = false;
    postprocessHanders.clear();
  }

  // The published component, or nullptr while the scene holds none.
  static EnableDepthMapAndBlit* instance() { return _instance.get(); }

  // The occlusion textures of the latest processed frame may be composited (set by the occlusion provider).
  static inline bool ready = false;
  // The capture handlers, called in the order they were added; nothing removes them.
  static inline std::vector<PostProcessHander> postprocessHanders;

  // Sets "_Ratio", "_Blur15Tex", "_DilateDepthTex", "_BlurTex" and "_CameraTex" on the occlusion material
  // when the component exists. ratio: far clip plane / 10.
  static void SetTexture(TexturePtr color2d, TexturePtr blur2d, TexturePtr blur15, float ratio,
                         TexturePtr dilateTex);
  // Crop transforms (scale x, offset x, scale y, offset y) of the colour image and of the image-size
  // textures on the screen; rotation in degrees ("_Angle" gets radians).
  static void SetTransitionTransform(const std::array<float, 4>& colourTransform,
                                     const std::array<float, 4>& depthTransform, float rotation);
  static void AddPostProcessHander(PostProcessHander handler);
  // While a photo is pending or a recording runs: the capture copy of `picture`, the finished picture of
  // another camera that draws the screen (CaptureHook), handed to the capture handlers. Nothing without the
  // component, whose capture textures hold the copy.
  static void CaptureFrom(platform::render::RenderTexture& picture);

  // Debug helpers (no callers in the app): the texture read back as 8-bit RGBA, and a texture written as
  // PNG to <storage root>/Virelia/VazIza/<name>_<seconds since start>.png. A name that is not a plain file
  // name (a path separator, "..") is refused and logged.
  static std::shared_ptr<platform::render::Texture2D> SaveRenderTextureToFile(
      const RenderTexturePtr& renderTexture, const std::string& name);
  static void SaveTextureToFile(const platform::render::Texture2D& texture, const std::string& name);

  // The occlusion material (scene value); its first pass composites the picture.
  std::shared_ptr<platform::render::Material> mat;
  // The camera the component sits on.
  platform::engine::Handle<platform::render::Camera> camera;
  // The capture copy of the current screen size (none until the first check).
  RenderTexturePtr renderCache;
  // Every capture texture this component made; it owns them and destroys them when it goes.
  std::vector<RenderTexturePtr> renderCacheList;

  void Awake() override;
  void Update() override;
  void OnRenderImage(platform::render::RenderTexture& source,
                     platform::render::RenderTexture& destination) override;
  void OnDestroy() override;

  // Makes sure renderCache has the screen's current size: the one held, else one of the list, else a new
  // one added to the list.
  void CheckRenderCache();

 private:
  // The capture copy of `picture` (drawn through the first pass of `pass` when given) handed to every
  // capture handler.
  void Capture(platform::render::RenderTexture& picture, platform::render::Material* pass);

  static inline platform::engine::Handle<EnableDepthMapAndBlit> _instance;
};
