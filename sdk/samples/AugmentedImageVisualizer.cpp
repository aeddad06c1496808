/*
 * Update reads the image's state and extents each frame and gives all four corners the same shown
 * flag, so they appear and vanish together. Start only logs its warning; Update runs whatever the
 * engine.
 */
#include "sdk/samples/AugmentedImageVisualizer.h"

#include "platform/engine/Transform.h"
#include "sdk/ARDebug.h"
#include "sdk/TrevanesSelector.h"

namespace Common {

using OrvaneARSDK::ARTrackable;
using platform::engine::SceneObject;
using platform::engine::Vector3;

namespace {

// Skips a corner that is not set. A hidden corner keeps its last position, as only a shown one is
// moved.
void Place(const platform::engine::Handle<SceneObject>& corner, const Vector3& local, bool shown) {
  SceneObject* object = corner.get();
  if (object == nullptr) return;
  if (shown) object->transform().SetLocalPosition(local);
  object->SetActive(shown);
}

}  // namespace

void AugmentedImageVisualizer::Start() {
  if (OrvaneARSDK::TrevanesSelector::Instance().GetCreatedEngine() !=
      OrvaneARSDK::TrevanesType::ORVANE_TREVANE)
    OrvaneARSDK::ARDebug::LogWarning("Wrong Trevane Type");
}

void AugmentedImageVisualizer::Update() {
  const bool tracked = Image && Image->GetTrackingState() == ARTrackable::TrackingState::TRACKING;
  // Testing tracked first keeps a null Image from being read. Extents of 0.4 by 0.2 put the lower
  // left corner at (-0.2, 0, -0.1).
  const float halfX = tracked ? Image->GetExtentX() * 0.5f : 0.0f;
  const float halfZ = tracked ? Image->GetExtentZ() * 0.5f : 0.0f;
  Place(FrameLowerLeft, Vector3(-halfX, 0, -halfZ), tracked);
  Place(FrameLowerRight, Vector3(halfX, 0, -halfZ), tracked);
  Place(FrameUpperLeft, Vector3(-halfX, 0, halfZ), tracked);
  Place(FrameUpperRight, Vector3(halfX, 0, halfZ), tracked);
}

}  // namespace Common
