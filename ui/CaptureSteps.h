// The steps the photo tool and the screen recording share. Which path gives this frame's picture: the
// capture hook of the camera that draws the screen (the virtual-world camera's post-process while the
// session is Tracking, the panorama camera while a panorama is shown) hands its finished picture to the
// tools' handlers; otherwise the tool renders the background camera afresh in its per-frame update. Then
// the pool texture of the picture's size, the watermark stamped into it, and that fresh rendering.
//
// Threads: main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "recognition/EnableDepthMapAndBlit.h"

class CaptureSteps {
 public:
  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;

  // `owner` names the tool in log lines.
  explicit CaptureSteps(std::string owner) : owner_(std::move(owner)) {}

  // The screen's picture of this frame reaches the capture handlers: a panorama is shown and its camera
  // carries the capture hook, or no panorama is shown and the session is Tracking. Otherwise the background
  // camera is rendered for the picture.
  static bool HookServes();

  // Adds `tool`'s capture handler to the post-process's list; the handler holds the tool by handle and does
  // nothing once the tool is gone.
  template <class Tool>
  static void AddHandler(Tool* tool, void (Tool::*handler)(const RenderTexturePtr&)) {
    EnableDepthMapAndBlit::AddPostProcessHander(
        [self = platform::engine::Handle<Tool>(tool), handler](const RenderTexturePtr& picture) {
          if (Tool* live = self.get()) (live->*handler)(picture);
        });
  }
  // The camera on the scene object `name` (none when `camera` is set already or `name` is empty).
  static void FindCamera(platform::engine::Handle<platform::render::Camera>& camera, const std::string& name);

  // Makes sure `target` is a live pool texture of width x height; one released by the pool's other user (the
  // photo or the recording) is taken anew.
  static void EnsureTarget(RenderTexturePtr& target, int width, int height);
  // Stamps the watermark on `source` into `target`; without the scene's WaterMark the picture is copied as it
  // is, which is logged once.
  void Mark(const RenderTexturePtr& source, const RenderTexturePtr& target, int width, int height);
  // Makes sure of `target`, renders `camera` into another pool texture of width x height (its target set for
  // that one render) and stamps it into `target`. False, with nothing done, while there is no camera (logged
  // once, naming `cameraName`).
  bool RenderAndMark(platform::engine::Handle<platform::render::Camera>& camera,
                     const std::string& cameraName, RenderTexturePtr& target, int width, int height);

 private:
  std::string owner_;
  bool missingWaterMarkLogged_ = false;
  bool missingCameraLogged_ = false;
};
