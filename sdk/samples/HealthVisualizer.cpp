/*
 * Update turns the face's current values into one text and OnGUI draws whatever text was left
 * last. Each outcome short of destruction sets the text anew, so no stale values stay on the
 * panel.
 */
#include "sdk/samples/HealthVisualizer.h"

#include "platform/engine/Rect.h"
#include "platform/render/GuiLabels.h"
#include "sdk/samples/SampleText.h"

namespace Common {

using OrvaneARSDK::ARTrackable;

void HealthVisualizer::Update() {
  if (!m_face) {
    m_text = "No Data";
    return;
  }
  const ARTrackable::TrackingState state = m_face->GetTrackingState();
  if (state == ARTrackable::TrackingState::STOPPED) {
    Destroy(&gameObject());
    return;
  }
  if (state == ARTrackable::TrackingState::PAUSED) {
    m_text = "No Data";
    return;
  }
  const auto parameters = m_face->GetParameters();
  if (parameters.empty()) {
    m_text = "No health parameters at present!";
    return;
  }
  // Assigned rather than appended, which restarts the list on each update; the loop then adds one
  // line per value.
  m_text = "Health parameters:";
  for (const auto& [type, value] : parameters)
    m_text += "\n" + SampleText::ParameterName(type) + ": " + SampleText::Number(value);
}

void HealthVisualizer::OnGUI() {
  platform::render::GuiLabels::Label(platform::engine::Rect(0.0f, 0.0f, 200.0f, 200.0f), m_text, 0,
                                     platform::engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace Common
