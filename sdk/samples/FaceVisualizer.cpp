/*
 * Update composes the text and OnGUI draws whatever was composed last, with m_text as the link
 * between them. Initialize composes at once, so a new panel has its text before the next Update.
 */
#include "sdk/samples/FaceVisualizer.h"

#include "platform/engine/Rect.h"
#include "platform/render/GuiLabels.h"
#include "sdk/ARFaceGeometry.h"
#include "sdk/samples/SampleText.h"

namespace Common {

using OrvaneARSDK::ARTrackable;

void FaceVisualizer::Initialize(std::shared_ptr<OrvaneARSDK::ARFace> face) {
  m_face = std::move(face);
  Update();
}

void FaceVisualizer::Update() {
  if (!m_face) {
    m_text = "No Data";
    return;
  }
  const ARTrackable::TrackingState state = m_face->GetTrackingState();
  if (state == ARTrackable::TrackingState::STOPPED) {
    // Returns right after, so no pose or geometry is read from a stopped face.
    Destroy(&gameObject());
    return;
  }
  if (state == ARTrackable::TrackingState::PAUSED) {
    m_text = "No Data";
    return;
  }
  // Assigned, not appended, so last frame's lines are dropped before the blend shapes are added
  // one per line.
  m_text = "Face Pose: " + SampleText::PoseText(m_face->GetPose()) + "\n";
  for (const auto& [name, weight] : m_face->GetBlendShapeWithBlendName())
    m_text += name + ": " + SampleText::Number(weight) + "\n";
  const std::unique_ptr<OrvaneARSDK::ARFaceGeometry> geometry = m_face->GetFaceGeometry();
  // A face without geometry is reported with 0 triangles instead of dereferencing null.
  m_text += "Face Geometry triangle count: " + std::to_string(geometry ? geometry->TriangleCount() : 0);
}

void FaceVisualizer::OnGUI() {
  platform::render::GuiLabels::Label(platform::engine::Rect(0.0f, 0.0f, 200.0f, 200.0f), m_text, 17,
                                     platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace Common
