// WaypointCircuit: a looped route through waypoints, answering the position and the direction of travel at
// a distance along it (metres, world). The waypoints are the component's `points` when given, otherwise the
// world positions of its object's children in order (read at each query, so the route follows them). The
// route closes from the last waypoint back to the first; distances wrap around its length (negative ones
// too). Main thread.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {

class WaypointCircuit : public Component {
 public:
  struct RoutePoint {
    Vector3 position;
    Vector3 direction;  // unit, along the segment travelled (zero for a route without length)
  };

  // Registers the component type "WaypointCircuit" with its field "points" ([[x, y, z], ...]) (idempotent).
  static void RegisterType();

  // World waypoints; empty: the children's positions.
  std::vector<Vector3> points;

  // The waypoints the route uses now.
  std::vector<Vector3> Waypoints() const;
  // Length of the closed route (metres).
  float Length() const;
  RoutePoint GetRoutePoint(float distance) const;
  Vector3 GetRoutePosition(float distance) const { return GetRoutePoint(distance).position; }
  Vector3 GetRouteDirection(float distance) const { return GetRoutePoint(distance).direction; }
};

}  // namespace platform::engine
