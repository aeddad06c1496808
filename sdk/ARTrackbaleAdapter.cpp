// ARTrackbaleAdapter implementation: the native trackable and trackable-list calls.
#include "sdk/ARTrackbaleAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

int32_t ARTrackbaleAdapter::GetType(const VxArTrackable* trackable) {
  int32_t type = platform::native::kTrackableBase;
  TrevaneBindings::Get().VxArTrackable_getType(m_ndkSession.SessionHandle(), trackable, &type);
  return type;
}

void ARTrackbaleAdapter::Release(VxArTrackable* trackable) {
  TrevaneBindings::Get().VxArTrackable_release(trackable);
}

VxArTrackableList* ARTrackbaleAdapter::CreateList() {
  VxArTrackableList* list = nullptr;
  TrevaneBindings::Get().VxArTrackableList_create(m_ndkSession.SessionHandle(), &list);
  return list;
}

void ARTrackbaleAdapter::DestroyList(VxArTrackableList* list) {
  TrevaneBindings::Get().VxArTrackableList_destroy(list);
}

int32_t ARTrackbaleAdapter::GetListSize(const VxArTrackableList* list) {
  int32_t size = 0;
  TrevaneBindings::Get().VxArTrackableList_getSize(m_ndkSession.SessionHandle(), list, &size);
  return size;
}

VxArTrackable* ARTrackbaleAdapter::AcquireListItem(const VxArTrackableList* list, int32_t index) {
  VxArTrackable* trackable = nullptr;
  TrevaneBindings::Get().VxArTrackableList_acquireItem(m_ndkSession.SessionHandle(), list, index, &trackable);
  return trackable;
}

}  // namespace OrvaneARInternal
