// Control API of the tracking-engine stand-in (exported by liborvane_trevane_ndk.so), for tests and
// the app only; system code never includes this. Loads the scenario, sets the time step, injects
// statuses, reads the last coupling record, the ground truth, the live-handle ledger and the caller faults.
// All functions are thread-safe. Scenario changes apply to sessions created afterwards.
#pragma once

#include <cstdint>

#include "platform/native/abi/TrevaneAbi.h"

extern "C" {

// What the engine knows about the last frame it produced (all sessions share one record).
struct VxStandinFrameTruth {
  int64_t frameIndex;      // 0 for the first frame of a session
  int64_t timestampNs;     // the frame's time stamp
  double scenarioSeconds;  // scenario time of the frame
  uint32_t frameId;        // value of the frame-id mark in its images
  int32_t trackingState;   // 0 TRACKING, 1 PAUSED, 2 STOPPED
  // The camera is the sensor, fixed in the phone: its picture's columns run along its x axis, its rows down
  // y. Held in portrait it is turned a quarter from the phone's upright view (its x axis points down).
  double utmPosition[3];    // ground-truth camera (UTM, camera axes x right, y down, z forward)
  double utmRotation[4];    // x, y, z, w
  double slamPosition[3];   // reported SLAM camera pose (engine frame, with drift): VxArCamera_getPose
  double slamRotation[4];   // x, y, z, w
  double driftPosition[3];  // position error of the reported pose in the SLAM frame (metres)
  double driftYawDeg;       // yaw error of the SLAM frame (degrees)
  double walkedMetres;      // ground-truth distance walked since the session's first frame
};

// Loads a scenario file / text (the "engine" section). 0 on success, -1 with VxStandin_LastError.
int32_t VxStandin_LoadScenarioFile(const char* path);
int32_t VxStandin_LoadScenarioJson(const char* jsonText);
// Message of the last failed control call on this thread ("" when none).
const char* VxStandin_LastError(void);
// Back to the built-in scenario; clears injections, records, scripted states, install progress and the caller
// faults, forgets the session of the last render event, and lets the addresses of released handles be used
// again.
void VxStandin_Reset(void);
// Scenario seconds between produced frames; <= 0 restores 1 / frameRate.
void VxStandin_SetStepSeconds(double seconds);
// The next call of the named function returns this status (queued per name, first in first out).
// Names: any status-returning engine function, GetCurrentFrameHandleAndStatus (no frame then),
// ACameraMetadata_getConstEntry, ACameraMetadata_getAllTags; for VxArAnchor_getTrackingState the value is
// answered as the next anchor's state.
void VxStandin_InjectStatus(const char* functionName, int32_t status);
void VxStandin_ClearInjectedStatuses(void);
// Mapping and alignment states of the following frames, overriding the scenario; Clear restores it.
void VxStandin_SetFrameStates(int32_t mappingState, int32_t alignState);
void VxStandin_ClearFrameStates(void);
// The last accepted coupling record (entity type 2): 1 when one was loaded, else 0.
int32_t VxStandin_GetLastCouplingRecord(platform::native::SlamVpsCouplingRecord* out);
int64_t VxStandin_GetCouplingRecordCount(void);
// Size of the last entity data block of the type accepted (0: none yet).
int64_t VxStandin_GetEntityDataSize(int32_t type);
// Live handles of one family ("Session", "Config", "CameraConfig", "Frame", "Camera",
// "CameraIntrinsics", "Pose", "Image", "ImageMetadata", "PointCloud", "LightEstimate", "SceneMesh", "Anchor",
// "AnchorList", "Trackable", "TrackableList", "HitResult", "HitResultList", "AugmentedImageDatabase",
// "FaceGeometry", "FaceBlendShapes"); null or "" counts all families.
// The handles of a session's world (anchors and anchor lists, trackables, trackable lists, hit results and
// hit-result lists, face geometries and blend shapes) belong to that session: the caller gives each back
// before it destroys the session, and destroying the session ends those still held (a caller fault each).
// The other kinds may outlive the session that made them.
int64_t VxStandin_CountLiveHandles(const char* family);
// Calls the engine refused because the caller broke the handle rules: a handle used after its release
// (stale) or never handed out as that kind (unknown), released twice or released without having been
// handed out, a session argument that is none, destroyed, unknown or not the session the handle belongs to,
// and handles of a session's world still held when that session was destroyed. Such a call changes nothing.
// Counted since the last VxStandin_Reset or VxStandin_ClearCallerFaults; `last` names the last one
// ("VxArPose_destroy: Pose 0x... was released already"), cut at 255 bytes.
struct VxStandinCallerFaults {
  int64_t total;
  int64_t staleHandles;
  int64_t unknownHandles;
  int64_t doubleReleases;
  int64_t unknownReleases;
  int64_t wrongSessions;
  int64_t heldPastSession;
  char last[256];  // NUL-terminated, "" when none
};
int64_t VxStandin_CountCallerFaults(void);
int32_t VxStandin_GetCallerFaults(VxStandinCallerFaults* out);  // 0, or -1 for a null out
void VxStandin_ClearCallerFaults(void);
// Trackable references handed to callers (acquired items, subsuming planes, hit trackables, and those held
// by trackable lists and hit results) and not given back yet, over all sessions.
int64_t VxStandin_CountTrackableReferences(void);
// The last produced frame: 0, or -1 when no frame was produced yet.
int32_t VxStandin_GetLastFrameTruth(VxStandinFrameTruth* out);
// Ground-truth camera pose (UTM) of a frame time stamp of the current scenario: the trajectory's upright
// camera turned as the sensor of the engine's frame of that time stamp was (VxStandin_SensorTurnAt), or as it
// is for a time stamp of no recent frame.
void VxStandin_GroundTruthAt(int64_t timestampNs, double outPosition[3], double outRotationXyzw[4]);
// How the sensor of the frame with this time stamp (one of the last 4096 the engine produced) was turned from
// the phone's upright view, in degrees about the optical axis (UTM camera axes): 0 and the turn, or -1 for a
// time stamp of no such frame. 90 in portrait, where the display turns the landscape picture back.
int32_t VxStandin_SensorTurnAt(int64_t timestampNs, double* outDegrees);
// UTM pose of the SLAM frame's origin of the current scenario.
void VxStandin_GetSlamOrigin(double outPosition[3], double outRotationXyzw[4]);
// Copies the last produced frame's camera image (NV21 as the engine hands it out: 640x480, or
// 1440x1080 when hd is non-zero) into out. Returns the bytes copied, or -1 when no frame was produced
// yet or capacity is too small. For the app's view of the camera (e.g. the camera texture).
int64_t VxStandin_CopyLastCameraImage(int32_t hd, uint8_t* out, int64_t capacity);
// Wall seconds the calling thread has spent in the engine's own work so far: drawing a camera, preview or
// depth picture on its first read, producing a frame (VxArSession_update) and waiting for the render thread
// to produce one (WaitForRenderingThreadFinished). A real engine does that work elsewhere; the app's frame
// costs leave it out.
double VxStandin_GetCallingThreadSeconds(void);
// Number of notify events delivered to registered callbacks so far.
int64_t VxStandin_GetNotifyEventCount(void);
// Notify events queued and not yet delivered: those a frame raised wait on the notify thread until the
// registered callback has returned. A simulated run waits for 0 between frames, so an event's effect
// lands in the frame after the one that raised it on any machine. Any thread.
int64_t VxStandin_GetPendingNotifyEventCount(void);
// Holds the delivery of notify events (non-zero) or lets them go as they come (0, the default, and after
// VxStandin_Reset). While held, the notify thread delivers an event only once VxStandin_ReleaseNotifyEvents
// has released it: a simulated run holds them and releases them between frames, so an event raised during
// a frame always reaches the app after that frame and before the next, whatever the machine's load.
void VxStandin_HoldNotifyEvents(int32_t hold);
// Releases every notify event queued so far (while held); later ones wait for the next release.
void VxStandin_ReleaseNotifyEvents(void);
// The video source (VxArVideoSource_*): the player's state, the last accepted path and the calls refused
// (a path buffer without its NUL, a call on no player or a released one, a resume with a config or session
// that is not live). VxStandin_GetVideoSource returns the path's length in bytes (the copy in out->path is
// cut at 511 bytes), or -1 for a null out.
enum VxStandinVideoState {
  VXSTANDIN_VIDEO_NONE = 0,
  VXSTANDIN_VIDEO_CONSTRUCTED = 1,
  VXSTANDIN_VIDEO_INITIALISED = 2,
  VXSTANDIN_VIDEO_PLAYING = 3,
  VXSTANDIN_VIDEO_PAUSED = 4,
  VXSTANDIN_VIDEO_STOPPED = 5,
  VXSTANDIN_VIDEO_RELEASED = 6,
};
struct VxStandinVideoSource {
  int32_t playerState;   // VxStandinVideoState
  int64_t refusedCalls;  // calls that changed nothing because they were refused
  int64_t calls;         // state-changing calls made
  char path[512];        // NUL-terminated
};
int32_t VxStandin_GetVideoSource(VxStandinVideoSource* out);
}
