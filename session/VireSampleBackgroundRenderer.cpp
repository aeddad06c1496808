/*
 * Shows the live camera image behind the AR scene through a black, fading and full-image
 * transition. Update adds the frame time to the current step's clock, lets the step advance and
 * then writes the shader values; LateUpdate moves the virtual-world camera in frames where that
 * update got as far as placing this one. The session's enabled flag, read in OnEnable and changed
 * by the session event, holds the transition at black while it is false. OnEnable has to come
 * first, because it finds the camera and makes the drawer.
 */
#include "session/VireSampleBackgroundRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/VireLog.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "sdk/ARFrame.h"
#include "sdk/Pose.h"
#include "session/SlamDisplayUvCoords.h"
#include "session/TrevaneDataProvider.h"
#include "session/TrevaneSession.h"
#include "session/VireCameraCom.h"
#include "session/VireSessionManager.h"

using OrvaneARSDK::ARFrame;
using platform::engine::Engine;
using platform::engine::Vector4;
using Virelia::Trevane::TrevaneDataProvider;

void VireSampleBackgroundRenderer::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("VireSampleBackgroundRenderer")) return;
  registry.Register<VireSampleBackgroundRenderer>("VireSampleBackgroundRenderer")
      .Field("BackgroundMaterial", [](VireSampleBackgroundRenderer& r, const nlohmann::ordered_json& shader) {
        // The scene data holds a shader name, not a material, so each component read from a scene
        // gets a new material and shares no brightness or texture values.
        r.BackgroundMaterial = std::make_shared<platform::render::Material>(shader.get<std::string>());
      });
}

float VireSampleBackgroundRenderer::_CosineLerp(float elapsed, float duration) {
  // Halfway through a 0.5 s fade t is 0.5 and the result is cos(-pi/4), about 0.71, so most of the
  // brightness comes early. The duration divides and bounds the clamp, so it must be above zero.
  const float t = std::clamp(elapsed, 0.0f, duration) / duration;
  return std::cos((t - 1.0f) * 1.5707964f);
}

Vector4 VireSampleBackgroundRenderer::_TextureTransform(int screenWidth, int screenHeight, int iconWidth,
                                                        int iconHeight) {
  const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
  const float tw = static_cast<float>(iconWidth), th = static_cast<float>(iconHeight);
  // For a 1080 pixel wide screen and a 270 pixel icon the scale is 4 and the offset -1.5: screen u
  // 0.375 maps to 0 and 0.625 to 1, which is 270 pixels in the middle.
  return Vector4(sw / tw, (tw - sw) / (2.0f * tw), sh / th, (th - sh) / (2.0f * th));
}

void VireSampleBackgroundRenderer::OnEnable() {
  // The renderer follows the session driver's enabled event; a session opened before this component was
  // enabled counts as enabled, so the fade still runs.
  if (enabledHandlerId_ == 0) {
    // An id of zero means not subscribed, so enabling twice keeps one subscription. The handler
    // captures this, so it must be removed before the object goes.
    enabledHandlerId_ = Virelia::Trevane::TrevaneSession::OnSessionSetEnabled.Subscribe(
        [this](bool enabled) { _OnSessionSetEnabled(enabled); });
  }
  m_SessionEnabled = VireSessionManager::session_enabled.load();

  if (!m_BackgroundRenderer)
    m_BackgroundRenderer = std::make_unique<platform::render::CameraBackgroundDrawer>();
  if (!BackgroundMaterial) {
    VireLog::LogError("ArCameraBackground:: No material assigned.");
    // The subscription stays in place, so state steps still run; the shader update stops at its
    // own material test.
    return;
  }
  m_Camera = platform::engine::Handle<platform::render::Camera>(GetComponent<platform::render::Camera>());
  m_BackgroundRenderer->SetBackgroundMaterial(BackgroundMaterial);
  m_BackgroundRenderer->SetCamera(m_Camera.get());
  m_BackgroundRenderer->SetEnabled(true);

  // A picture that fails to load leaves the pointer null, so the next enabling tries again and the
  // transition runs without an icon until then.
  if (!m_TransitionImageTexture) {
    const std::optional<std::vector<std::uint8_t>> bytes =
        Engine::Current().resources().LoadImageBytes(kTransitionIconResource);
    auto icon = std::make_shared<platform::render::Texture2D>(2, 2);
    if (bytes && icon->LoadImage(*bytes)) {
      m_TransitionImageTexture = std::move(icon);
    } else {
      VireLog::LogError(std::string("VireSampleBackgroundRenderer: no picture \"") + kTransitionIconResource +
                        "\"");
    }
  }
  if (m_TransitionImageTexture)
    BackgroundMaterial->SetTexture("_TransitionIconTex", m_TransitionImageTexture);
}

void VireSampleBackgroundRenderer::OnDisable() {
  if (enabledHandlerId_ != 0)
    Virelia::Trevane::TrevaneSession::OnSessionSetEnabled.Unsubscribe(enabledHandlerId_);
  enabledHandlerId_ = 0;
  // A component enabled again starts from black with a fresh clock, even if the session stayed
  // enabled meanwhile.
  m_TransitionState = BackgroundTransitionState::BlackScreen;
  m_CurrentStateElapsed = 0;
  if (platform::render::Camera* camera = m_Camera.get()) camera->ResetProjectionMatrix();
  // Back to the camera's standard background: the drawer no longer draws for any camera.
  if (m_BackgroundRenderer) {
    m_BackgroundRenderer->SetEnabled(false);
    m_BackgroundRenderer->SetCamera(nullptr);
  }
}

void VireSampleBackgroundRenderer::OnDestroy() {
  // Never leave the driver's event holding a handler of a destroyed renderer.
  if (enabledHandlerId_ != 0)
    Virelia::Trevane::TrevaneSession::OnSessionSetEnabled.Unsubscribe(enabledHandlerId_);
  enabledHandlerId_ = 0;
}

void VireSampleBackgroundRenderer::StartRender() {
  _UpdateState();
  _UpdateShaderVariables();
}

void VireSampleBackgroundRenderer::_OnSessionSetEnabled(bool enabled) {
  // OnEnable reads this shared flag, so a renderer enabled after the event still learns the
  // session's state.
  VireSessionManager::session_enabled = enabled;
  m_SessionEnabled = enabled;
  // Switching off writes the black brightness now instead of at the next Update. Switching on
  // needs nothing more, since Update advances the steps.
  if (!enabled) {
    _UpdateState();
    _UpdateShaderVariables();
  }
}

void VireSampleBackgroundRenderer::Update() {
  m_CurrentStateElapsed += Engine::Current().clock().deltaTime();
  // Leaving here avoids the error that _UpdateShaderVariables logs for a null provider, which
  // would otherwise be written every frame.
  if (TrevaneDataProvider::Instance() == nullptr) return;
  _UpdateState();
  _UpdateShaderVariables();
}

void VireSampleBackgroundRenderer::SetState(BackgroundTransitionState state) {
  m_TransitionState = state;
  // The clock restarts with each step, so the durations compared in _UpdateState count from that
  // step's start and an overshoot is not carried over.
  m_CurrentStateElapsed = 0;
}

void VireSampleBackgroundRenderer::_UpdateState() {
  if (!m_SessionEnabled) {
    // The black screen lasts its full time after the session is enabled: time spent waiting for the
    // session does not count towards it.
    SetState(BackgroundTransitionState::BlackScreen);
    return;
  }
  // One call advances by one step at most, and the time must exceed the limit: with 0.2 s frames
  // the 0.5 s black screen ends at 0.6 s.
  switch (m_TransitionState) {
    case BackgroundTransitionState::BlackScreen:
      if (m_CurrentStateElapsed > k_BlackScreenDuration) SetState(BackgroundTransitionState::FadingIn);
      break;
    case BackgroundTransitionState::FadingIn:
      if (m_CurrentStateElapsed > k_FadingInDuration) SetState(BackgroundTransitionState::CameraImage);
      break;
    case BackgroundTransitionState::CameraImage:
      break;
  }
}

void VireSampleBackgroundRenderer::_UpdateShaderVariables() {
  // Cleared first, so that an early return below leaves LateUpdate idle for this frame.
  m_RefreshVireCamera = false;
  TrevaneDataProvider* provider = TrevaneDataProvider::Instance();
  if (provider == nullptr) {
    VireLog::LogError("data provider is null");
    return;
  }
  // Without a material the set-up already reported it; there is nothing to draw into.
  if (!BackgroundMaterial) return;

  std::shared_ptr<platform::render::Texture2D> tex =
      ARFrame::TextureIsAvailable() ? ARFrame::CameraTexture() : nullptr;
  float brightness = 1.0f;
  switch (m_TransitionState) {
    case BackgroundTransitionState::BlackScreen:
      brightness = 0.0f;
      break;
    case BackgroundTransitionState::FadingIn:
      brightness = _CosineLerp(m_CurrentStateElapsed, k_FadingInDuration);
      break;
    case BackgroundTransitionState::CameraImage:
      brightness = 1.0f;
      break;
  }
  BackgroundMaterial->SetFloat("_Brightness", brightness);
  // _TextureTransform divides by the icon's width and height, so an icon without a size is passed
  // over. Reading the screen size at each update lets a rotated screen take effect.
  if (m_TransitionImageTexture && m_TransitionImageTexture->width() > 0 &&
      m_TransitionImageTexture->height() > 0) {
    const platform::engine::Screen& screen = Engine::Current().screen();
    BackgroundMaterial->SetVector(
        "_TransitionIconTexTransform",
        _TextureTransform(screen.width(), screen.height(), m_TransitionImageTexture->width(),
                          m_TransitionImageTexture->height()));
  }
  // Brightness and icon are already written at this point, so the black screen still shows the
  // icon while the camera stays where it was.
  if (!tex || m_TransitionState == BackgroundTransitionState::BlackScreen) return;

  BackgroundMaterial->SetTexture("_MainTex", tex);
  const Virelia::Trevane::SlamDisplayUvCoords uv = provider->GetTextureDisplayUvs();
  BackgroundMaterial->SetVector("_UvTopLeftRight",
                                Vector4(uv.TopLeft.x, uv.TopLeft.y, uv.TopRight.x, uv.TopRight.y));
  BackgroundMaterial->SetVector(
      "_UvBottomLeftRight", Vector4(uv.BottomLeft.x, uv.BottomLeft.y, uv.BottomRight.x, uv.BottomRight.y));

  if (platform::render::Camera* camera = m_Camera.get())
    camera->SetProjectionMatrix(provider->GetProjectionMatrix());
  const OrvaneARSDK::Pose pose = ARFrame::GetPose();
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  // Set last, once image, projection and pose have all been written for the same frame.
  m_RefreshVireCamera = true;
}

void VireSampleBackgroundRenderer::LateUpdate() {
  if (!m_RefreshVireCamera) return;
  VireCameraCom::FollowBackgroundFrame([] { return ARFrame::GetPose(); });
}
