/*
 * Each frame hands the face list, the view template and this object's transform to the shared
 * spawner.
 */
#include "sdk/samples/FaceARController.h"

#include "sdk/samples/FaceVisualizer.h"
#include "sdk/samples/TrackableViewSpawner.h"

namespace Common {

void FaceARController::Update() {
  TrackableViewSpawner::SpawnForNew<OrvaneARSDK::ARFace, FaceVisualizer>(m_newFaces, facePrefabs,
                                                                         transform());
}

}  // namespace Common
