// ARConfigBase implementation: what an AR session tracks and how (light estimation, update and power modes,
// extra engine outputs).
#include "sdk/ARConfigBase.h"

namespace OrvaneARSDK {

uint64_t ARConfigBase::GetConfigEnableItem() const {
  uint64_t items = EnableItem_None;
  if (EnableDepth) items |= EnableItem_Depth;
  if (EnableMask) items |= EnableItem_Mask;
  if (EnableMesh) items |= EnableItem_Mesh;
  if (EnableHealth) items |= EnableItem_Health;
  if (EnableObjectRecognition) items |= EnableItem_Object_Recognition;
  if (EnableVpsScene) items |= EnableItem_VPS_SCENE;
  return items;
}

int32_t ARConfigBase::GetConfigSemanticMode() const {
  return SemanticPlaneMode ? EnableSemanticPlaneMode : EnableSemanticModeNone;
}

}  // namespace OrvaneARSDK
