// ARAnchor: a pose the tracking engine keeps fixed to the world. One wrapper per native anchor for the whole
// session (kept by the session's ARAnchorManager); it holds the session weakly, so a cached anchor never
// keeps its session alive, and gives its native reference back when the last owner drops it. It holds the
// engine session itself (NativeSession), which the engine must not destroy before the anchor is given back.
// After the session is gone its queries answer neutral values. Main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {
class NDKSession;
class NativeSession;
}  // namespace OrvaneARInternal

namespace OrvaneARSDK {

class ARAnchor {
 public:
  ARAnchor(VxArAnchor* anchorHandle, std::weak_ptr<OrvaneARInternal::NDKSession> session);
  // Gives the native reference back; a failing release is logged, never thrown.
  ~ARAnchor();
  ARAnchor(const ARAnchor&) = delete;
  ARAnchor& operator=(const ARAnchor&) = delete;

  // The anchor's engine pose (left-handed, metres); identity once the session is gone.
  Pose GetPose() const;
  Pose GetPoseInVessa() const { return GetPose(); }
  // TRACKING 0, PAUSED 1, STOPPED 2; STOPPED once the session is gone.
  int32_t GetTrackingState() const;
  // Leaves the session's anchor cache, then has the engine stop tracking it. The wrapper keeps its handle.
  void Detach();

  VxArAnchor* Handle() const { return m_anchorHandle; }
  bool Equals(const ARAnchor& other) const { return m_anchorHandle == other.m_anchorHandle; }
  int32_t GetHashCode() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_anchorHandle)); }

 private:
  VxArAnchor* m_anchorHandle;
  std::weak_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
  std::shared_ptr<OrvaneARInternal::NativeSession> m_native;  // released after the anchor
};

}  // namespace OrvaneARSDK
