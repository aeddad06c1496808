/*
 * Turns elapsed time into a distance along a route and places the object at that distance. Start
 * has to resolve the circuit reference before Update can find the route.
 */
#include "world/Follow.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"

void Follow::RegisterType() {
  platform::engine::WaypointCircuit::RegisterType();
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("Follow")) return;
  auto type = registry.Register<Follow>("Follow");
  type.Field("WKspeed", &Follow::WKspeed);
  ContentRef::Field(type, "circuit", &Follow::circuit);
}

void Follow::Start() {
  circuit.Resolve(*this);
}

void Follow::Update() {
  // At a WKspeed of 2, a frame of 0.5 seconds adds 1 metre. The distance grows even while no route
  // is found.
  dis += platform::engine::Engine::Current().clock().deltaTime() * WKspeed;
  auto* route = circuit.Get<platform::engine::WaypointCircuit>();
  if (!route) return;
  const auto point = route->GetRoutePoint(dis);
  transform().SetPosition(point.position);
  // A zero direction gives no heading, so the last rotation is kept.
  if (point.direction != platform::engine::Vector3::zero())
    transform().SetRotation(platform::engine::Quaternion::LookRotation(point.direction));
}
