// ARHandTrackingConfig: hand tracking with a hand-finding mode.
#pragma once

#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

// Holds the hand tracking settings as public fields and exposes them through the virtual accessors
// of ARConfigBase, so code that knows only the base type works on the same values. The accessors
// keep no copy: a direct write to a field shows in the next getter call.
class ARHandTrackingConfig : public ARConfigBase {
 public:
  NDKARType arType = NDKARType::HAND_AR;
  ARConfigFocusMode FocusMode = ARConfigFocusMode::AUTO_FOCUS;
  ARConfigCameraLensFacing CameraLensFacing = ARConfigCameraLensFacing::REAR;
  ARConfigHandFindingMode HandFindingMode = ARConfigHandFindingMode::ENABLE_2D;

  // Returns the field and not a constant, so assigning arType changes the kind reported through
  // the base type.
  NDKARType GetARType() const override { return arType; }
  ARConfigCameraLensFacing GetCameraLensFacing() const override { return CameraLensFacing; }
  void SetCameraLensFacing(ARConfigCameraLensFacing lensFacing) override { CameraLensFacing = lensFacing; }
  ARConfigFocusMode GetFocusMode() const override { return FocusMode; }
  void SetFocusMode(ARConfigFocusMode mode) override { FocusMode = mode; }
  ARConfigHandFindingMode GetHandFindingMode() const override { return HandFindingMode; }
  void SetHandFindingMode(ARConfigHandFindingMode mode) override { HandFindingMode = mode; }
  // "Config Type:{0}, CameraLensFacing:{1}, LightingMode:{2}, UpdateMode:{3}, PowerMode:{4} FocusMode:{5}".
  std::string ToString() const override;
};

}  // namespace OrvaneARSDK
