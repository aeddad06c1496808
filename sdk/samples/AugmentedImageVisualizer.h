// AugmentedImageVisualizer: frames one augmented image with four corner objects at (-0.5 X, 0, -0.5 Z),
// (0.5 X, 0, -0.5 Z), (-0.5 X, 0, 0.5 Z) and (0.5 X, 0, 0.5 Z) of the image's extents X and Z (local to this
// object, which its controller puts at the image's centre pose), shown only while the image is tracked.
// Warns "Wrong Trevane Type" when the session runs on another engine than the maker's. Main thread.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARAugmentedImage.h"

namespace Common {

class AugmentedImageVisualizer : public platform::engine::Component {
 public:
  std::shared_ptr<OrvaneARSDK::ARAugmentedImage> Image;
  platform::engine::Handle<platform::engine::SceneObject> FrameLowerLeft;
  platform::engine::Handle<platform::engine::SceneObject> FrameLowerRight;
  platform::engine::Handle<platform::engine::SceneObject> FrameUpperLeft;
  platform::engine::Handle<platform::engine::SceneObject> FrameUpperRight;

  void Start() override;
  void Update() override;
};

}  // namespace Common
