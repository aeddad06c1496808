// ARPlane: a flat surface the engine found (native type Plane): its kind, semantic label, centre pose,
// extents, boundary polygon, containment tests and the plane that subsumed it. Holds its native trackable
// reference through ARTrackable; neutral answers once the session is gone. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "sdk/ARTrackable.h"
#include "sdk/Pose.h"

namespace OrvaneARSDK {

class ARPlane : public ARTrackable {
 public:
  using ARTrackable::ARTrackable;

  enum class ARPlaneType : int32_t {
    HORIZONTAL_UPWARD_FACING = 0,
    HORIZONTAL_DOWNWARD_FACING = 1,
    VERTICAL_FACING = 2,
    UNKNOWN_FACING = 3,
  };
  enum class ARPlaneSemanticLabel : int32_t {
    PLANE_OTHER = 0,
    PLANE_WALL = 1,
    PLANE_FLOOR = 2,
    PLANE_SEAT = 3,
    PLANE_TABLE = 4,
    PLANE_CEILING = 5,
  };
  // The same values under the other name the API offers.
  struct PlaneType {
    using Type = ARPlaneType;
  };

  ARPlaneType GetARPlaneType() const;
  ARPlaneType GetPlaneType() const { return GetARPlaneType(); }
  ARPlaneSemanticLabel GetARPlaneLabel() const;
  // Engine pose of the plane's centre (left-handed, metres): y the normal, x and z in the plane.
  Pose GetCenterPose() const;
  Pose GetCenterPoseInVessa() const { return GetCenterPose(); }
  float GetExtentX() const;  // metres
  float GetExtentZ() const;  // metres
  // The plane that merged this one, when the session's cache holds it as a plane; else none.
  std::shared_ptr<ARPlane> GetSubsumedBy() const;
  // Clears `points` and fills it with the boundary in the plane's frame as (x, 0, z), or (x, z); a null list
  // raises std::invalid_argument.
  void GetPlanePolygon(std::vector<platform::engine::Vector3>* points) const;
  void GetPlanePolygon(std::vector<platform::engine::Vector2>* points) const;
  bool IsPoseInExtents(const Pose& pose) const;
  bool IsPoseInPolygon(const Pose& pose) const;
};

}  // namespace OrvaneARSDK
