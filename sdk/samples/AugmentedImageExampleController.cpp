/*
 * Update works in two passes. The first goes through the images updated this frame and adds or
 * removes entries of m_Visualizers, keyed by database index; the second goes through the whole
 * map, so images without an update this frame still count when the overlay is switched. While the
 * camera is not tracking both passes are skipped, and the map and the overlay stay as they were.
 */
#include "sdk/samples/AugmentedImageExampleController.h"

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Transform.h"
#include "sdk/ARFrame.h"
#include "sdk/samples/AugmentedImageVisualizer.h"

namespace Common {

using OrvaneARSDK::ARTrackable;
using platform::engine::Engine;
using platform::engine::Handle;
using platform::engine::SceneObject;

void AugmentedImageExampleController::Update() {
  if (Engine::Current().input().GetKey(platform::engine::KeyCode::Escape))
    Engine::Current().lifecycle().RequestQuit();
  if (OrvaneARSDK::ARFrame::GetTrackingState() != ARTrackable::TrackingState::TRACKING) return;

  OrvaneARSDK::ARFrame::GetTrackables(&m_TempAugmentedImages, OrvaneARSDK::ARTrackableQueryFilter::UPDATED);
  for (const auto& image : m_TempAugmentedImages) {
    const int32_t index = image->GetDataBaseIndex();
    auto found = m_Visualizers.find(index);
    // An entry whose handle tests false counts as unknown, so a tracked image gets a new view that
    // overwrites the entry.
    const bool known = found != m_Visualizers.end() && found->second;
    const ARTrackable::TrackingState state = image->GetTrackingState();
    // A paused image matches neither branch and keeps its entry.
    if (state == ARTrackable::TrackingState::TRACKING && !known) {
      const SceneObject* original = AugmentedImageVisualizerPrefab.get();
      if (original == nullptr) continue;
      const OrvaneARSDK::Pose pose = image->GetCenterPose();
      Handle<SceneObject> copy =
          platform::engine::EngineObject::Instantiate(*original, pose.position, pose.rotation);
      if (SceneObject* object = copy.get()) {
        if (auto* visualizer = object->GetComponentInChildren<AugmentedImageVisualizer>(true)) {
          visualizer->Image = image;
          m_Visualizers[index] = Handle<AugmentedImageVisualizer>(visualizer);
        }
      }
    } else if (state == ARTrackable::TrackingState::STOPPED && known) {
      // Here known guarantees that found is a real entry; the object is destroyed first because
      // erase invalidates found.
      Destroy(&found->second->gameObject());
      m_Visualizers.erase(found);
    }
  }

  bool anyTracked = false;
  for (const auto& [index, visualizer] : m_Visualizers) {
    if (visualizer && visualizer->Image &&
        visualizer->Image->GetTrackingState() == ARTrackable::TrackingState::TRACKING)
      anyTracked = true;
  }
  if (SceneObject* overlay = FitToScanOverlay.get()) overlay->SetActive(!anyTracked);
}

}  // namespace Common
