// A camera component: projection (field of view, near/far, aspect from its target or the screen, or a
// projection matrix set by hand), culling mask, depth-texture mode, target texture, the screen/viewport/world
// conversions, and rendering. Nothing 3D is rasterised: a render fills the picture (clear colour; for Skybox
// the sky material of RenderSettings when its shader has a CPU pass, given the camera's view through the
// global shader vectors of PanoramicSky; or what the target already held), draws
// the camera-background drawers attached to this camera over it, records which
// renderers it would have drawn, then runs the after-render image hooks (Component::OnRenderImage of the
// components on the camera's object, in order) with source and destination pictures, and leaves the result
// in the target texture or, without one, in the screen buffer (Graphics::screenBuffer()).
//
// Enabled cameras render in the engine's Render frame phase in order of `depth`; Render() renders on demand
// (also a disabled camera). Screen coordinates are pixels from the bottom-left; viewport coordinates are
// 0..1; z of a screen/viewport point is the distance in metres in front of the camera. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Ray.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector3.h"
#include "platform/render/RenderTexture.h"

namespace platform::render {

class Renderer;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Depth-texture flags (bit set).
enum DepthTextureMode : int {
  DepthTextureNone = 0,
  DepthTextureDepth = 1,
  DepthTextureDepthNormals = 2,
  DepthTextureMotionVectors = 4
};

class Camera : public platform::engine::Component {
 public:
  using Vector3 = platform::engine::Vector3;
  using Matrix4x4 = platform::engine::Matrix4x4;
  using Ray = platform::engine::Ray;
  using Rect = platform::engine::Rect;
  using Color = platform::engine::Color;

  Camera() { KeepInListWhileEnabled(ListKind()); }
  Camera(const Camera& other);
  // The kind of the engine's list of enabled cameras (Engine::EnabledOfKind).
  static int ListKind();

  // Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  // Clip planes, metres in front of the camera.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  // Half the vertical view size in metres, for orthographic cameras.
  float orthographicSize = 5.0f;
  // Layers the camera draws: bit n for layer n. All by default.
  std::int32_t cullingMask = -1;
  // DepthTextureMode bits.
  int depthTextureMode = DepthTextureNone;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
  // Render order among cameras (lower first).
  float depth = 0.0f;
  // Normalised viewport rectangle inside the target.
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
  bool allowHDR = false;

  const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { targetTexture_ = std::move(texture); }

  // Width / height of the viewport in pixels (target texture, else the screen).
  int pixelWidth() const;
  int pixelHeight() const;
  Rect pixelRect() const;
  float aspect() const;
  // A projection matrix set by hand replaces the one computed from the fields until reset.
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& projection) { customProjection_ = projection; }
  void ResetProjectionMatrix() { customProjection_.reset(); }
  bool hasCustomProjection() const { return customProjection_.has_value(); }
  // World to view space in the usual clip convention: the camera looks down -z of view space.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;

  Ray ScreenPointToRay(const Vector3& screenPoint) const;
  Ray ViewportPointToRay(const Vector3& viewportPoint) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
  Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;
  // z of the result is the distance in front of the camera (negative behind it).
  Vector3 WorldToViewportPoint(const Vector3& worldPoint) const;
  Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
  Vector3 ScreenToViewportPoint(const Vector3& screenPoint) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;

  // Renders now (see the header comment).
  void Render();
  // Times this camera rendered, and the engine frame of the last render (-1 before the first).
  std::uint64_t renderCount() const { return renderCount_; }
  std::int64_t lastRenderFrame() const { return lastRenderFrame_; }
  // Renderers the last render would have drawn: enabled, on an active object whose layer is in the
  // culling mask, in creation order.
  const std::vector<platform::engine::Handle<Renderer>>& lastRenderedRenderers() const {
    return lastRendered_;
  }

  // The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main();
  // Enabled cameras on active objects, in creation order.
  static std::vector<Camera*> allCameras();
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }
  // The camera on the scene object of that name or path, or nullptr when there is no such object or it
  // carries no camera.
  static Camera* OnObject(std::string_view nameOrPath);

  void Awake() override;

 private:
  Vector3 ViewportToView(const Vector3& viewportPoint) const;
  // Sets the global shader vectors of the view a sky pass draws (PanoramicSky).
  void SetSkyView() const;

  std::shared_ptr<RenderTexture> targetTexture_;
  std::optional<Matrix4x4> customProjection_;
  std::uint64_t renderCount_ = 0;
  std::int64_t lastRenderFrame_ = -1;
  std::vector<platform::engine::Handle<Renderer>> lastRendered_;
};

}  // namespace platform::render
