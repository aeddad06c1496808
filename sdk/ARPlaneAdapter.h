// ARPlaneAdapter: the native plane calls for one NDKSession (the session handle first): kind, label, centre
// pose, extents, subsumption, polygon and containment. The polygon is read into a buffer sized from the
// engine's polygon size on every call, so a polygon of any length comes back whole. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/Pose.h"

namespace OrvaneARInternal {

class NDKSession;

class ARPlaneAdapter {
 public:
  explicit ARPlaneAdapter(NDKSession& session) : m_ndkSession(session) {}

  int32_t GetType(const VxArTrackable* plane);   // 0 when the engine leaves it
  int32_t GetLabel(const VxArTrackable* plane);  // 0 when the engine leaves it
  OrvaneARSDK::Pose GetCenterPose(const VxArTrackable* plane);
  float GetExtentX(const VxArTrackable* plane);  // metres
  float GetExtentZ(const VxArTrackable* plane);  // metres
  // The acquired handle of the subsuming plane (the caller owns the reference); nullptr for none.
  VxArTrackable* AcquireSubsumedBy(const VxArTrackable* plane);
  // Clears `points` and fills it with the boundary: the engine's (x, z) vertices of the plane's own frame,
  // in reverse order as (x, 0, -z), so the boundary keeps its turning sense in the system's mirrored frame.
  void GetPlanePolygon(const VxArTrackable* plane, std::vector<platform::engine::Vector3>& points);
  bool IsPoseInExtents(const VxArTrackable* plane, const OrvaneARSDK::Pose& pose);
  bool IsPoseInPolygon(const VxArTrackable* plane, const OrvaneARSDK::Pose& pose);

 private:
  NDKSession& m_ndkSession;        // non-owning
  std::vector<float> m_tmpPoints;  // reused between calls, grown to the polygon's size
};

}  // namespace OrvaneARInternal
