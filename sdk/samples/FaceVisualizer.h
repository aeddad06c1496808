// FaceVisualizer: a red on-screen panel about one tracked face: its pose, one line a blend-shape weight and
// the geometry's triangle count; "No Data" while the face is missing or paused. A stopped face destroys the
// view. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "sdk/ARFace.h"

namespace Common {

class FaceVisualizer : public platform::engine::Component {
 public:
  // Binds the face and updates at once.
  void Initialize(std::shared_ptr<OrvaneARSDK::ARFace> face);

  void Update() override;
  void OnGUI() override;

  const std::string& text() const { return m_text; }

 private:
  std::shared_ptr<OrvaneARSDK::ARFace> m_face;
  std::string m_text = "No Data";
};

}  // namespace Common
