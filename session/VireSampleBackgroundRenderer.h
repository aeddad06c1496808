// VireSampleBackgroundRenderer: a second camera-image renderer for the background camera, chosen instead of
// VireBackgroundRender by the scene. It shows a black screen with the "view in AR" icon until the AR session
// is enabled, then after 0.5 s fades the camera image in over 0.5 s (brightness rising along a cosine
// curve); while the image shows it keeps the camera at the tracked pose (engine frame, metres) with the
// engine's projection, and after all per-frame updates shows and moves the virtual-world camera while the
// session is Tracking (or turns the panorama while one is open). Disabling the session or the component
// returns to the black screen.
//
// Threads: main thread (engine per-frame calls and the session driver's enabled event, which the driver
// raises on the main thread).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBackgroundDrawer.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

class VireSampleBackgroundRenderer : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    k_BlackScreenDuration = kInitialBlackScreenDuration;
    k_FadingInDuration = kInitialFadingInDuration;
  }
  static constexpr bool kCloneable = false;

  enum class BackgroundTransitionState : std::int32_t {
    BlackScreen = 0,
    FadingIn = 1,
    CameraImage = 2,
  };

  // Seconds of black screen after the session is enabled, then seconds of fade.
  static constexpr float kInitialBlackScreenDuration = 0.5f;  // seconds
  static constexpr float kInitialFadingInDuration = 0.5f;     // seconds
  static inline float k_BlackScreenDuration = kInitialBlackScreenDuration;
  static inline float k_FadingInDuration = kInitialFadingInDuration;
  // The built-in picture shown during the transition.
  static constexpr const char* kTransitionIconResource = "ViewInARIcon";

  // The camera-image material, set in the scene. Its shader reads "_MainTex", "_Brightness",
  // "_TransitionIconTex", "_TransitionIconTexTransform", "_UvTopLeftRight" and "_UvBottomLeftRight" (the
  // built-in "Vessa/CameraBackground" shader does).
  std::shared_ptr<platform::render::Material> BackgroundMaterial;

  // Registers the type "VireSampleBackgroundRenderer" (field "BackgroundMaterial": the material's shader
  // name) so a scene can put it on its background camera as data. Safe to call again.
  static void RegisterType();

  // One state step and one shader update.
  void StartRender();
  // The handler of the session driver's enabled event: sets the session manager's enabled flag and this
  // renderer's; on false also runs one state step and one shader update (back to the black screen).
  void _OnSessionSetEnabled(bool enabled);

  // cos((clamp(elapsed, 0, duration) / duration - 1) x pi/2): rises from 0 at 0 to 1 at `duration`.
  static float _CosineLerp(float elapsed, float duration);
  // Screen-to-icon texture transform (scale u, offset u, scale v, offset v) that shows the icon at its
  // pixel size in the middle of the screen.
  static platform::engine::Vector4 _TextureTransform(int screenWidth, int screenHeight, int iconWidth,
                                                     int iconHeight);

  BackgroundTransitionState transitionState() const { return m_TransitionState; }
  float currentStateElapsed() const { return m_CurrentStateElapsed; }
  bool sessionEnabled() const { return m_SessionEnabled; }
  bool refreshVireCamera() const { return m_RefreshVireCamera; }
  platform::render::Camera* camera() const { return m_Camera.get(); }
  const platform::render::CameraBackgroundDrawer* backgroundRenderer() const {
    return m_BackgroundRenderer.get();
  }
  const std::shared_ptr<platform::render::Texture2D>& transitionImageTexture() const {
    return m_TransitionImageTexture;
  }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void _UpdateState();
  void _UpdateShaderVariables();
  void SetState(BackgroundTransitionState state);

  platform::engine::Handle<platform::render::Camera> m_Camera;
  std::unique_ptr<platform::render::CameraBackgroundDrawer> m_BackgroundRenderer;
  std::shared_ptr<platform::render::Texture2D> m_TransitionImageTexture;
  BackgroundTransitionState m_TransitionState = BackgroundTransitionState::BlackScreen;
  float m_CurrentStateElapsed = 0;
  bool m_SessionEnabled = false;
  bool m_RefreshVireCamera = false;
  int enabledHandlerId_ = 0;  // subscription to the session driver's enabled event
};
