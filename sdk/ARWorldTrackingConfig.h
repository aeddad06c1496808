// ARWorldTrackingConfig: world (SLAM) tracking with plane finding and an optional image database.
#pragma once

#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

class ARWorldTrackingConfig : public ARConfigBase {
 public:
  // Public and changeable: GetARType() returns this field and ToString() prints it, so a new value
  // shows in both. ARWorldBodyTrackingConfig computes its type instead.
  NDKARType arType = NDKARType::WORLD_AR;
  ARConfigFocusMode FocusMode = ARConfigFocusMode::FIXED_FOCUS;
  ARConfigPlaneFindingMode PlaneFindingMode = ARConfigPlaneFindingMode::ENABLE;
  std::shared_ptr<ARAugmentedImageDatabase> AugmentedImageDatabase;

  // Returns a shared pointer, so the caller keeps the database alive even if the field is later
  // reassigned. Null means that no image database was set.
  std::shared_ptr<ARAugmentedImageDatabase> GetAugImgDataBaseHandle() const override {
    return AugmentedImageDatabase;
  }
  NDKARType GetARType() const override { return arType; }
  ARConfigPlaneFindingMode GetPlaneFindingMode() const override { return PlaneFindingMode; }
  void SetPlaneFindingMode(ARConfigPlaneFindingMode mode) override { PlaneFindingMode = mode; }
  ARConfigFocusMode GetFocusMode() const override { return FocusMode; }
  void SetFocusMode(ARConfigFocusMode mode) override { FocusMode = mode; }
  // "Config Type:{0}, PlaneFindingMode:{1}, LightingMode:{2}, UpdateMode:{3}, PowerMode:{4},FocusMode:{5}".
  std::string ToString() const override;
};

}  // namespace OrvaneARSDK
