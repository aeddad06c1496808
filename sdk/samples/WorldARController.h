// WorldARController: the world-tracking sample. Every new plane gets a plane view (TrackedPlaneVisualizer)
// and a label view (PlaneLabelVisualizer); a tap while tracking places a logo on the plane tapped, or else on
// the feature point tapped (LogoPlacement), keeping at most 17 anchors. The templates are set in the scene.
// Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARPlane.h"

namespace Common {

class WorldARController : public platform::engine::Component {
 public:
  platform::engine::Handle<platform::engine::SceneObject> planePrefabs;       // with a TrackedPlaneVisualizer
  platform::engine::Handle<platform::engine::SceneObject> planeLabelPrefabs;  // with a PlaneLabelVisualizer
  platform::engine::Handle<platform::engine::SceneObject>
      arPlaneLogoPrefabs;  // with an ARDiscoveryLogoVisualizer
  platform::engine::Handle<platform::engine::SceneObject>
      arPointLogoPrefabs;  // with an ARDiscoveryLogoVisualizer

  void Update() override;

  const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors() const { return addedAnchors; }

 private:
  std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>> addedAnchors;
  std::vector<std::shared_ptr<OrvaneARSDK::ARPlane>> newPlanes;
};

}  // namespace Common
