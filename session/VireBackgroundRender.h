// The component on the background camera ("ARCamera"): every frame it draws the tracking engine's camera
// image behind everything this camera renders, puts the camera at the raw SLAM camera pose (scene frame,
// metres) with the engine's projection, and, after all per-frame updates, shows and moves the virtual-world
// camera while the session is Tracking or hides it otherwise. The first camera image drawn after the start
// and after each return from pause is reported to the host as "vessaResume".
//
// Threads: main thread.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/Material.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class VireBackgroundRender : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { timeFirstGetTexture.clear(); }
  static constexpr bool kCloneable = false;
  // Top-left, bottom-left, top-right, bottom-right.
  static constexpr std::array<float, 8> QUAD_TEXCOORDS{0, 1, 0, 0, 1, 1, 1, 0};

  // "" until the first camera image is drawn, then its local time ("yyyy/MM/dd HH:mm:ss:ff"); the session
  // driver empties it at pause so the next image counts as the first after the resume.
  static inline std::string timeFirstGetTexture;

  // The camera-image material (shader "Vessa/CameraBackground" or any that takes "_MainTex",
  // "_UvLeftTopBottom" and "_UvRightTopBottom"); set in the scene.
  std::shared_ptr<platform::render::Material> BackGroundMaterial;

  // Draws the camera image for `camera` from now on; before the first drawn frame nothing changes.
  void SetBackgroundRenderCamera(platform::render::Camera* camera);

  const Pose& slamPose() const { return slamPose_; }
  bool refreshVireCamera() const { return m_RefreshVireCamera; }
  const std::vector<float>& transformedUVCoords() const { return transformedUVCoords_; }
  const platform::render::CameraBackgroundDrawer* backgroundRenderer() const {
    return m_backgroundRenderer.get();
  }

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  platform::engine::Routine NotifyResumeAtEndOfFrame();

  platform::engine::Handle<platform::render::Camera> m_camera;
  std::unique_ptr<platform::render::CameraBackgroundDrawer> m_backgroundRenderer;
  std::vector<float> transformedUVCoords_{QUAD_TEXCOORDS.begin(), QUAD_TEXCOORDS.end()};
  Pose slamPose_;
  bool m_RefreshVireCamera = false;
};

}  // namespace OrvaneARSDK
