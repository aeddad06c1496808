/*
 * Finds wrappers by a linear search over handle and wrapper pairs, kept in insertion order.
 * ARAnchorFactory uses up the reference that comes with a non-null handle on every path: it is
 * either released or handed to the new wrapper.
 */
#include "sdk/ARAnchorManager.h"

#include <algorithm>

#include "sdk/ARAnchor.h"
#include "sdk/ARAnchorAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

ARAnchorManager::~ARAnchorManager() = default;

std::shared_ptr<OrvaneARSDK::ARAnchor> ARAnchorManager::ARAnchorFactory(VxArAnchor* nativeHandle,
                                                                        bool isCreate) {
  if (nativeHandle == nullptr) return nullptr;
  for (const auto& [handle, anchor] : m_anchorDict) {
    if (handle == nativeHandle) {
      // The cached wrapper already owns a reference to this anchor, so keeping the second would
      // leak it.
      ARAnchorAdapter::Release(nativeHandle);
      return anchor;
    }
  }
  if (!isCreate) {
    ARAnchorAdapter::Release(nativeHandle);
    return nullptr;
  }
  auto anchor = std::make_shared<OrvaneARSDK::ARAnchor>(nativeHandle, m_ndkSession.weak_from_this());
  m_anchorDict.emplace_back(nativeHandle, anchor);
  return anchor;
}

void ARAnchorManager::RemoveAnchor(const OrvaneARSDK::ARAnchor& anchor) {
  std::erase_if(m_anchorDict, [&](const auto& entry) { return entry.first == anchor.Handle(); });
}

void ARAnchorManager::GetAllAnchor(std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors) const {
  anchors.clear();
  for (const auto& entry : m_anchorDict)
    anchors.push_back(entry.second);
}

// Wrappers still shared by callers outlive this; only the cache's ownership ends.
void ARAnchorManager::Clear() {
  m_anchorDict.clear();
}

}  // namespace OrvaneARInternal
