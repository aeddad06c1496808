/*
 * Repositions and turns one object according to where its viewer stands. Start picks the viewer,
 * and Update then runs a step each time its countdown ends: Place first, then Face when vdirecion
 * is set. Both write the same transform, so their order decides the result. Without a viewer
 * nothing moves and the countdown stands still.
 */
#include "world/DigitalViewerControl.h"

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/render/JsonValues.h"
#include "platform/render/SpriteRenderer.h"
#include "world/ResourceManager.h"

using platform::engine::Handle;
using platform::engine::Quaternion;
using platform::engine::SceneObject;
using platform::engine::Vector3;

namespace {

// Turns `t` so that its forward axis points along `direction` with the height removed; a direction
// without a horizontal part leaves the rotation as it is.
void TurnHorizontally(platform::engine::Transform& t, Vector3 direction) {
  direction.y = 0;
  // A viewer straight above or below leaves (0, 0, 0) once the height is removed, and no heading
  // can be built from that.
  if (direction.normalized() == Vector3::zero()) return;
  t.SetRotation(Quaternion::LookRotation(direction, Vector3::up()));
}

}  // namespace

void DigitalViewerControl::RegisterType() {
  using Json = nlohmann::ordered_json;
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("DigitalViewerControl")) return;
  registry.Register<DigitalViewerControl>("DigitalViewerControl")
      .Field("m_Locations",
             [](DigitalViewerControl& c, const Json& v) {
               // Collected in a local list first: `at` throws on a missing key, and m_Locations
               // then keeps its old content.
               std::vector<LocationData> locations;
               for (const Json& entry : v)
                 locations.push_back({platform::render::JsonVector3(entry.at("position")),
                                      platform::render::JsonVector3(entry.at("rotation"))});
               c.m_Locations = std::move(locations);
             })
      .Field("m_UpPosition", [](DigitalViewerControl& c,
                                const Json& v) { c.m_UpPosition = platform::render::JsonVector3(v); })
      .Field("vdirecion", &DigitalViewerControl::vdirecion)
      .Field("TwoSideSprite", &DigitalViewerControl::TwoSideSprite)
      .Field("debug", &DigitalViewerControl::debug);
}

void DigitalViewerControl::Start() {
  if (debug) {
    Handle<SceneObject> camera = SceneObject::Find("Main Camera");
    if (camera) {
      camera->transform().SetPositionAndRotation(transform().position(), transform().rotation());
      m_Viewer = camera;
    }
    return;
  }
  // Content may carry its own viewer reference; the virtual-world camera replaces it once it exists.
  if (ResourceManager::m_VireCamera) m_Viewer = ResourceManager::m_VireCamera;
}

void DigitalViewerControl::Update() {
  SceneObject* viewer = m_Viewer.get();
  if (!viewer) return;
  // The timer starts at 0, so the first Update with a viewer acts at once. It is later set back to
  // the full interval, so any overshoot is dropped.
  timer -= platform::engine::Engine::Current().clock().deltaTime();
  if (timer > 0) return;
  const Vector3 at = viewer->transform().position();
  Place(at);
  // Runs after Place because it measures from the position Place has just set. Unless
  // TwoSideSprite is on, its turn towards the viewer replaces the rotation from Place; with a
  // two-sided sprite that rotation stays.
  if (vdirecion) Face(at);
  timer = kStepInterval;
}

void DigitalViewerControl::Place(const Vector3& viewer) {
  if (m_Locations.empty()) return;
  std::size_t nearest = 0;
  float best = Vector3::Distance(viewer, m_Locations[0].position);
  for (std::size_t i = 1; i < m_Locations.size(); ++i) {
    const float d = Vector3::Distance(viewer, m_Locations[i].position);
    if (d < best) {  // strictly nearer: on a tie the earlier entry stays
      best = d;
      nearest = i;
    }
  }
  // With placements 80 and 70 units away and an up position set, 70 is over 60, so the object only
  // turns. With m_UpPosition at zero it would jump to the second placement however far that is. A
  // distance of exactly 60 still counts as near.
  if (best <= kPlacementRange || m_UpPosition == Vector3::zero()) {
    transform().SetPosition(m_Locations[nearest].position);
    transform().SetEulerAngles(m_Locations[nearest].rotation);
    return;
  }
  TurnHorizontally(transform(), viewer - m_UpPosition);
}

void DigitalViewerControl::Face(const Vector3& viewer) {
  if (TwoSideSprite) {
    platform::engine::Transform* first = transform().GetChild(0);
    auto* sprite = first ? first->gameObject().GetComponent<platform::render::SpriteRenderer>() : nullptr;
    if (!sprite) return;
    const Vector3 toViewer = (viewer - transform().position()).normalized();
    // A dot product of 0 or more means the viewer is on the side the forward axis points to, or
    // exactly edge-on; the sprite is mirrored there and unmirrored behind.
    sprite->flipX = Vector3::Dot(toViewer, transform().forward()) >= 0;
    return;
  }
  TurnHorizontally(transform(), viewer - transform().position());
}
