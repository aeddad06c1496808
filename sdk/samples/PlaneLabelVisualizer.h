// PlaneLabelVisualizer: shows a tracked plane's semantic label ("PLANE_FLOOR", ...) as world text at the
// plane's centre, laid flat on the plane; hidden while the plane is not tracking, its object destroyed once
// the plane is merged into another. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "sdk/ARPlane.h"

namespace Common {

class PlaneLabelVisualizer : public platform::engine::Component {
 public:
  // The label's text: the enumeration member's name.
  static std::string LabelText(OrvaneARSDK::ARPlane::ARPlaneSemanticLabel label);

  void Initialize(std::shared_ptr<OrvaneARSDK::ARPlane> plane) { m_trackedPlane = std::move(plane); }

  void Awake() override;
  void Update() override;

 private:
  std::shared_ptr<OrvaneARSDK::ARPlane> m_trackedPlane;
  platform::engine::Handle<platform::render::TextMesh> m_textMesh;
  platform::engine::Handle<platform::render::MeshRenderer> m_renderer;
};

}  // namespace Common
