/*
 * Wraps the engine's C calls on anchors and anchor lists, passing the session handle wherever the
 * call takes one. Results come back through out parameters that are preset, so a call that writes
 * nothing still yields a defined answer. A list lives from CreateList to DestroyList, and a handle
 * taken from it with AcquireListItem carries its own reference, which Release gives back.
 */
#include "sdk/ARAnchorAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARPoseAdapter.h"
#include "sdk/AdapterConstants.h"
#include "sdk/NDKSession.h"
#include "sdk/ValueLegalityChecker.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

OrvaneARSDK::Pose ARAnchorAdapter::GetPose(const VxArAnchor* anchor) {
  ARPoseAdapter& poses = m_ndkSession.PoseAdapter();
  // The engine writes into a native pose object, so each call makes a scratch one and reads its
  // value out before destroying it.
  VxArPose* pose = poses.Create();
  try {
    TrevaneBindings::Get().VxArAnchor_getPose(m_ndkSession.SessionHandle(), anchor, pose);
    OrvaneARSDK::Pose value = poses.GetPoseValue(pose);
    poses.Destroy(pose);
    return value;
  } catch (...) {
    // Without this a throwing read would leak the scratch pose; the caller still gets the
    // exception.
    poses.Destroy(pose);
    throw;
  }
}

int32_t ARAnchorAdapter::GetTrackingState(const VxArAnchor* anchor) {
  int32_t state = platform::native::kTrackingStateStopped;
  TrevaneBindings::Get().VxArAnchor_getTrackingState(m_ndkSession.SessionHandle(), anchor, &state);
  // The raw value is checked before it leaves the adapter: 1 is returned as PAUSED, while 3 is
  // replaced by STOPPED.
  if (!ValueLegalityChecker::CheckInt("GetTrackingState", state,
                                      AdapterConstants::Enum_TrackingState_MinIntValue,
                                      AdapterConstants::Enum_TrackingState_MaxIntValue))
    return platform::native::kTrackingStateStopped;
  return state;
}

void ARAnchorAdapter::Detach(VxArAnchor* anchor) {
  TrevaneBindings::Get().VxArAnchor_detach(m_ndkSession.SessionHandle(), anchor);
}

void ARAnchorAdapter::Release(VxArAnchor* anchor) {
  TrevaneBindings::Get().VxArAnchor_release(anchor);
}

VxArAnchorList* ARAnchorAdapter::CreateList() {
  VxArAnchorList* list = nullptr;
  TrevaneBindings::Get().VxArAnchorList_create(m_ndkSession.SessionHandle(), &list);
  return list;
}

void ARAnchorAdapter::DestroyList(VxArAnchorList* list) {
  TrevaneBindings::Get().VxArAnchorList_destroy(list);
}

int32_t ARAnchorAdapter::GetListSize(const VxArAnchorList* list) {
  int32_t size = 0;
  TrevaneBindings::Get().VxArAnchorList_getSize(m_ndkSession.SessionHandle(), list, &size);
  return size;
}

VxArAnchor* ARAnchorAdapter::AcquireListItem(const VxArAnchorList* list, int32_t index) {
  VxArAnchor* anchor = nullptr;
  TrevaneBindings::Get().VxArAnchorList_acquireItem(m_ndkSession.SessionHandle(), list, index, &anchor);
  return anchor;
}

void ARAnchorAdapter::AddListItem(VxArAnchorList* list, VxArAnchor* anchor) {
  TrevaneBindings::Get().VxArAnchorList_addItem(m_ndkSession.SessionHandle(), list, anchor);
}

}  // namespace OrvaneARInternal
