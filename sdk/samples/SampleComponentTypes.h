// SampleComponentTypes: registers the SDK's sample views and controllers that stand on the platform alone
// (TrackedPlaneVisualizer, PointcloudVisualizer, PlaneLabelVisualizer, ARDiscoveryLogoVisualizer,
// WorldARController, SceneMeshARController, the scene-mesh, face, health, hand and augmented-image views and
// controllers) in the component registry under their class names, so templates and scenes written as data can
// use them. Safe to call more than once. Main thread.
#pragma once

namespace Common {

class SampleComponentTypes {
 public:
  static void Register();
};

}  // namespace Common
