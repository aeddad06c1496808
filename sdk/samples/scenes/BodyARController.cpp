/*
 * Spawns a skeleton view for each newly listed body and keeps a screen-change subscription for the
 * component's lifetime. Start subscribes, Update queries and spawns, and OnDestroy unsubscribes
 * using the id that the subscription returned.
 */
#include "sdk/samples/scenes/BodyARController.h"

#include "platform/engine/Transform.h"
#include "sdk/ARFrame.h"
#include "sdk/ARSession.h"
#include "sdk/SampleScreenChange.h"
#include "sdk/samples/scenes/BodySkeletonVisualizer.h"

namespace BodyARSample {

using OrvaneARSDK::ARFrame;
using platform::engine::Handle;
using platform::engine::SceneObject;

void BodyARController::Start() {
  SubscribeDisplayGeometry();
}

void BodyARController::Update() {
  SpawnSkeletonViews();
}

void BodyARController::OnDestroy() {
  if (deviceChangeId_ != 0) Common::SampleScreenChange::Unsubscribe(deviceChangeId_);
  deviceChangeId_ = 0;
}

void BodyARController::SubscribeDisplayGeometry() {
  // An id of 0 means not subscribed, so a repeated call can't add a second callback whose first id
  // would be lost.
  if (deviceChangeId_ != 0) return;
  deviceChangeId_ = Common::SampleScreenChange::Subscribe(
      [](int width, int height) { OrvaneARSDK::ARSession::SetDisplayGeometry(width, height); });
}

void BodyARController::SpawnSkeletonViews() {
  ARFrame::GetTrackables(&newBodys, OrvaneARSDK::ARTrackableQueryFilter::NEW);
  const SceneObject* original = bodySkeletonPrefab.get();
  // Without a template the list of new bodies has still been refreshed, but no view is made.
  if (original == nullptr) return;
  for (const auto& body : newBodys) {
    Handle<SceneObject> view = platform::engine::EngineObject::Instantiate(
        *original, platform::engine::Vector3::zero(), platform::engine::Quaternion::identity(), &transform());
    if (SceneObject* object = view.get()) {
      if (auto* skeleton = object->GetComponentInChildren<Common::BodySkeletonVisualizer>(true))
        skeleton->Initialize(body);
    }
  }
}

}  // namespace BodyARSample
