/*
 * Each frame first gives new bodies and new planes their views and only then looks at the touch,
 * so the early returns of the tap part cost no view. Touch filtering, hit choice and anchor
 * placement are left to LogoPlacement, which works on this object's anchor list.
 */
#include "sdk/samples/scenes/WorldBodyARController.h"

#include "sdk/ARFrame.h"
#include "sdk/samples/LogoPlacement.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"

namespace BodyARSample {

using OrvaneARSDK::ARFrame;
using platform::engine::Handle;
using platform::engine::SceneObject;

void WorldBodyARController::Update() {
  SpawnSkeletonViews();
  ARFrame::GetTrackables(&newPlanes, OrvaneARSDK::ARTrackableQueryFilter::NEW);
  if (const SceneObject* original = planePrefabs.get()) {
    for (const auto& plane : newPlanes) {
      // The copy starts at the origin without rotation; the visualizer gets its plane through
      // Initialize. A prefab without a visualizer still leaves a copy in the scene.
      Handle<SceneObject> view = platform::engine::EngineObject::Instantiate(
          *original, platform::engine::Vector3::zero(), platform::engine::Quaternion::identity());
      if (SceneObject* object = view.get()) {
        if (auto* visualizer = object->GetComponentInChildren<Common::TrackedPlaneVisualizer>(true))
          visualizer->Initialize(plane);
      }
    }
  }

  const platform::engine::Touch* touch = Common::LogoPlacement::BeganTouchWhileTracking();
  if (touch == nullptr) return;
  const auto hits = ARFrame::HitTest(*touch);
  const Common::LogoPlacement::Choice choice = Common::LogoPlacement::Pick(hits, false);
  if (choice.hit == nullptr) return;
  Common::LogoPlacement::Place(*choice.hit, arDiscoveryLogoPlanePrefabs, addedAnchors);
}

}  // namespace BodyARSample
