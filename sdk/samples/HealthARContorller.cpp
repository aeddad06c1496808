/*
 * Gives each newly reported face a copy of the health view, parented to this controller, with
 * m_newFaces receiving the query's result.
 */
#include "sdk/samples/HealthARContorller.h"

#include "sdk/samples/HealthVisualizer.h"
#include "sdk/samples/TrackableViewSpawner.h"

namespace Common {

void HealthARContorller::Update() {
  TrackableViewSpawner::SpawnForNew<OrvaneARSDK::ARFace, HealthVisualizer>(m_newFaces, healthPrefabs,
                                                                           transform());
}

}  // namespace Common
