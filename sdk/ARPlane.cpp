// ARPlane implementation: the plane queries through ARPlaneAdapter.
#include "sdk/ARPlane.h"

#include <stdexcept>

#include "sdk/ARPlaneAdapter.h"
#include "sdk/ARTrackableManager.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

namespace {
// `query(adapter)` on a live session, else `fallback`.
template <class R, class F>
R WithPlane(const std::weak_ptr<OrvaneARInternal::NDKSession>& weak, VxArTrackable* handle, R fallback,
            F&& query) {
  // The locked pointer keeps the session alive until the query returns. The adapter is a local
  // built for this one call, so a query must not keep a reference to it.
  auto session = weak.lock();
  if (!session || handle == nullptr) return fallback;
  OrvaneARInternal::ARPlaneAdapter adapter(*session);
  return query(adapter, *session);
}
}  // namespace

ARPlane::ARPlaneType ARPlane::GetARPlaneType() const {
  // Upward facing is also the answer without a session or handle, so this value alone does not
  // prove that the plane is still live.
  return WithPlane(m_ndkSession, m_trackableHandle, ARPlaneType::HORIZONTAL_UPWARD_FACING,
                   [&](auto& a, auto&) { return static_cast<ARPlaneType>(a.GetType(m_trackableHandle)); });
}

ARPlane::ARPlaneSemanticLabel ARPlane::GetARPlaneLabel() const {
  return WithPlane(m_ndkSession, m_trackableHandle, ARPlaneSemanticLabel::PLANE_OTHER, [&](auto& a, auto&) {
    return static_cast<ARPlaneSemanticLabel>(a.GetLabel(m_trackableHandle));
  });
}

Pose ARPlane::GetCenterPose() const {
  return WithPlane(m_ndkSession, m_trackableHandle, Pose::identity(),
                   [&](auto& a, auto&) { return a.GetCenterPose(m_trackableHandle); });
}

float ARPlane::GetExtentX() const {
  // The fallback fixes the return type R, so it has to be written as a float: a plain 0 would make
  // R an int and cut an extent of 1.75 to 1.
  return WithPlane(m_ndkSession, m_trackableHandle, 0.0f,
                   [&](auto& a, auto&) { return a.GetExtentX(m_trackableHandle); });
}

float ARPlane::GetExtentZ() const {
  return WithPlane(m_ndkSession, m_trackableHandle, 0.0f,
                   [&](auto& a, auto&) { return a.GetExtentZ(m_trackableHandle); });
}

std::shared_ptr<ARPlane> ARPlane::GetSubsumedBy() const {
  // The empty pointer is spelled out because R is deduced from it; a bare nullptr would give the
  // wrong type.
  return WithPlane(
      m_ndkSession, m_trackableHandle, std::shared_ptr<ARPlane>(),
      [&](auto& a, OrvaneARInternal::NDKSession& session) {
        VxArTrackable* by = a.AcquireSubsumedBy(m_trackableHandle);
        // The cast gives an empty pointer both when the factory returns none and when the wrapper
        // is not a plane.
        return std::dynamic_pointer_cast<ARPlane>(session.TrackableManager().ARTrackableFactory(by, false));
      });
}

void ARPlane::GetPlanePolygon(std::vector<platform::engine::Vector3>* points) const {
  if (points == nullptr) throw std::invalid_argument("points");
  // Cleared before the session is looked at, so a plane whose session is gone leaves an empty list
  // and not old points.
  points->clear();
  // WithPlane has to return a value, so the 0 here and in the lambda is a dummy that is ignored.
  WithPlane(m_ndkSession, m_trackableHandle, 0, [&](auto& a, auto&) {
    a.GetPlanePolygon(m_trackableHandle, *points);
    return 0;
  });
}

void ARPlane::GetPlanePolygon(std::vector<platform::engine::Vector2>* points) const {
  // Needed here as well, because the call below passes the address of a local and would never
  // notice a null list.
  if (points == nullptr) throw std::invalid_argument("points");
  std::vector<platform::engine::Vector3> boundary;
  // The argument type selects the Vector3 overload, which does the native read. Each point then
  // loses its y: (0.5, 0, -1.2) becomes (0.5, -1.2).
  GetPlanePolygon(&boundary);
  points->clear();
  points->reserve(boundary.size());
  for (const auto& p : boundary)
    points->emplace_back(p.x, p.z);
}

bool ARPlane::IsPoseInExtents(const Pose& pose) const {
  // Without a session or handle the pose counts as outside.
  return WithPlane(m_ndkSession, m_trackableHandle, false,
                   [&](auto& a, auto&) { return a.IsPoseInExtents(m_trackableHandle, pose); });
}

bool ARPlane::IsPoseInPolygon(const Pose& pose) const {
  return WithPlane(m_ndkSession, m_trackableHandle, false,
                   [&](auto& a, auto&) { return a.IsPoseInPolygon(m_trackableHandle, pose); });
}

}  // namespace OrvaneARSDK
