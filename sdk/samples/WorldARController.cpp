/*
 * Fetches the frame's new planes, gives each its views, then turns a touch into a placed logo.
 * SpawnView copies a template and binds the plane to the view component found in the copy. The
 * touch goes through a hit test and LogoPlacement's choice of hit to Place. Planes are handled
 * first, so the early returns cut short only the touch part.
 */
#include "sdk/samples/WorldARController.h"

#include "platform/engine/Transform.h"
#include "sdk/ARDebug.h"
#include "sdk/ARFrame.h"
#include "sdk/samples/LogoPlacement.h"
#include "sdk/samples/PlaneLabelVisualizer.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"

namespace Common {

using OrvaneARSDK::ARFrame;
using OrvaneARSDK::ARTrackableQueryFilter;
using platform::engine::Handle;
using platform::engine::SceneObject;

namespace {

template <class View>
void SpawnView(const Handle<SceneObject>& templ, const std::shared_ptr<OrvaneARSDK::ARPlane>& plane) {
  const SceneObject* original = templ.get();
  // A null template skips just this kind of view; the plane's other view is still spawned.
  if (original == nullptr) return;
  Handle<SceneObject> copy = platform::engine::EngineObject::Instantiate(
      *original, platform::engine::Vector3::zero(), platform::engine::Quaternion::identity());
  if (SceneObject* object = copy.get()) {
    if (auto* view = object->GetComponentInChildren<View>(true)) view->Initialize(plane);
  }
}

}  // namespace

void WorldARController::Update() {
  OrvaneARSDK::ARDebug::LogError("worldARController Update TEST");
  ARFrame::GetTrackables(&newPlanes, ARTrackableQueryFilter::NEW);
  for (const auto& plane : newPlanes) {
    SpawnView<TrackedPlaneVisualizer>(planePrefabs, plane);
    SpawnView<PlaneLabelVisualizer>(planeLabelPrefabs, plane);
  }

  const platform::engine::Touch* touch = LogoPlacement::BeganTouchWhileTracking();
  if (touch == nullptr) return;
  const auto hits = ARFrame::HitTest(*touch);
  const LogoPlacement::Choice choice = LogoPlacement::Pick(hits, true);
  if (choice.hit == nullptr) return;
  // Any kind other than Plane takes the point template.
  LogoPlacement::Place(*choice.hit,
                       choice.kind == LogoPlacement::HitKind::Plane ? arPlaneLogoPrefabs : arPointLogoPrefabs,
                       addedAnchors);
}

}  // namespace Common
