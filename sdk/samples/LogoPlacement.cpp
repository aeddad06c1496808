/*
 * Carries a tap through to an anchored logo in three separate steps: BeganTouchWhileTracking
 * filters the input, Pick chooses among the caller's hit results, and Place makes the anchor and
 * the copy. The class holds no state; the caller owns the hits and the anchor list, and a Choice
 * points into those hits, so they must outlive it.
 */
#include "sdk/samples/LogoPlacement.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Transform.h"
#include "sdk/ARFrame.h"
#include "sdk/ARPlane.h"
#include "sdk/ARPoint.h"
#include "sdk/samples/ARDiscoveryLogoVisualizer.h"

namespace Common {

using OrvaneARSDK::ARAnchor;
using OrvaneARSDK::ARHitResult;
using platform::engine::Handle;
using platform::engine::SceneObject;

LogoPlacement::Choice LogoPlacement::Pick(const std::vector<std::unique_ptr<ARHitResult>>& hits,
                                          bool allowPoints) {
  Choice point;
  for (const auto& hit : hits) {
    if (!hit) continue;
    const std::shared_ptr<OrvaneARSDK::ARTrackable> trackable = hit->GetTrackable();
    // A plane hit outside the polygon is dropped and is not tried as a point. A null trackable
    // fails both casts and is ignored as well.
    if (auto* plane = dynamic_cast<OrvaneARSDK::ARPlane*>(trackable.get())) {
      if (plane->IsPoseInPolygon(hit->HitPose())) return {hit.get(), HitKind::Plane};
    } else if (allowPoints && dynamic_cast<OrvaneARSDK::ARPoint*>(trackable.get()) != nullptr) {
      // No return here: a later plane hit may still win, and a later point replaces this one.
      point = {hit.get(), HitKind::Point};
    }
  }
  return point;
}

const platform::engine::Touch* LogoPlacement::BeganTouchWhileTracking() {
  if (OrvaneARSDK::ARFrame::GetTrackingState() != OrvaneARSDK::ARTrackable::TrackingState::TRACKING)
    return nullptr;
  const auto& input = platform::engine::Engine::Current().input();
  if (input.touchCount() < 1) return nullptr;
  const platform::engine::Touch& touch = input.GetTouch(0);
  return touch.phase == platform::engine::TouchPhase::Began ? &touch : nullptr;
}

Handle<SceneObject> LogoPlacement::Place(ARHitResult& hit, const Handle<SceneObject>& logoTemplate,
                                         std::vector<std::shared_ptr<ARAnchor>>& anchors) {
  // The anchor comes first: a refused one (its error goes up to the caller) must not cost the user the
  // oldest logo.
  std::shared_ptr<ARAnchor> anchor = hit.CreateAnchor();
  if (!anchor) return {};
  // With 17 held, the front one is detached and erased, leaving 16, and the new one makes 17
  // again. Appending at the back keeps the oldest in front.
  if (anchors.size() >= kMaxAnchors) {
    anchors.front()->Detach();
    anchors.erase(anchors.begin());
  }
  anchors.push_back(anchor);
  const SceneObject* original = logoTemplate.get();
  if (original == nullptr) return {};
  const OrvaneARSDK::Pose pose = anchor->GetPose();
  Handle<SceneObject> logo =
      platform::engine::EngineObject::Instantiate(*original, pose.position, pose.rotation);
  if (SceneObject* object = logo.get()) {
    if (auto* view = object->GetComponentInChildren<ARDiscoveryLogoVisualizer>(true))
      view->Initialize(anchor);
  }
  return logo;
}

}  // namespace Common
