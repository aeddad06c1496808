// ARPoseAdapter implementation: creates, reads and destroys the engine's native pose objects, converting
// between the engine's right-handed record and the system's left-handed pose (NDKPoseData).
#include "sdk/ARPoseAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKPoseData.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

VxArPose* ARPoseAdapter::Create(const OrvaneARSDK::Pose& pose) {
  const platform::native::NDKPoseData raw = NDKPoseData(pose).raw();
  VxArPose* handle = nullptr;
  TrevaneBindings::Get().VxArPose_create(m_ndkSession.SessionHandle(), &raw, &handle);
  return handle;
}

VxArPose* ARPoseAdapter::Create() {
  VxArPose* handle = nullptr;
  TrevaneBindings::Get().VxArPose_create(m_ndkSession.SessionHandle(), &NDKPoseData::kIdentityRaw, &handle);
  return handle;
}

OrvaneARSDK::Pose ARPoseAdapter::GetPoseValue(const VxArPose* handle) {
  platform::native::NDKPoseData raw = NDKPoseData::kIdentityRaw;
  TrevaneBindings::Get().VxArPose_getPoseRaw(m_ndkSession.SessionHandle(), handle, &raw);
  return NDKPoseData(raw).ToVessaPose();
}

void ARPoseAdapter::Destroy(VxArPose* handle) {
  TrevaneBindings::Get().VxArPose_destroy(handle);
}

}  // namespace OrvaneARInternal
