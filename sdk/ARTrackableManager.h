// ARTrackableManager: the session's cache of trackable wrappers, exactly one ARTrackable per native trackable
// for the whole session (entries are never removed), built as the kind the engine's type code names. Every
// extra native reference the engine hands out for a cached trackable is given back at once. It also keeps
// the lists of all, new and updated trackables, refreshed at most once per rendered frame, from which the
// frame API answers. The cached wrappers hold the session weakly, so the cache forms no reference cycle with
// its NDKSession. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARFrameEnums.h"
#include "sdk/ARTrackable.h"
#include "sdk/IntPtrComparer.h"

namespace OrvaneARInternal {

class NDKSession;

class ARTrackableManager {
 public:
  explicit ARTrackableManager(NDKSession& session) : m_ndkSession(session) {}
  ~ARTrackableManager();
  ARTrackableManager(const ARTrackableManager&) = delete;
  ARTrackableManager& operator=(const ARTrackableManager&) = delete;

  // The wrapper of a trackable handle the caller has just acquired: the cached one (the extra reference is
  // given back), a new one of the handle's kind when isCreate (it takes over the reference), else none (the
  // reference is given back). nullptr for a null handle. A type code without an SDK kind gives the reference
  // back and raises std::logic_error("ARTrackableFactory: no constructor for requested type").
  std::shared_ptr<OrvaneARSDK::ARTrackable> ARTrackableFactory(VxArTrackable* nativeHandle, bool isCreate);

  // Clears `trackables` and fills it, in order, with the trackables of type T that `filter` selects: ALL
  // every trackable of the session, NEW those listed for the first time, UPDATED those this frame updated (a
  // trackable new in this frame is not in UPDATED yet). The lists are read from the engine once per rendered
  // frame (on every call while no engine runs); an engine error leaves `trackables` and the lists untouched.
  template <class T>
  void GetTrackables(std::vector<std::shared_ptr<T>>& trackables,
                     OrvaneARSDK::ARTrackableQueryFilter filter) {
    const std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>>* source = Selected(filter);
    trackables.clear();
    if (source == nullptr) return;
    for (const auto& trackable : *source)
      if (auto typed = std::dynamic_pointer_cast<T>(trackable)) trackables.push_back(std::move(typed));
  }

  // The session is going: every cached wrapper gives its native reference back now (also those a caller
  // still holds, whose handle becomes none) and the cache is emptied.
  void Clear();

 private:
  // Refreshes the lists when this rendered frame has not been seen yet; the list of `filter`, nullptr for a
  // value outside the filter's range.
  const std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>>* Selected(
      OrvaneARSDK::ARTrackableQueryFilter filter);

  std::unordered_map<VxArTrackable*, std::shared_ptr<OrvaneARSDK::ARTrackable>, IntPtrComparer,
                     IntPtrComparer>
      m_trackableDict;
  int64_t m_lastUpdateFrame = -1;  // rendered-frame number of the last refresh
  NDKSession& m_ndkSession;        // non-owning: the session owns this manager
  std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>> m_newTrackables;
  std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>> m_allTrackables;
  std::vector<std::shared_ptr<OrvaneARSDK::ARTrackable>> m_updatedTrackables;
  std::unordered_set<const OrvaneARSDK::ARTrackable*> m_oldTrackables;  // every trackable ever listed
};

}  // namespace OrvaneARInternal
