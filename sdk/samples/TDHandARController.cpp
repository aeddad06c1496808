/*
 * Gives each newly reported hand its own HandVisualizer copy, using the shared spawner on every
 * update.
 */
#include "sdk/samples/TDHandARController.h"

#include "sdk/samples/HandVisualizer.h"
#include "sdk/samples/TrackableViewSpawner.h"

namespace Common {

void TDHandARController::Update() {
  TrackableViewSpawner::SpawnForNew<OrvaneARSDK::ARHand, HandVisualizer>(newHands, handPrefabs, transform());
}

}  // namespace Common
