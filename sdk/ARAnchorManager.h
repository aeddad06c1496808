// ARAnchorManager: the session's cache of anchor wrappers, exactly one ARAnchor per native anchor. Every
// extra native reference the engine hands out for a cached anchor is given back at once. The cached anchors
// hold the session weakly, so the cache forms no reference cycle with its NDKSession. Main thread.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARSDK {
class ARAnchor;
}

namespace OrvaneARInternal {

class NDKSession;

class ARAnchorManager {
 public:
  explicit ARAnchorManager(NDKSession& session) : m_ndkSession(session) {}
  ~ARAnchorManager();
  ARAnchorManager(const ARAnchorManager&) = delete;
  ARAnchorManager& operator=(const ARAnchorManager&) = delete;

  // The wrapper of an acquired anchor handle: the cached one (the extra reference is released), a new one
  // when isCreate, else none (the reference is released). nullptr for a null handle.
  std::shared_ptr<OrvaneARSDK::ARAnchor> ARAnchorFactory(VxArAnchor* nativeHandle, bool isCreate);
  void RemoveAnchor(const OrvaneARSDK::ARAnchor& anchor);
  // Clears `anchors` and appends every cached anchor in the order they were cached.
  void GetAllAnchor(std::vector<std::shared_ptr<OrvaneARSDK::ARAnchor>>& anchors) const;
  // Drops every cached wrapper (the session is going).
  void Clear();

 private:
  NDKSession& m_ndkSession;  // non-owning: the session owns this manager
  std::vector<std::pair<VxArAnchor*, std::shared_ptr<OrvaneARSDK::ARAnchor>>> m_anchorDict;
};

}  // namespace OrvaneARInternal
