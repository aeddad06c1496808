/*
 * Gives each newly reported hand a HandVisualizer copy, parented to this controller's transform.
 */
#include "sdk/samples/HandARController.h"

#include "sdk/samples/HandVisualizer.h"
#include "sdk/samples/TrackableViewSpawner.h"

namespace Common {

void HandARController::Update() {
  TrackableViewSpawner::SpawnForNew<OrvaneARSDK::ARHand, HandVisualizer>(newHands, handPrefabs, transform());
}

}  // namespace Common
