// ARConfigBaseAdapter implementation: copies a session configuration into a native config of the engine and
// reads the values the engine accepted back into it.
#include "sdk/ARConfigBaseAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARAugmentedImageDatabaseAdapter.h"
#include "sdk/ARConfigBase.h"
#include "sdk/ARDebug.h"
#include "sdk/ARExceptionAdapter.h"
#include "sdk/NDKSession.h"
#include "sdk/TrevanesSelector.h"

namespace OrvaneARInternal {

using namespace OrvaneARSDK;
using platform::native::TrevaneBindings;

namespace {
// The configuration enumerations have int32_t as their underlying type, so the cast to the native
// setters' argument type keeps the value unchanged.
template <class E>
int32_t I(E value) {
  return static_cast<int32_t>(value);
}
}  // namespace

// Destroys the databases left in the map but not the configs that serve as its keys; those belong
// to whoever holds the handles.
ARConfigBaseAdapter::~ARConfigBaseAdapter() {
  // Databases of configs that were never destroyed through this adapter (the session's last config is
  // destroyed by the session itself, after its adapters are gone).
  for (auto& [config, database] : databases_) {
    // A destructor is noexcept by default, so an exception leaving it would end the process.
    // Catching inside the loop also lets the remaining databases be released after one fails.
    try {
      TrevaneBindings::Get().VxArAugmentedImageDatabase_destroy(database);
    } catch (const std::exception& e) {
      ARDebug::LogError("ARConfigBaseAdapter: releasing an image database failed: {0}", e.what());
    }
  }
}

// Gates the maker-only options in both directions, so the write and the read back must keep using
// the same test.
bool ARConfigBaseAdapter::IsMakerEngine() {
  return TrevanesSelector::Instance().GetCreatedEngine() == TrevanesType::ORVANE_TREVANE;
}

// The handle starts as null, so null is what the caller gets if the engine leaves it unwritten.
VxArConfig* ARConfigBaseAdapter::Create() {
  VxArConfig* handle = nullptr;
  TrevaneBindings::Get().VxArConfig_create(m_ndkSession.SessionHandle(), &handle);
  return handle;
}

// Either returns a fully written config or leaves none behind: when the write throws, the new
// config is destroyed and the same exception goes on to the caller.
VxArConfig* ARConfigBaseAdapter::Create(const ARConfigBase& config) {
  VxArConfig* handle = Create();
  try {
    UpdateNDKConfigWithVessaConfig(handle, config);
  } catch (...) {
    Destroy(handle);
    throw;
  }
  return handle;
}

void ARConfigBaseAdapter::Destroy(VxArConfig* handle) {
  if (handle == nullptr) return;
  const auto& api = TrevaneBindings::Get();
  auto it = databases_.find(handle);
  if (it != databases_.end()) {
    VxArAugmentedImageDatabase* database = it->second;
    // The entry leaves the map before the native call, so if that call throws, the destructor will
    // not destroy the same database a second time.
    databases_.erase(it);
    api.VxArAugmentedImageDatabase_destroy(database);
  }
  api.VxArConfig_destroy(handle);
}

// Copies in one direction only and can be repeated on the same handle. Values come through the
// virtual getters, so a derived configuration decides what is written.
void ARConfigBaseAdapter::UpdateNDKConfigWithVessaConfig(VxArConfig* handle, const ARConfigBase& config) {
  const auto& api = TrevaneBindings::Get();
  VxArSession* session = m_ndkSession.SessionHandle();
  api.VxArConfig_setArType(session, handle, I(config.GetARType()));
  api.VxArConfig_setCameraLensFacing(session, handle, I(config.GetCameraLensFacing()));
  api.VxArConfig_setLightEstimationMode(session, handle, I(config.GetLightingMode()));
  api.VxArConfig_setPlaneFindingMode(session, handle, I(config.GetPlaneFindingMode()));
  api.VxArConfig_setUpdateMode(session, handle, I(config.GetUpdateMode()));
  api.VxArConfig_setImageInputMode(session, handle, config.GetImageInputMode());
  if (IsMakerEngine()) {
    api.VxArConfig_setPowerMode(session, handle, I(config.GetPowerMode()));
    api.VxArConfig_setFocusMode(session, handle, I(config.GetFocusMode()));
    api.VxArConfig_setEnableItem(session, handle, config.GetConfigEnableItem());
    api.VxArConfig_setSemanticMode(session, handle, config.GetConfigSemanticMode());
  }
  // The AR type is a set of bits. WORLD_AR with HAND_AR is 1 | 4 = 5, and 5 & 4 is not 0, so the
  // hand mode is written; for WORLD_AR alone, 1 & 4 is 0 and it is skipped.
  if ((I(config.GetARType()) & I(NDKARType::HAND_AR)) != 0)
    api.VxArConfig_setHandFindingMode(session, handle, I(config.GetHandFindingMode()));
  // A configuration without a database skips this block, so a database recorded earlier for the
  // handle stays in the map.
  if (auto database = config.GetAugImgDataBaseHandle()) {
    VxArAugmentedImageDatabase* native =
        ARAugmentedImageDatabaseAdapter(m_ndkSession).CreateAugImgDatabaseFromBytes(database->GetRawData());
    // The config is pointed at the new database before the previous one is destroyed below, so it
    // does not refer to a destroyed one in between.
    api.VxArConfig_setAugmentedImageDatabase(session, handle, native);
    // A config rewritten with another database gives the previous one back.
    auto [it, inserted] = databases_.try_emplace(handle, native);
    // try_emplace leaves an existing entry as it was, so it->second is still the previous database
    // here and can be destroyed before being replaced.
    if (!inserted) {
      api.VxArAugmentedImageDatabase_destroy(it->second);
      it->second = native;
    }
  }
}

// Overwrites the caller's object with what the engine reports, so a requested mode may differ
// afterwards. The AR type and the image database are not read back.
void ARConfigBaseAdapter::UpdateVessaConfigWithNDKConfig(const VxArConfig* handle, ARConfigBase& config) {
  const auto& api = TrevaneBindings::Get();
  VxArSession* session = m_ndkSession.SessionHandle();
  // Each mode reads into a zeroed value, so an engine that leaves one unwritten yields its default (0).
  auto read = [&](const auto& getter) {
    int32_t value = 0;
    getter(session, handle, &value);
    return value;
  };
  config.SetCameraLensFacing(static_cast<ARConfigCameraLensFacing>(read(api.VxArConfig_getCameraLensFacing)));
  config.SetLightingMode(static_cast<ARConfigLightingMode>(read(api.VxArConfig_getLightEstimationMode)));
  config.SetPlaneFindingMode(static_cast<ARConfigPlaneFindingMode>(read(api.VxArConfig_getPlaneFindingMode)));
  config.SetUpdateMode(static_cast<ARConfigUpdateMode>(read(api.VxArConfig_getUpdateMode)));
  config.SetImageInputMode(read(api.VxArConfig_getImageInputMode));
  // With another engine, the hand finding, power, focus, enable and semantic settings keep the
  // values the caller gave them.
  if (!IsMakerEngine()) return;
  config.SetHandFindingMode(static_cast<ARConfigHandFindingMode>(read(api.VxArConfig_getHandFindingMode)));
  config.SetPowerMode(static_cast<ARConfigPowerMode>(read(api.VxArConfig_getPowerMode)));
  config.SetFocusMode(static_cast<ARConfigFocusMode>(read(api.VxArConfig_getFocusMode)));
  uint64_t items = 0;
  api.VxArConfig_getEnableItem(session, handle, &items);
  // Flags are assigned, not merged, so a requested item missing from the mask is switched off. For
  // items = 5, depth (1) and mesh (4) become true and the other four flags false.
  config.EnableDepth = (items & ARConfigBase::EnableItem_Depth) != 0;
  config.EnableMask = (items & ARConfigBase::EnableItem_Mask) != 0;
  config.EnableMesh = (items & ARConfigBase::EnableItem_Mesh) != 0;
  config.EnableHealth = (items & ARConfigBase::EnableItem_Health) != 0;
  config.EnableObjectRecognition = (items & ARConfigBase::EnableItem_Object_Recognition) != 0;
  config.EnableVpsScene = (items & ARConfigBase::EnableItem_VPS_SCENE) != 0;
  config.SemanticPlaneMode =
      (read(api.VxArConfig_getSemanticMode) & ARConfigBase::EnableSemanticPlaneMode) != 0;
}

}  // namespace OrvaneARInternal
