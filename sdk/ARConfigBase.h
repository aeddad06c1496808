// ARConfigBase: what an AR session tracks and how (light estimation, update and power modes, extra engine
// outputs). ARSession::Config copies it into a native config and writes the values the engine accepted
// back into the same object, through the virtual getters and setters; setters a configuration does not
// override ignore the value. Fields are public because configuration assets fill them. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/ARAugmentedImageDatabase.h"
#include "sdk/ARConfigEnums.h"

namespace OrvaneARSDK {

class ARConfigBase {
 public:
  static constexpr uint64_t EnableItem_None = 0;
  static constexpr uint64_t EnableItem_Depth = 1;
  static constexpr uint64_t EnableItem_Mask = 2;
  static constexpr uint64_t EnableItem_Mesh = 4;
  static constexpr uint64_t EnableItem_Health = 64;
  static constexpr uint64_t EnableItem_Object_Recognition = 256;
  static constexpr uint64_t EnableItem_VPS_SCENE = 512;
  static constexpr int32_t EnableSemanticModeNone = 0;
  static constexpr int32_t EnableSemanticPlaneMode = 1;

  ARConfigLightingMode LightingMode = ARConfigLightingMode::AMBIENT_INTENSITY;
  ARConfigUpdateMode UpdateMode = ARConfigUpdateMode::BLOCKING;
  ARConfigPowerMode PowerMode = ARConfigPowerMode::NORMAL;
  bool EnableDepth = true;
  bool EnableMask = false;
  bool EnableMesh = false;
  bool EnableHealth = false;
  bool EnableObjectRecognition = false;
  bool EnableVpsScene = false;
  bool SemanticPlaneMode = false;
  int32_t ImageInputMode = 0;

  virtual ~ARConfigBase() = default;

  virtual std::shared_ptr<ARAugmentedImageDatabase> GetAugImgDataBaseHandle() const { return nullptr; }
  virtual NDKARType GetARType() const = 0;
  virtual ARConfigPlaneFindingMode GetPlaneFindingMode() const { return ARConfigPlaneFindingMode::DISABLE; }
  virtual ARConfigCameraLensFacing GetCameraLensFacing() const { return ARConfigCameraLensFacing::REAR; }
  virtual ARConfigLightingMode GetLightingMode() const { return LightingMode; }
  virtual ARConfigUpdateMode GetUpdateMode() const { return UpdateMode; }
  virtual ARConfigPowerMode GetPowerMode() const { return PowerMode; }
  virtual ARConfigFocusMode GetFocusMode() const = 0;
  virtual int32_t GetImageInputMode() const { return ImageInputMode; }
  virtual ARConfigHandFindingMode GetHandFindingMode() const { return ARConfigHandFindingMode::DISABLED; }
  virtual void SetPlaneFindingMode(ARConfigPlaneFindingMode) {}
  virtual void SetCameraLensFacing(ARConfigCameraLensFacing) {}
  virtual void SetLightingMode(ARConfigLightingMode mode) { LightingMode = mode; }
  virtual void SetUpdateMode(ARConfigUpdateMode mode) { UpdateMode = mode; }
  virtual void SetPowerMode(ARConfigPowerMode mode) { PowerMode = mode; }
  virtual void SetImageInputMode(int32_t mode) { ImageInputMode = mode; }
  virtual void SetFocusMode(ARConfigFocusMode mode) = 0;
  virtual void SetHandFindingMode(ARConfigHandFindingMode) {}

  // The OR of the bits of the enable flags that are set.
  virtual uint64_t GetConfigEnableItem() const;
  // EnableSemanticPlaneMode when SemanticPlaneMode is set, else EnableSemanticModeNone.
  virtual int32_t GetConfigSemanticMode() const;

  virtual std::string ToString() const = 0;

 protected:
  ARConfigBase() = default;
  ARConfigBase(const ARConfigBase&) = default;
  ARConfigBase& operator=(const ARConfigBase&) = default;
};

}  // namespace OrvaneARSDK
