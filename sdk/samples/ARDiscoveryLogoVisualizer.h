// ARDiscoveryLogoVisualizer: the logo a sample places where the user tapped a plane or a point. It follows
// its anchor: shown at the anchor's pose (turned 225 degrees about its own y axis) while the anchor is
// tracking, hidden while it is paused or missing, and its object destroyed once the anchor stops. Main
// thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/render/MeshRenderer.h"
#include "sdk/ARAnchor.h"

namespace Common {

class ARDiscoveryLogoVisualizer : public platform::engine::Component {
 public:
  // Degrees the logo is turned about its own y axis from the anchor's rotation.
  static constexpr float kYawDegrees = 225.0f;

  // Binds the anchor and updates at once.
  void Initialize(std::shared_ptr<OrvaneARSDK::ARAnchor> anchor);

  void Awake() override;
  void Update() override;

  const std::shared_ptr<OrvaneARSDK::ARAnchor>& anchor() const { return m_anchor; }
  platform::render::MeshRenderer* meshRenderer() const { return m_MeshRenderer.get(); }

 private:
  void SetShown(bool shown);

  std::shared_ptr<OrvaneARSDK::ARAnchor> m_anchor;
  platform::engine::Handle<platform::render::MeshRenderer> m_MeshRenderer;
};

}  // namespace Common
