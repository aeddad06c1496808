// BodyARController: the body-tracking sample's controller. Every body the frame lists as new gets a copy of
// the skeleton view template (at the origin, under this object) bound to it; the display geometry follows the
// screen through the screen-change notifier. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARBody.h"

namespace BodyARSample {

class BodyARController : public platform::engine::Component {
 public:
  // The skeleton view template (with a Common::BodySkeletonVisualizer).
  platform::engine::Handle<platform::engine::SceneObject> bodySkeletonPrefab;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // Follows screen changes with ARSession::SetDisplayGeometry.
  void SubscribeDisplayGeometry();
  // A skeleton view for every new body of this frame.
  void SpawnSkeletonViews();

  std::vector<std::shared_ptr<OrvaneARSDK::ARBody>> newBodys;

 private:
  int deviceChangeId_ = 0;
};

}  // namespace BodyARSample
