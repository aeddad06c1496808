/*
 * Fills the global component registry with 17 sample types, each under a string equal to its class
 * name. The registry ties a name used in data to a C++ type, so registration has to come before
 * such data is loaded. One name is tested first and stands for the whole set, which makes repeated
 * calls do nothing.
 */
#include "sdk/samples/SampleComponentTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "sdk/samples/ARDiscoveryLogoVisualizer.h"
#include "sdk/samples/ARFaceMeshManager.h"
#include "sdk/samples/AugmentedImageExampleController.h"
#include "sdk/samples/AugmentedImageVisualizer.h"
#include "sdk/samples/FaceARController.h"
#include "sdk/samples/FaceVisualizer.h"
#include "sdk/samples/HandARController.h"
#include "sdk/samples/HandVisualizer.h"
#include "sdk/samples/HealthARContorller.h"
#include "sdk/samples/HealthVisualizer.h"
#include "sdk/samples/PlaneLabelVisualizer.h"
#include "sdk/samples/PointcloudVisualizer.h"
#include "sdk/samples/SceneMeshARController.h"
#include "sdk/samples/SceneMeshVisualizer.h"
#include "sdk/samples/TDHandARController.h"
#include "sdk/samples/TrackedPlaneVisualizer.h"
#include "sdk/samples/WorldARController.h"

namespace Common {

void SampleComponentTypes::Register() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  // This is also the first type registered below, so finding it means an earlier call has been
  // here. If that name were registered elsewhere beforehand, the other 16 would be left out; new
  // sample types belong after this check.
  if (registry.HasType("TrackedPlaneVisualizer")) return;
  registry.Register<TrackedPlaneVisualizer>("TrackedPlaneVisualizer");
  registry.Register<PointcloudVisualizer>("PointcloudVisualizer");
  registry.Register<PlaneLabelVisualizer>("PlaneLabelVisualizer");
  registry.Register<ARDiscoveryLogoVisualizer>("ARDiscoveryLogoVisualizer");
  registry.Register<WorldARController>("WorldARController");
  registry.Register<SceneMeshARController>("SceneMeshARController");
  registry.Register<SceneMeshVisualizer>("SceneMeshVisualizer");
  registry.Register<ARFaceMeshManager>("ARFaceMeshManager");
  registry.Register<FaceVisualizer>("FaceVisualizer");
  registry.Register<HealthVisualizer>("HealthVisualizer");
  registry.Register<HandVisualizer>("HandVisualizer");
  registry.Register<HandARController>("HandARController");
  registry.Register<TDHandARController>("TDHandARController");
  registry.Register<FaceARController>("FaceARController");
  // The string repeats the class name letter for letter, and data must use this same spelling.
  registry.Register<HealthARContorller>("HealthARContorller");
  registry.Register<AugmentedImageVisualizer>("AugmentedImageVisualizer");
  registry.Register<AugmentedImageExampleController>("AugmentedImageExampleController");
}

}  // namespace Common
