// Tells the background renderer, every frame, which camera the camera image is drawn for: the
// virtual-world camera while the session is Tracking, no panorama is shown and a photo, a recording or the
// occlusion check needs the camera image in that camera's picture; the background camera otherwise.
//
// Threads: main thread.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"

class BackGroundRenderSwitch : public platform::engine::Component {
 public:
  static constexpr bool kCloneable = false;

  platform::engine::Handle<platform::render::Camera> vireCam;  // the virtual-world camera
  platform::engine::Handle<platform::render::Camera> bgCam;    // the camera carrying VireBackgroundRender
  // Scene data names the two cameras by object name; they are looked up when the component starts.
  std::string vireCamName = "VireCamera";
  std::string bgCamName = "ARCamera";

  void Start() override;
  void Update() override;
};
