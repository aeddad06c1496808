// SceneMeshARController: the scene-mesh sample's tap handler: a tap while tracking places the point logo on
// the plane or feature point tapped (LogoPlacement), keeping at most 17 anchors. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARAnchor.h"

namespace Common {

class SceneMeshARController : public platform::engine::Component {
 public:
  platform::engine::Handle<platform::engine::SceneObject>
      arPointLogoPrefabs;  // with an ARDiscoveryLogoVisualizer

  void Update() override;

  const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors() const { return addedAnchors; }

 private:
  std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>> addedAnchors;
};

}  // namespace Common
