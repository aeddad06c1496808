// TDHandARController: the 3D hand-tracking sample's controller: a hand view (HandVisualizer) for every new
// hand, under this object. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARHand.h"

namespace Common {

class TDHandARController : public platform::engine::Component {
 public:
  // The view template (with a HandVisualizer).
  platform::engine::Handle<platform::engine::SceneObject> handPrefabs;

  void Update() override;

 private:
  std::vector<std::shared_ptr<OrvaneARSDK::ARHand>> newHands;
};

}  // namespace Common
