// TrackableViewSpawner: what the face, health and hand sample controllers share: every trackable of kind T
// that the frame lists as new gets a copy of the view template at the origin (identity rotation) under the
// controller, whose view component V is initialised with it. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/EngineObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "sdk/ARFrame.h"

namespace Common {

class TrackableViewSpawner {
 public:
  template <class T, class V>
  static void SpawnForNew(std::vector<std::shared_ptr<T>>& newTrackables,
                          const platform::engine::Handle<platform::engine::SceneObject>& viewTemplate,
                          platform::engine::Transform& parent) {
    OrvaneARSDK::ARFrame::GetTrackables(&newTrackables, OrvaneARSDK::ARTrackableQueryFilter::NEW);
    const platform::engine::SceneObject* original = viewTemplate.get();
    if (original == nullptr) return;
    for (const auto& trackable : newTrackables) {
      platform::engine::Handle<platform::engine::SceneObject> copy =
          platform::engine::EngineObject::Instantiate(*original, platform::engine::Vector3::zero(),
                                                      platform::engine::Quaternion::identity(), &parent);
      if (platform::engine::SceneObject* object = copy.get()) {
        if (V* view = object->GetComponentInChildren<V>(true)) view->Initialize(trackable);
      }
    }
  }
};

}  // namespace Common
