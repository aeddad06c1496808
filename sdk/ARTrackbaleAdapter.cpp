// ARTrackbaleAdapter implementation: the native trackable and trackable-list calls.
#include "sdk/ARTrackbaleAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

int32_t ARTrackbaleAdapter::GetType(const VxArTrackable* trackable) {
  // This default survives if the engine writes nothing; MakeKind has no case for it, so the
  // trackable factory then releases the handle and throws.
  int32_t type = platform::native::kTrackableBase;
  TrevaneBindings::Get().VxArTrackable_getType(m_ndkSession.SessionHandle(), trackable, &type);
  return type;
}

int32_t ARTrackbaleAdapter::GetTrackingState(const VxArTrackable* trackable) {
  // Starting from stopped means an unanswered query never reports a trackable as tracked.
  int32_t state = platform::native::kTrackingStateStopped;
  TrevaneBindings::Get().VxArTrackable_getTrackingState(m_ndkSession.SessionHandle(), trackable, &state);
  return state;
}

int32_t ARTrackbaleAdapter::GetParameterCount(const VxArTrackable* trackable) {
  int32_t count = 0;
  TrevaneBindings::Get().VxArTrackable_getParameterCount(m_ndkSession.SessionHandle(), trackable, &count);
  return count;
}

std::vector<float> ARTrackbaleAdapter::GetParameterValueArray(const VxArTrackable* trackable) {
  // The count is read first because the array call delivers only a pointer, without a length.
  const int32_t count = GetParameterCount(trackable);
  const float* values = nullptr;
  TrevaneBindings::Get().VxArTrackable_getParameterValueArray(m_ndkSession.SessionHandle(), trackable,
                                                              &values);
  // Rejecting counts of 0 or less also prevents a reversed range. With count 3, the elements
  // values[0] to values[2] are copied, so the result does not depend on the engine's memory.
  if (count <= 0 || values == nullptr) return {};
  return std::vector<float>(values, values + count);
}

// Works like GetParameterValueArray but queries the count again; ARTrackable::GetParameters
// compares the two lengths before pairing entries by index.
std::vector<int32_t> ARTrackbaleAdapter::GetParameterTypeArray(const VxArTrackable* trackable) {
  const int32_t count = GetParameterCount(trackable);
  const int32_t* types = nullptr;
  TrevaneBindings::Get().VxArTrackable_getParameterTypeArray(m_ndkSession.SessionHandle(), trackable, &types);
  if (count <= 0 || types == nullptr) return {};
  return std::vector<int32_t>(types, types + count);
}

bool ARTrackbaleAdapter::AcquireNewAnchor(VxArTrackable* trackable, VxArPose* pose, VxArAnchor** anchor) {
  *anchor = nullptr;
  // The out handle was nulled beforehand, so after a failure ARTrackable::CreateAnchor can tell
  // whether a reference still has to be released.
  return TrevaneBindings::Get().VxArTrackable_acquireNewAnchor(m_ndkSession.SessionHandle(), trackable, pose,
                                                               anchor) == 0;
}

void ARTrackbaleAdapter::GetAnchors(const VxArTrackable* trackable, VxArAnchorList* list) {
  TrevaneBindings::Get().VxArTrackable_getAnchors(m_ndkSession.SessionHandle(), trackable, list);
}

// Being static, this can be called by a wrapper's destructor after its weakly held session is
// gone.
void ARTrackbaleAdapter::Release(VxArTrackable* trackable) {
  TrevaneBindings::Get().VxArTrackable_release(trackable);
}

// Stays nullptr if the engine writes no list. A created list is ended with DestroyList.
VxArTrackableList* ARTrackbaleAdapter::CreateList() {
  VxArTrackableList* list = nullptr;
  TrevaneBindings::Get().VxArTrackableList_create(m_ndkSession.SessionHandle(), &list);
  return list;
}

void ARTrackbaleAdapter::DestroyList(VxArTrackableList* list) {
  TrevaneBindings::Get().VxArTrackableList_destroy(list);
}

int32_t ARTrackbaleAdapter::GetListSize(const VxArTrackableList* list) {
  // If the engine leaves the size unset, 0 makes a loop over the list do nothing.
  int32_t size = 0;
  TrevaneBindings::Get().VxArTrackableList_getSize(m_ndkSession.SessionHandle(), list, &size);
  return size;
}

// Every non-null result carries one reference. Passing it to ARTrackableFactory settles that
// reference, which is either taken over by a new wrapper or released.
VxArTrackable* ARTrackbaleAdapter::AcquireListItem(const VxArTrackableList* list, int32_t index) {
  VxArTrackable* trackable = nullptr;
  TrevaneBindings::Get().VxArTrackableList_acquireItem(m_ndkSession.SessionHandle(), list, index, &trackable);
  return trackable;
}

}  // namespace OrvaneARInternal
