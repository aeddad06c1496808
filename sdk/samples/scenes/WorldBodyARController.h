// WorldBodyARController: the world-and-body sample's controller: skeleton views for new bodies (as
// BodyARController), a plane view (Common::TrackedPlaneVisualizer) for every new plane, and a logo placed
// where a tap while tracking hits a plane inside its polygon, keeping at most 17 anchors. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "sdk/ARAnchor.h"
#include "sdk/ARPlane.h"
#include "sdk/samples/scenes/BodyARController.h"

namespace BodyARSample {

class WorldBodyARController : public BodyARController {
 public:
  platform::engine::Handle<platform::engine::SceneObject> planePrefabs;  // with a TrackedPlaneVisualizer
  platform::engine::Handle<platform::engine::SceneObject> arDiscoveryLogoPlanePrefabs;  // with a logo view

  void Update() override;

  const std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors() const { return addedAnchors; }

 private:
  std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>> addedAnchors;
  std::vector<std::shared_ptr<OrvaneARSDK::ARPlane>> newPlanes;
};

}  // namespace BodyARSample
