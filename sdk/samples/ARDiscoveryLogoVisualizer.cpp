/*
 * Update does the work, and Initialize runs it once so that a new logo takes its anchor's pose
 * without waiting for the next frame. Hiding disables only the renderer, not the object, and the
 * next tracked Update enables it again.
 */
#include "sdk/samples/ARDiscoveryLogoVisualizer.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "sdk/ARTrackable.h"

namespace Common {

using OrvaneARSDK::ARTrackable;

void ARDiscoveryLogoVisualizer::Awake() {
  m_MeshRenderer = platform::engine::Handle<platform::render::MeshRenderer>(
      gameObject().GetComponent<platform::render::MeshRenderer>());
}

void ARDiscoveryLogoVisualizer::Initialize(std::shared_ptr<OrvaneARSDK::ARAnchor> anchor) {
  m_anchor = std::move(anchor);
  Update();
}

// Does nothing without a renderer, for example when Initialize runs before Awake.
void ARDiscoveryLogoVisualizer::SetShown(bool shown) {
  if (auto* renderer = m_MeshRenderer.get()) renderer->SetEnabled(shown);
}

void ARDiscoveryLogoVisualizer::Update() {
  if (!m_anchor) {
    SetShown(false);
    return;
  }
  const auto state = static_cast<ARTrackable::TrackingState>(m_anchor->GetTrackingState());
  if (state == ARTrackable::TrackingState::PAUSED) {
    SetShown(false);
    return;
  }
  if (state == ARTrackable::TrackingState::STOPPED) {
    SetShown(false);
    Destroy(&gameObject());
    return;
  }
  const OrvaneARSDK::Pose pose = m_anchor->GetPose();
  // Overwrites last frame's rotation, so the turn below starts from the anchor's rotation each
  // time instead of adding up to 450 degrees on the second frame.
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  transform().Rotate(platform::engine::Vector3(0.0f, kYawDegrees, 0.0f), platform::engine::Space::Self);
  SetShown(true);
}

}  // namespace Common
