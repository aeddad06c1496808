// ARPlaneAdapter implementation: the native plane calls.
#include "sdk/ARPlaneAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/NDKSession.h"
#include "sdk/NativePoseRead.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

int32_t ARPlaneAdapter::GetType(const VxArTrackable* plane) {
  int32_t type = 0;
  TrevaneBindings::Get().VxArPlane_getType(m_ndkSession.SessionHandle(), plane, &type);
  return type;
}

int32_t ARPlaneAdapter::GetLabel(const VxArTrackable* plane) {
  int32_t label = 0;
  TrevaneBindings::Get().VxArPlane_getLabel(m_ndkSession.SessionHandle(), plane, &label);
  return label;
}

OrvaneARSDK::Pose ARPlaneAdapter::GetCenterPose(const VxArTrackable* plane) {
  // ReadNativePose supplies the native pose object and turns what the lambda wrote into the
  // returned Pose. The lambda captures by reference, so it is only good for the length of this
  // call.
  return ReadNativePose(m_ndkSession, [&](VxArPose* pose) {
    TrevaneBindings::Get().VxArPlane_getCenterPose(m_ndkSession.SessionHandle(), plane, pose);
  });
}

float ARPlaneAdapter::GetExtentX(const VxArTrackable* plane) {
  float x = 0;
  TrevaneBindings::Get().VxArPlane_getExtentX(m_ndkSession.SessionHandle(), plane, &x);
  return x;
}

float ARPlaneAdapter::GetExtentZ(const VxArTrackable* plane) {
  float z = 0;
  TrevaneBindings::Get().VxArPlane_getExtentZ(m_ndkSession.SessionHandle(), plane, &z);
  return z;
}

VxArTrackable* ARPlaneAdapter::AcquireSubsumedBy(const VxArTrackable* plane) {
  // Stays null when the engine writes no handle, which is how the caller sees that no plane has
  // absorbed this one.
  VxArTrackable* by = nullptr;
  TrevaneBindings::Get().VxArPlane_acquireSubsumedBy(m_ndkSession.SessionHandle(), plane, &by);
  return by;
}

void ARPlaneAdapter::GetPlanePolygon(const VxArTrackable* plane,
                                     std::vector<platform::engine::Vector3>& points) {
  // Clearing comes before the size check, so a list reused from an earlier call is empty, not
  // stale, when the engine reports no polygon.
  points.clear();
  const auto& api = TrevaneBindings::Get();
  int32_t n = 0;
  api.VxArPlane_getPolygonSize(m_ndkSession.SessionHandle(), plane, &n);
  // n counts floats, two for each vertex. Leaving here also keeps a negative size away from the
  // size_t casts, where it would become a huge length.
  if (n < 1) return;
  // The call has no length argument: the buffer must hold every float the engine reports.
  m_tmpPoints.assign(static_cast<size_t>(n), 0.0f);
  api.VxArPlane_getPolygon(m_ndkSession.SessionHandle(), plane, m_tmpPoints.data());
  points.reserve(static_cast<size_t>(n / 2));
  // Starts at the x of the last whole pair and walks back. With n = 8 it visits 6, 4, 2, 0; with n
  // = 7 it starts at 4 and the odd last float is unused; with n = 1 it starts at -2 and adds
  // nothing. Floats 1, 2, 3, 4 become (3, 0, -4), (1, 0, -2).
  for (int32_t i = (n / 2) * 2 - 2; i >= 0; i -= 2)
    points.emplace_back(m_tmpPoints[static_cast<size_t>(i)], 0.0f, -m_tmpPoints[static_cast<size_t>(i) + 1]);
}

bool ARPlaneAdapter::IsPoseInExtents(const VxArTrackable* plane, const OrvaneARSDK::Pose& pose) {
  return WithNativePose(m_ndkSession, pose, [&](VxArPose* native) {
    // The engine answers through an int, where any nonzero value means inside. Starting from 0
    // makes an answer that is never written count as outside.
    int32_t inside = 0;
    TrevaneBindings::Get().VxArPlane_isPoseInExtents(m_ndkSession.SessionHandle(), plane, native, &inside);
    return inside != 0;
  });
}

bool ARPlaneAdapter::IsPoseInPolygon(const VxArTrackable* plane, const OrvaneARSDK::Pose& pose) {
  return WithNativePose(m_ndkSession, pose, [&](VxArPose* native) {
    int32_t inside = 0;
    TrevaneBindings::Get().VxArPlane_isPoseInPolygon(m_ndkSession.SessionHandle(), plane, native, &inside);
    return inside != 0;
  });
}

}  // namespace OrvaneARInternal
