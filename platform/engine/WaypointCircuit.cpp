/*
 * Turns a distance along a closed loop of waypoints into a position and a travel direction.
 * Waypoints picks the source, Length sums the segments, and GetRoutePoint wraps the distance into
 * that length and walks the segments until it is used up. Nothing is cached, so each query
 * rebuilds the list.
 */
#include "platform/engine/WaypointCircuit.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Transform.h"

namespace platform::engine {

void WaypointCircuit::RegisterType() {
  auto& registry = ComponentRegistry::Global();
  if (registry.HasType("WaypointCircuit")) return;
  registry.Register<WaypointCircuit>("WaypointCircuit")
      .Field("points", std::function<void(WaypointCircuit&, const ComponentRegistry::Json&)>(
                           [](WaypointCircuit& c, const ComponentRegistry::Json& v) {
                             // Filled separately so that an entry that throws while being read
                             // leaves the component's points as they were.
                             std::vector<Vector3> points;
                             for (const auto& p : v)
                               points.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(),
                                                   p.at(2).get<float>());
                             c.points = std::move(points);
                           }));
}

std::vector<Vector3> WaypointCircuit::Waypoints() const {
  if (!points.empty()) return points;
  std::vector<Vector3> out;
  for (const Transform* child : transform().children())
    out.push_back(child->position());
  return out;
}

float WaypointCircuit::Length() const {
  const std::vector<Vector3> w = Waypoints();
  if (w.size() < 2) return 0.0f;
  float length = 0.0f;
  // The modulo adds the closing segment: two waypoints 10 m apart make a 20 m route, out and back.
  for (std::size_t i = 0; i < w.size(); ++i)
    length += Vector3::Distance(w[i], w[(i + 1) % w.size()]);
  return length;
}

WaypointCircuit::RoutePoint WaypointCircuit::GetRoutePoint(float distance) const {
  const std::vector<Vector3> w = Waypoints();
  if (w.empty()) return {transform().position(), Vector3::zero()};
  if (w.size() == 1) return {w[0], Vector3::zero()};
  const float length = Length();
  if (!(length > 0.0f) || !std::isfinite(distance)) return {w[0], Vector3::zero()};
  // fmod keeps the sign of the distance, so on a 20 m route -3 stays -3 and becomes 17 after the
  // correction.
  float along = std::fmod(distance, length);
  if (along < 0.0f) along += length;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const Vector3& a = w[i];
    const Vector3& b = w[(i + 1) % w.size()];
    const float segment = Vector3::Distance(a, b);
    // Coinciding waypoints give no direction and would divide by zero below.
    if (segment <= 0.0f) continue;
    // A distance exactly on a corner belongs to the arriving segment. The last segment takes
    // whatever remains, since rounding in the subtractions can leave slightly more than its
    // length; t is capped for that.
    if (along <= segment || i + 1 == w.size()) {
      const float t = std::min(along / segment, 1.0f);
      return {Vector3::LerpUnclamped(a, b, t), (b - a).normalized()};
    }
    along -= segment;
  }
  return {w[0], Vector3::zero()};
}

}  // namespace platform::engine
