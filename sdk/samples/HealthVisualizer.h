// HealthVisualizer: a red on-screen panel with the health values the engine estimates for one tracked face
// (one line a value), or "No health parameters at present!"; "No Data" while the face is missing or paused.
// A stopped face destroys the view. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "sdk/ARFace.h"

namespace Common {

class HealthVisualizer : public platform::engine::Component {
 public:
  void Initialize(std::shared_ptr<OrvaneARSDK::ARFace> face) { m_face = std::move(face); }

  void Update() override;
  void OnGUI() override;

  const std::string& text() const { return m_text; }

 private:
  std::shared_ptr<OrvaneARSDK::ARFace> m_face;
  std::string m_text = "No Data";
};

}  // namespace Common
