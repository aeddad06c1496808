// ARWorldBodyTrackingConfig: world tracking together with body tracking (AR type WORLD_AR | BODY_AR).
#pragma once

#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

// Code that holds an ARConfigBase reads and changes these settings through the virtual accessors,
// which work directly on the public fields; setting a field and calling its setter are equivalent.
class ARWorldBodyTrackingConfig : public ARConfigBase {
 public:
  ARConfigFocusMode FocusMode = ARConfigFocusMode::FIXED_FOCUS;
  ARConfigPlaneFindingMode PlaneFindingMode = ARConfigPlaneFindingMode::ENABLE;
  // Null until the app assigns a database; GetAugImgDataBaseHandle then returns null too.
  std::shared_ptr<ARAugmentedImageDatabase> AugmentedImageDatabase;

  std::shared_ptr<ARAugmentedImageDatabase> GetAugImgDataBaseHandle() const override {
    return AugmentedImageDatabase;
  }
  // Always 3.
  NDKARType GetARType() const override {
    // The flags are combined as integers and cast back to the enumeration. The result carries
    // both, so comparing it with WORLD_AR for equality fails; test the bit instead.
    return static_cast<NDKARType>(static_cast<int32_t>(NDKARType::WORLD_AR) |
                                  static_cast<int32_t>(NDKARType::BODY_AR));
  }
  ARConfigPlaneFindingMode GetPlaneFindingMode() const override { return PlaneFindingMode; }
  void SetPlaneFindingMode(ARConfigPlaneFindingMode mode) override { PlaneFindingMode = mode; }
  ARConfigFocusMode GetFocusMode() const override { return FocusMode; }
  void SetFocusMode(ARConfigFocusMode mode) override { FocusMode = mode; }
  // "Config Type:BodyWordTracking, LightingMode:{1}, UpdateMode:{2}, PlanFindingMode:{3}, PowerMode:{4}
  // FocusMode:{5}".
  std::string ToString() const override;
};

}  // namespace OrvaneARSDK
