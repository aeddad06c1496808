/*
 * Keeps a text label on one plane. Awake looks up the text and renderer on the same object,
 * Initialize supplies the plane, and Update does nothing until that plane is set. Each update then
 * settles whether the label lives, whether it shows, and lastly where it lies and what it says.
 */
#include "sdk/samples/PlaneLabelVisualizer.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

namespace Common {

using Label = OrvaneARSDK::ARPlane::ARPlaneSemanticLabel;
using OrvaneARSDK::ARTrackable;

std::string PlaneLabelVisualizer::LabelText(Label label) {
  switch (label) {
    case Label::PLANE_OTHER:
      return "PLANE_OTHER";
    case Label::PLANE_WALL:
      return "PLANE_WALL";
    case Label::PLANE_FLOOR:
      return "PLANE_FLOOR";
    case Label::PLANE_SEAT:
      return "PLANE_SEAT";
    case Label::PLANE_TABLE:
      return "PLANE_TABLE";
    case Label::PLANE_CEILING:
      return "PLANE_CEILING";
  }
  return std::to_string(static_cast<int>(label));
}

void PlaneLabelVisualizer::Awake() {
  m_textMesh = platform::engine::Handle<platform::render::TextMesh>(
      gameObject().GetComponent<platform::render::TextMesh>());
  m_renderer = platform::engine::Handle<platform::render::MeshRenderer>(
      gameObject().GetComponent<platform::render::MeshRenderer>());
}

void PlaneLabelVisualizer::Update() {
  if (!m_trackedPlane) return;
  if (m_trackedPlane->GetSubsumedBy() != nullptr) {
    Destroy(&gameObject());
    return;
  }
  const bool tracking = m_trackedPlane->GetTrackingState() == ARTrackable::TrackingState::TRACKING;
  // Just the renderer is switched off, not the object, so the label can come back when tracking
  // resumes.
  if (auto* renderer = m_renderer.get()) renderer->SetEnabled(tracking);
  if (!tracking) return;
  const OrvaneARSDK::Pose center = m_trackedPlane->GetCenterPose();
  // Sets the whole rotation afresh, so the two turns below do not add up from frame to frame.
  transform().SetPositionAndRotation(center.position, center.rotation);
  transform().Rotate(platform::engine::Vector3::right(), 90.0f, platform::engine::Space::Self);
  // Turns about the label's own up axis as the first turn left it; swapping the two turns would
  // give another orientation.
  transform().Rotate(platform::engine::Vector3::up(), 180.0f, platform::engine::Space::Self);
  if (auto* text = m_textMesh.get()) text->text = LabelText(m_trackedPlane->GetARPlaneLabel());
}

}  // namespace Common
