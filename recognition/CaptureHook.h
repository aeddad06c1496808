// The capture hook of a camera that draws the whole screen in the virtual-world camera's place (the panorama
// camera, while a panorama is shown and the virtual-world camera is off): after that camera has rendered,
// while a photo is pending or a recording runs, its finished picture is handed to the capture handlers as the
// post-process hands the virtual-world camera's (EnableDepthMapAndBlit). The picture itself passes unchanged.
//
// Threads: main thread (the render step of the frame).
#pragma once

#include "platform/engine/Component.h"
#include "platform/render/RenderTexture.h"

class CaptureHook : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  void OnRenderImage(platform::render::RenderTexture& source,
                     platform::render::RenderTexture& destination) override;
};
