// BackGroundRenderer: the SDK's own camera background for sample scenes. Put on an AR camera, it draws the
// tracking engine's camera texture behind everything that camera renders (through the display-transformed
// texture coordinates), keeps the camera object at the tracked camera pose (engine frame, metres) and gives
// the camera the engine's projection for its own near and far clip distances. The app's scenes draw their
// background with their own renderer; this one serves scenes that carry it.
//
// Threads: main thread (engine per-frame calls).
#pragma once

#include <array>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/Material.h"

namespace OrvaneARSDK {

class BackGroundRenderer : public platform::engine::Component {
 public:
  // The drawer holds this component's camera and material; a copy would share neither sensibly.
  static constexpr bool kCloneable = false;

  // The full-screen quad's texture coordinates (u, v) per corner: top-left, bottom-left, top-right,
  // bottom-right.
  static constexpr std::array<float, 8> QUAD_TEXCOORDS{0, 1, 0, 0, 1, 1, 1, 0};

  // The camera-image material, set in the scene. Its shader reads "_MainTex" (the camera texture),
  // "_UvLeftTopBottom" (top-left u, v, bottom-left u, v) and "_UvRightTopBottom" (top-right u, v,
  // bottom-right u, v); the built-in "Vessa/CameraBackground" shader does.
  std::shared_ptr<platform::render::Material> BackGroundMaterial;

  // The coordinates for the current display geometry (QUAD_TEXCOORDS until the engine reports a change).
  const std::array<float, 8>& transformedUVCoords() const { return transformedUVCoords_; }
  // The camera of the same object, taken when the component starts (nullptr when it has none).
  platform::render::Camera* camera() const { return m_camera.get(); }
  // The background drawer; nullptr until the first drawn frame.
  const platform::render::CameraBackgroundDrawer* backgroundRenderer() const {
    return m_backgroundRenderer.get();
  }

  // Registers the type "BackGroundRenderer" (field "BackGroundMaterial": the material's shader name) so
  // scenes and templates can carry it as data. Safe to call again.
  static void RegisterType();

  void Start() override;
  void Update() override;

 private:
  platform::engine::Handle<platform::render::Camera> m_camera;
  std::unique_ptr<platform::render::CameraBackgroundDrawer> m_backgroundRenderer;
  std::array<float, 8> transformedUVCoords_ = QUAD_TEXCOORDS;
};

}  // namespace OrvaneARSDK
