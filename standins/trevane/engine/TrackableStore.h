// What the trackable kinds of the stand-in engine share between their files: the native trackable record,
// the one lock over all trackables, and the queries the kind-specific calls (KindsApi.cpp) need of the
// trackable core (TrackableApi.cpp). Lock order: the trackable lock before the anchor lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/scenario/PoseMath.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {
class StandinSession;
}

// A trackable lives, with the engine's own hold, until its session is destroyed.
struct VxArTrackable {
  const standin::trevane::StandinSession* owner = nullptr;  // key of its world
  std::shared_ptr<const standin::trevane::TrevaneScenario> scenario;
  int32_t type = platform::native::kTrackableInvalid;
  int32_t index = 0;          // into the scenario's list of its kind
  int64_t callerRefs = 0;     // references handed to callers and not yet given back
  int64_t heldRefs = 0;       // references held by trackable lists and hit results
  int32_t databaseIndex = 0;  // augmented images: index in the configured database
  bool recognisable = false;  // an object recognised from the scene's recognisables (index into them)
};

namespace standin::trevane {

// The one lock over every trackable, world and trackable list (recursive).
std::recursive_mutex& TrackableMutex();
// A caller's trackable argument: live and of the live session `session`, else nullptr (a caller fault).
// Caller holds TrackableMutex().
VxArTrackable* TrackableArg(const VxArSession* session, const VxArTrackable* trackable,
                            const std::source_location& where = std::source_location::current());
// Brings the session's world up to its last produced frame. Caller holds TrackableMutex().
void RefreshWorld(const VxArSession* session);
// Ends the face geometries and blend shapes of a session that is being destroyed (KindsApi.cpp).
void ForgetSessionFaceData(const VxArSession* session);
// TRACKING 0, PAUSED 1 (listed while the camera is not tracking), STOPPED 2. Caller holds TrackableMutex().
int32_t TrackingStateOf(const VxArTrackable* trackable);
// A recognised object's name, database index and centre pose (SLAM frame, where it was last seen); false for
// any other trackable. Caller holds TrackableMutex().
bool RecognisedObject(const VxArTrackable* trackable, std::string* name, int32_t* index, Rigid* pose);
// The native pose record of a rigid transform.
platform::native::NDKPoseData ToRaw(const Rigid& r);

}  // namespace standin::trevane
