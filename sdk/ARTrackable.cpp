// ARTrackable implementation: the common queries, and the one native reference a wrapper holds, given back
// exactly once.
#include "sdk/ARTrackable.h"

#include <exception>
#include <stdexcept>

#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/ARAnchorManager.h"
#include "sdk/ARDebug.h"
#include "sdk/ARFatalException.h"
#include "sdk/ARTrackbaleAdapter.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"

namespace OrvaneARSDK {

// Locking the weak pointer keeps the session alive until the call returns; a cleared handle
// answers STOPPED even while the session still exists.
ARTrackable::TrackingState ARTrackable::GetTrackingState() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return TrackingState::STOPPED;
  return static_cast<TrackingState>(session->TrackableAdapter().GetTrackingState(m_trackableHandle));
}

std::map<ARTrackable::ARParameterType, float> ARTrackable::GetParameters() const {
  std::map<ARParameterType, float> parameters;
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return parameters;
  auto& adapter = session->TrackableAdapter();
  // Each array call asks for the count itself and returns an empty vector when it gets no data, so
  // the two lengths can differ, for example 3 values against 0 types.
  const std::vector<float> values = adapter.GetParameterValueArray(m_trackableHandle);
  const std::vector<int32_t> types = adapter.GetParameterTypeArray(m_trackableHandle);
  if (values.size() != types.size()) throw ARFatalException("Unexpected array length!");
  // emplace never overwrites, so a repeated type such as 1, 4, 1 throws at the third entry and the
  // caller receives no partial map.
  for (size_t i = 0; i < values.size(); ++i)
    if (!parameters.emplace(static_cast<ARParameterType>(types[i]), values[i]).second)
      throw std::invalid_argument("An item with the same key has already been added");
  return parameters;
}

int32_t ARTrackable::getParameterCount() const {
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) return 0;
  return session->TrackableAdapter().GetParameterCount(m_trackableHandle);
}

std::shared_ptr<ARAnchor> ARTrackable::CreateAnchor(const Pose& pose) {
  auto session = m_ndkSession.lock();
  VxArAnchor* anchor = nullptr;
  // The order of the operands matters: the session is dereferenced only after both null checks
  // have passed.
  const bool created =
      session && m_trackableHandle != nullptr &&
      OrvaneARInternal::WithNativePose(*session, pose, [&](VxArPose* native) {
        return session->TrackableAdapter().AcquireNewAnchor(m_trackableHandle, native, &anchor);
      });
  if (!created) {
    // The handle may be set even though creation counts as failed; no wrapper will own it then, so
    // its reference is given back here.
    if (anchor != nullptr) OrvaneARInternal::ARAnchorAdapter::Release(anchor);
    ARDebug::LogError("failed to create anchor on trackbale");
    return nullptr;
  }
  // created implies a live session. Passing true lets the factory make a wrapper for a handle it
  // does not know yet.
  return session->AnchorManager().ARAnchorFactory(anchor, true);
}

void ARTrackable::GetAllAnchors(std::vector<std::shared_ptr<ARAnchor>>* anchors) {
  if (anchors == nullptr) throw std::invalid_argument("anchors");
  auto session = m_ndkSession.lock();
  if (!session || m_trackableHandle == nullptr) {
    anchors->clear();
    return;
  }
  auto& adapter = session->AnchorAdapter();
  VxArAnchorList* list = adapter.CreateList();
  // The native list must be destroyed on every path, so the catch block destroys it and rethrows.
  // The caller's vector is cleared only after the engine filled the list; a failure later in the
  // loop can leave it partly filled.
  try {
    session->TrackableAdapter().GetAnchors(m_trackableHandle, list);
    anchors->clear();
    const int32_t size = adapter.GetListSize(list);
    for (int32_t i = 0; i < size; ++i) {
      VxArAnchor* handle = adapter.AcquireListItem(list, i);
      // A null item is skipped, not fatal: with size 3 and item 1 null, items 0 and 2 are still
      // processed.
      if (handle == nullptr) {
        ARDebug::LogWarning("anchor {0} is not valid", i);
        continue;
      }
      // Only anchors of this session's cache are answered (a detached one is not).
      if (auto anchor = session->AnchorManager().ARAnchorFactory(handle, false)) anchors->push_back(anchor);
    }
  } catch (...) {
    adapter.DestroyList(list);
    throw;
  }
  adapter.DestroyList(list);
}

ARTrackable::~ARTrackable() {
  ReleaseNativeReference();
}

// The handle is cleared before the release, so a second call returns early. This matters when the
// manager's Clear has released the reference and the destructor runs later.
void ARTrackable::ReleaseNativeReference() noexcept {
  VxArTrackable* handle = m_trackableHandle;
  m_trackableHandle = nullptr;
  if (handle == nullptr) return;
  try {
    OrvaneARInternal::ARTrackbaleAdapter::Release(handle);
  } catch (const std::exception& e) {
    // Logging may throw as well; an exception leaving this noexcept function would terminate the
    // process.
    try {
      ARDebug::LogError("ARTrackable release failed: {0}", e.what());
    } catch (...) {
    }
  } catch (...) {
  }
}

}  // namespace OrvaneARSDK
