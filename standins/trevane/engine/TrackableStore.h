// What the trackable kinds of the stand-in engine share between their files: the native trackable record,
// the one lock over all trackables, and the queries the kind-specific calls (KindsApi.cpp) need of the
// trackable core (TrackableApi.cpp). Lock order: the trackable lock before the anchor lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/scenario/PoseMath.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {
class StandinSession;
}

struct VxArTrackable {
  const standin::trevane::StandinSession* owner = nullptr;  // key of its world; none once the session went
  std::shared_ptr<const standin::trevane::TrevaneScenario> scenario;
  int32_t type = platform::native::kTrackableInvalid;
  int32_t index = 0;                  // into the scenario's list of its kind
  int64_t callerRefs = 0;             // references handed out and not yet given back
  bool engineHeld = true;             // the session still holds it
  VxArAnchorList* anchors = nullptr;  // anchors made on it (the list holds one reference each)
  int32_t databaseIndex = 0;          // augmented images: index in the configured database
};

namespace standin::trevane {

// The one lock over every trackable, world and trackable list (recursive).
std::recursive_mutex& TrackableMutex();
// The live trackable, else nullptr. Caller holds TrackableMutex().
VxArTrackable* LiveTrackable(const VxArTrackable* trackable);
// Brings the session's world up to its last produced frame. Caller holds TrackableMutex().
void RefreshWorld(const VxArSession* session);
// TRACKING 0, PAUSED 1 (listed while the camera is not tracking), STOPPED 2. Caller holds TrackableMutex().
int32_t TrackingStateOf(const VxArTrackable* trackable);
// The native pose record of a rigid transform.
platform::native::NDKPoseData ToRaw(const Rigid& r);

}  // namespace standin::trevane
