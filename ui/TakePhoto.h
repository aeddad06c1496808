// The photo tool: takes the next finished picture of the AR view at screen size for the host, stamps the
// watermark on it, saves it as a JPEG in the phone's shared photo folder and hands the file's path to a
// completion callback. While the session is Tracking the picture is the post-process's capture copy (camera
// image, virtual content and occlusion exactly as shown); otherwise a fresh rendering of the background
// camera alone. While a panorama is shown the picture is the panorama camera's, which draws the screen then.
// Placed in the scene; publishes itself when it is created.
//
// Threads: main thread (the capture handler runs inside the camera's render step).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/WallClock.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "ui/CaptureSteps.h"

class TakePhoto : public platform::engine::Component {
 public:
  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;
  using CompleteCallBack = std::function<void(const std::string& path)>;
  static constexpr bool kCloneable = false;

  // The phone's shared storage, under which the photo folder lies.
  static constexpr const char* kDefaultPhotoStorageRoot = "/storage/emulated/0";
  static constexpr const char* kPhotoFolder = "/OrvanePalvero/";

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    doScreenShot = false;
    renderTexture.reset();
    photoStorageRoot_ = kDefaultPhotoStorageRoot;
    _instance = {};
  }

  // The published photo tool, or nullptr while the scene holds none.
  static TakePhoto* Instance() { return _instance.get(); }
  // A photo is pending.
  static bool DoScreenShot() { return doScreenShot; }

  // The storage root photos are saved under (kDefaultPhotoStorageRoot unless set; a run without a phone
  // gives a folder under its data folder). "" restores the default.
  static const std::string& PhotoStorageRoot() { return photoStorageRoot_; }
  static void SetPhotoStorageRoot(std::string root);
  // The photo folder: PhotoStorageRoot() + kPhotoFolder.
  static std::string PhotoFolder();
  // "img_" + the local time as yyyyMMdd_HHmmssfff + ".jpg".
  static std::string PhotoFileName(const platform::engine::LocalDateTime& time);

  // Asks for a photo at screen size (width and height are logged only); a second request before the first
  // is served replaces the callback and the frame count.
  void CaptureCameraTexture(CompleteCallBack completeCallBack, int width, int height);

  // Debug helpers (no callers in the app): the render texture read back as 8-bit RGBA, and a texture
  // written as PNG under the shared storage (see EnableDepthMapAndBlit).
  static std::shared_ptr<platform::render::Texture2D> SaveRenderTextureToFile(const RenderTexturePtr& texture,
                                                                              const std::string& name);
  static void SaveTextureToFile(const platform::render::Texture2D& texture, const std::string& name);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The capture path while the capture hook serves (Tracking, or a panorama shown): it hands its capture
  // copy of the finished picture.
  void DoScreenSotByBgVireCame(const RenderTexturePtr& picture);

  // The read-back picture of the last save. It lives only while that save runs, whatever its outcome; tests
  // read that it is gone.
  const std::weak_ptr<platform::render::Texture2D>& lastReadBack() const { return lastReadBack_; }

  static inline bool doScreenShot = false;
  // The watermarked picture: a texture of the shared render-texture pool of the picture's size.
  static inline RenderTexturePtr renderTexture;
  CompleteCallBack screenShotCompleteCallBack;
  std::int64_t frameIndex = 0;
  int picWidth = 0;   // pixels, the screen width at the request
  int picHeight = 0;  // pixels
  // The background camera that draws the camera image; scene data names it, looked up when the tool starts.
  platform::engine::Handle<platform::render::Camera> bgCam;
  std::string bgCamName = "ARCamera";

 private:
  // Saves renderTexture as a JPEG and calls the callback with its path. A failure is logged and the host
  // is not told: there is no photo.
  void Save();

  static inline platform::engine::Handle<TakePhoto> _instance;
  static inline std::string photoStorageRoot_ = kDefaultPhotoStorageRoot;
  std::weak_ptr<platform::render::Texture2D> lastReadBack_;
  CaptureSteps steps_{"TakePhoto"};
};
