// AugmentedImageExampleController: the augmented-image sample's controller. While the camera is tracking it
// keeps one AugmentedImageVisualizer per image database index for the images this frame updated: made at the
// image's centre pose when the image is tracked, removed when it stops; FitToScanOverlay is shown while no
// image is tracked. The escape (back) key quits the app. Main thread.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "sdk/ARAugmentedImage.h"

namespace Common {

class AugmentedImageVisualizer;

class AugmentedImageExampleController : public platform::engine::Component {
 public:
  // The image view template (with an AugmentedImageVisualizer) and the "fit the image in view" overlay.
  platform::engine::Handle<platform::engine::SceneObject> AugmentedImageVisualizerPrefab;
  platform::engine::Handle<platform::engine::SceneObject> FitToScanOverlay;

  void Update() override;

  std::size_t visualizerCount() const { return m_Visualizers.size(); }

 private:
  std::map<int32_t, platform::engine::Handle<AugmentedImageVisualizer>> m_Visualizers;
  std::vector<std::shared_ptr<OrvaneARSDK::ARAugmentedImage>> m_TempAugmentedImages;
};

}  // namespace Common
