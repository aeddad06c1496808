// ARImageTrackingConfig: tracking of the images of an image database.
#pragma once

#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

class ARImageTrackingConfig : public ARConfigBase {
 public:
  NDKARType arType = NDKARType::IMAGE_AR;
  ARConfigFocusMode FocusMode = ARConfigFocusMode::AUTO_FOCUS;
  std::shared_ptr<ARAugmentedImageDatabase> AugmentedImageDatabase;

  std::shared_ptr<ARAugmentedImageDatabase> GetAugImgDataBaseHandle() const override {
    return AugmentedImageDatabase;
  }
  NDKARType GetARType() const override { return arType; }
  ARConfigFocusMode GetFocusMode() const override { return FocusMode; }
  void SetFocusMode(ARConfigFocusMode mode) override { FocusMode = mode; }
  // "Config Type:{0}, LightingMode:{1} FocusMode:{2}".
  std::string ToString() const override;
};

}  // namespace OrvaneARSDK
