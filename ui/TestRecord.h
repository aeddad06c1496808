// The screen recording for the host: the host records the AR view itself, and while a recording runs this
// component supplies one watermarked picture of the AR view per frame in a render texture shared with the
// host, telling the host its id ("sendTexture"). While Tracking the picture is the post-process's capture
// copy, while a panorama is shown the panorama camera's picture; otherwise a fresh rendering of the
// background camera. Auto-rotation is off for the whole recording, so the picture keeps its size. Placed in
// the scene on a camera, so that it learns when that camera has rendered (and tells the host once to set up
// its side).
//
// Threads: main thread (the capture handler runs inside the camera's render step).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "ui/CaptureSteps.h"

class TestRecord : public platform::engine::Component {
 public:
  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;
  static constexpr bool kCloneable = false;

  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    doRecord = false;
    renderTexture.reset();
    picWidth = 0;
    picHeight = 0;
    AutoRotationDisabled = false;
  }
  // Starts a recording at the current screen size (the arguments are not used); auto-rotation goes off.
  static void StartRecord(int width, int height);
  static void StopRecord();
  static bool DoRecord() { return doRecord; }
  static int GetTextureWidth() { return picWidth; }
  static int GetTextureHeight() { return picHeight; }

  static inline bool doRecord = false;
  // The recording picture: a texture of the shared render-texture pool of the recording size.
  static inline RenderTexturePtr renderTexture;
  static inline int picWidth = 0;   // pixels, the screen width when the recording started
  static inline int picHeight = 0;  // pixels
  static inline bool AutoRotationDisabled = false;

  // The background camera that draws the camera image; scene data names it, looked up when the component
  // starts.
  platform::engine::Handle<platform::render::Camera> bgCam;
  std::string bgCamName = "ARCamera";
  // The host has been told to set up its side.
  bool setupOpengl = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  // Told after the component's camera has rendered; the picture is left as it is. Tells the host once,
  // at the first render after the host link is open, to set up its side ("setupOpenGL").
  void OnRenderImage(platform::render::RenderTexture& source,
                     platform::render::RenderTexture& destination) override;

  // The capture path while the capture hook serves (Tracking, or a panorama shown): it hands its capture
  // copy of the finished picture.
  void OnPostProcess(const RenderTexturePtr& picture);

 private:
  // Tells the host the id of the recording picture, once a frame.
  void SendFrame();

  CaptureSteps steps_{"TestRecord"};
  std::int64_t lastSentFrame_ = -1;  // the engine frame of the last frame sent
};
