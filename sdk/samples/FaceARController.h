// FaceARController: the face-tracking sample's controller: a face panel (FaceVisualizer) for every new face,
// under this object. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARFace.h"

namespace Common {

class FaceARController : public platform::engine::Component {
 public:
  // The view template (with a FaceVisualizer).
  platform::engine::Handle<platform::engine::SceneObject> facePrefabs;

  void Update() override;

 private:
  std::vector<std::shared_ptr<OrvaneARSDK::ARFace>> m_newFaces;
};

}  // namespace Common
