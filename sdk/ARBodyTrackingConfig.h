// ARBodyTrackingConfig: body tracking.
#pragma once

#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

// Holds the settings for body tracking in public fields and answers the ARConfigBase getters and
// setters from them, so code that holds only the base reads and writes the same values.
class ARBodyTrackingConfig : public ARConfigBase {
 public:
  NDKARType arType = NDKARType::BODY_AR;
  ARConfigFocusMode FocusMode = ARConfigFocusMode::AUTO_FOCUS;
  ARConfigCameraLensFacing CameraLensFacing = ARConfigCameraLensFacing::REAR;

  // Answers from the field, so a write to arType changes this result.
  NDKARType GetARType() const override { return arType; }
  ARConfigCameraLensFacing GetCameraLensFacing() const override { return CameraLensFacing; }
  void SetCameraLensFacing(ARConfigCameraLensFacing lensFacing) override { CameraLensFacing = lensFacing; }
  ARConfigFocusMode GetFocusMode() const override { return FocusMode; }
  void SetFocusMode(ARConfigFocusMode mode) override { FocusMode = mode; }
  // "Config Type:{0}, CameraLensFacing:{1}, LightingMode:{2}, UpdateMode:{3}, PowerMode:{4} FocusMode:{5}".
  std::string ToString() const override;
};

}  // namespace OrvaneARSDK
