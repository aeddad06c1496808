/*
 * Checks the life of a session through the engine's C interface: creating, configuring, pausing,
 * saving and installing, and how wrong calls are answered. The tests act through api() and the
 * fixture's session_, config_ and frame_, where Update fetches the next frame and returns its
 * status. The VxStandin functions work from the other side: they load scenarios, inject statuses,
 * and report live handles and caller faults. Fault counts add up until they are cleared, so tests
 * that misuse handles on purpose clear them between steps or when done.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/native/UnsupportedOperationError.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

using SessionTest = TrevaneFixture;

// The address of a plain int serves as environment and as activity, and each call leaves out one
// of the two.
TEST_F(SessionTest, CreateNeedsEnvironmentAndActivity) {
  int env = 1;
  // Starts as a non-null value, so the null check below proves that the failed create wrote to it.
  VxArSession* session = reinterpret_cast<VxArSession*>(0x1);
  EXPECT_EQ(api().VxArSession_create(&env, nullptr, &session), VXAR_ERROR_INVALID_ARGUMENT)
      << "a session needs the JNI environment and the activity";
  EXPECT_EQ(session, nullptr) << "a failed create hands out no handle";
  EXPECT_EQ(api().VxArSession_create(nullptr, &env, &session), VXAR_ERROR_INVALID_ARGUMENT);
}

TEST_F(SessionTest, ConfigureKeepsOnlySupportedEnableItemsAndRejectsUnknownTypes) {
  Start(kEnableItemDepth | kEnableItemMask | kEnableItemMesh | kEnableItemHealth);
  uint64_t items = 0;
  // Read after Start, from the same config object that was given the four items: the unsupported
  // one is dropped from it without making the start fail.
  api().VxArConfig_getEnableItem(session_, config_, &items);
  EXPECT_EQ(items, kEnableItemDepth | kEnableItemMask | kEnableItemHealth)
      << "the mesh is not a capability of the default engine: it must not survive read-back";

  // An unknown type is treated differently from an unsupported enable item: configure refuses the
  // whole config instead of dropping the value.
  api().VxArConfig_setArType(session_, config_, 0);
  EXPECT_EQ(api().VxArSession_configure(session_, config_), VXAR_ERROR_UNSUPPORTED_CONFIGURATION);
  api().VxArConfig_setArType(session_, config_, kArTypeWorld);

  // Every config item reads back what was written.
  const struct {
    // Plain function pointers, taken with Resolve, let one loop drive setters and getters that
    // share a signature.
    void (*set)(const VxArSession*, VxArConfig*, int32_t);
    void (*get)(const VxArSession*, const VxArConfig*, int32_t*);
    int32_t value;
  } items32[] = {
      {api().VxArConfig_setCameraLensFacing.Resolve(), api().VxArConfig_getCameraLensFacing.Resolve(), 1},
      {api().VxArConfig_setLightEstimationMode.Resolve(), api().VxArConfig_getLightEstimationMode.Resolve(),
       0},
      {api().VxArConfig_setPlaneFindingMode.Resolve(), api().VxArConfig_getPlaneFindingMode.Resolve(), 2},
      {api().VxArConfig_setUpdateMode.Resolve(), api().VxArConfig_getUpdateMode.Resolve(), 1},
      {api().VxArConfig_setImageInputMode.Resolve(), api().VxArConfig_getImageInputMode.Resolve(), 5},
      {api().VxArConfig_setPowerMode.Resolve(), api().VxArConfig_getPowerMode.Resolve(), 3},
      {api().VxArConfig_setFocusMode.Resolve(), api().VxArConfig_getFocusMode.Resolve(), 1},
      {api().VxArConfig_setHandFindingMode.Resolve(), api().VxArConfig_getHandFindingMode.Resolve(), 2},
      {api().VxArConfig_setSemanticMode.Resolve(), api().VxArConfig_getSemanticMode.Resolve(), 1},
      {api().VxArConfig_setArType.Resolve(), api().VxArConfig_getArType.Resolve(), 3},
  };
  // All items are written before the single configure and read only after it. A setter that wrote
  // into another item's field would therefore show up wherever the two values differ, and
  // configure has to accept the values together.
  for (const auto& item : items32)
    item.set(session_, config_, item.value);
  ASSERT_EQ(api().VxArSession_configure(session_, config_), VXAR_SUCCESS);
  for (const auto& item : items32) {
    // No row uses -1, so a getter that writes nothing fails, even for the light estimation row
    // whose value is 0.
    int32_t value = -1;
    item.get(session_, config_, &value);
    EXPECT_EQ(value, item.value) << "config items must read back as written and accepted";
  }
}

TEST_F(SessionTest, ResumeTwicePauseAndResumeAgain) {
  Load(kStillScenario);
  Start();
  EXPECT_EQ(api().VxArSession_resume(session_), VXAR_SUCCESS) << "resume while resumed succeeds";
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  int64_t first = 0;
  // The time stamp has to be taken before the pause: the refused Update below leaves frame_ null.
  api().VxArFrame_getTimestamp(session_, frame_, &first);

  ASSERT_EQ(api().VxArSession_pause(session_), VXAR_SUCCESS);
  EXPECT_EQ(Update(), VXAR_ERROR_SESSION_PAUSED) << "a paused session produces no frame";
  EXPECT_EQ(frame_, nullptr);

  // One resume is enough after the pause, although resume was called again while the session was
  // already running; resumes are not counted against pauses.
  ASSERT_EQ(api().VxArSession_resume(session_), VXAR_SUCCESS);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  int64_t second = 0;
  api().VxArFrame_getTimestamp(session_, frame_, &second);
  EXPECT_GT(second, first) << "time stamps are monotonic across a pause";
}

TEST_F(SessionTest, InjectedStatusesAnswerTheNextCallOnly) {
  Start();
  // An injection is keyed by the function's name and replaces the answer of its next call. The
  // session is already running here, where a plain resume succeeds, so the error can come only
  // from the injection.
  VxStandin_InjectStatus("VxArSession_resume", VXAR_ERROR_CAMERA_PERMISSION_NOT_GRANTED);
  EXPECT_EQ(api().VxArSession_resume(session_), VXAR_ERROR_CAMERA_PERMISSION_NOT_GRANTED);
  EXPECT_EQ(api().VxArSession_resume(session_), VXAR_SUCCESS) << "an injection is used up by one call";

  // Update gets its status from this function, so the injected error comes out of Update, and the
  // Update after it works again.
  VxStandin_InjectStatus("GetCurrentFrameHandleAndStatus", VXAR_ERROR_DEADLINE_EXCEEDED);
  EXPECT_EQ(Update(), VXAR_ERROR_DEADLINE_EXCEEDED);
  EXPECT_EQ(frame_, nullptr) << "a failed frame update hands out no frame";
  EXPECT_EQ(Update(), VXAR_SUCCESS);
  EXPECT_NE(frame_, nullptr);
}

TEST_F(SessionTest, MissingFunctionFailsByNameWhileTheSessionKeepsRunning) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // The stand-in hands out no segmentation masks (the engine's own mask is not modelled).
  try {
    // The missing function does not prevent the bindings from being used: every call up to here
    // works, and the error comes only when this one is called.
    api().VxArFrame_acquireSegmentMask(session_, frame_, nullptr);
    // Reached only when nothing was thrown.
    FAIL() << "an engine function the stand-in lacks must throw at its call";
  } catch (const UnsupportedOperationError& e) {
    // The function's name has to be in the message, since it is what tells a caller which engine
    // function is absent.
    EXPECT_NE(std::string(e.what()).find("VxArFrame_acquireSegmentMask"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Update(), VXAR_SUCCESS) << "the session keeps producing frames after the failed call";
  EXPECT_EQ(TrackingState(), kTrackingStateTracking);
}

TEST_F(SessionTest, HandleLedgerCountsFamiliesAndRefusesAndCountsStaleHandles) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxArCamera* camera = nullptr;
  api().VxArFrame_acquireCamera(session_, frame_, &camera);
  VxArImage* image = nullptr;
  ASSERT_EQ(api().VxArFrame_acquireCameraImage(session_, frame_, &image), VXAR_SUCCESS);
  VxArPointCloud* cloud = nullptr;
  ASSERT_EQ(api().VxArFrame_acquirePointCloud(session_, frame_, &cloud), VXAR_SUCCESS);
  // Start accounts for the session and the config, Update for the frame, and the three acquires
  // above for the rest, so each family stands at one.
  for (const char* family : {"Session", "Config", "Frame", "Camera", "Image", "PointCloud"})
    EXPECT_EQ(VxStandin_CountLiveHandles(family), 1) << family;

  api().VxArCamera_release(camera);
  // The second release is deliberate. It is counted as a double release and not as a stale handle,
  // which is why the stale count below is still 1 after the next misuse.
  api().VxArCamera_release(camera);
  EXPECT_EQ(CallerFaults().doubleReleases, 1) << "a second release of the same handle is a caller fault";
  // A value the test picks itself, so an unchanged result shows that the refused call did not
  // write its output.
  int32_t state = -7;
  api().VxArCamera_getTrackingState(session_, camera, &state);
  EXPECT_EQ(state, -7) << "a released handle is refused, not dereferenced";
  EXPECT_EQ(CallerFaults().staleHandles, 1) << "a released handle used again is a caller fault";
  // The last fault is the most recent one, so it describes the tracking state call and not the
  // double release before it.
  EXPECT_NE(std::string(CallerFaults().last).find("VxArCamera_getTrackingState: Camera"), std::string::npos)
      << "the fault names the call and the kind: " << CallerFaults().last;
  api().VxArImage_release(image);
  api().VxArPointCloud_release(cloud);
  // Zero and not below: the refused second release did not lower the count again.
  EXPECT_EQ(VxStandin_CountLiveHandles("Camera"), 0);
  // One double release plus one stale use; the proper releases of image and cloud add nothing.
  EXPECT_EQ(VxStandin_CountCallerFaults(), 2);
  VxStandin_ClearCallerFaults();

  EndSession();
  // A null family counts the handles of all families together.
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "the ledger is back to zero after destroy";
}

TEST_F(SessionTest, AReleasedAddressIsNeverHandedOutAgainSoAStaleReleaseCannotEndANewHandle) {
  Start();
  // The first four numbers are the rotation and the last three the position, so Tz is 3.
  const NDKPoseData at{0, 0, 0, 1, 1, 2, 3};
  std::vector<VxArPose*> released;
  // Creating and destroying in turn is the pattern in which an ordinary heap tends to return the
  // block it has just freed. Each new pose is compared with every earlier one, so the last pass
  // makes 63 comparisons.
  for (int i = 0; i < 64; ++i) {
    VxArPose* pose = nullptr;
    api().VxArPose_create(session_, &at, &pose);
    ASSERT_NE(pose, nullptr);
    for (VxArPose* old : released)
      ASSERT_NE(pose, old) << "a released pose's address must not come back while the session runs";
    api().VxArPose_destroy(pose);
    released.push_back(pose);
  }
  // Created before the stale releases, so that it is the handle they would end if it shared an
  // address with one of them.
  VxArPose* live = nullptr;
  api().VxArPose_create(session_, &at, &live);
  for (VxArPose* old : released)
    api().VxArPose_destroy(old);  // every one a stale second release
  EXPECT_EQ(CallerFaults().doubleReleases, 64);
  NDKPoseData read{};
  api().VxArPose_getPoseRaw(session_, live, &read);
  // Reading the position back proves more than the count does: the live pose still has its own
  // contents.
  EXPECT_EQ(read.Tz, 3.0f) << "stale releases leave the newer pose alone";
  EXPECT_EQ(VxStandin_CountLiveHandles("Pose"), 1);
  api().VxArPose_destroy(live);
  VxStandin_ClearCallerFaults();
}

TEST_F(SessionTest, EveryCallerFaultIsRefusedAndCountedByKind) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // Static storage keeps both addresses valid even if an ASSERT leaves the test early with a
  // session still alive.
  static int env = 1, activity = 2;
  VxArSession* other = nullptr;
  ASSERT_EQ(api().VxArSession_create(&env, &activity, &other), VXAR_SUCCESS);
  // Destroyed at once and kept as a stale session pointer. With session_ and other, the cases have
  // the pose's own session, a live foreign one and a dead one to choose from.
  VxArSession* gone = nullptr;
  ASSERT_EQ(api().VxArSession_create(&env, &activity, &gone), VXAR_SUCCESS);
  api().VxArSession_destroy(gone);
  const NDKPoseData at{0, 0, 0, 1, 4, 5, 6};
  VxArPose* pose = nullptr;
  api().VxArPose_create(session_, &at, &pose);
  // Its address is a valid pointer that the engine never handed out, which separates an unknown
  // handle from a released one.
  int notAHandle = 0;
  VxArPose* foreign = reinterpret_cast<VxArPose*>(&notAHandle);
  VxArPose* notAPose = reinterpret_cast<VxArPose*>(config_);  // a live handle of another kind

  struct Case {
    const char* name;
    std::function<void()> call;
    // A pointer to member names the counter that a case must raise, so one loop can check every
    // kind of fault.
    int64_t VxStandinCallerFaults::*counter;
  };
  NDKPoseData read{};
  const Case cases[] = {
      {"a pose that was never handed out", [&] { api().VxArPose_getPoseRaw(session_, foreign, &read); },
       &VxStandinCallerFaults::unknownHandles},
      {"a live handle of another kind", [&] { api().VxArPose_getPoseRaw(session_, notAPose, &read); },
       &VxStandinCallerFaults::unknownHandles},
      {"a release of a pose never handed out", [&] { api().VxArPose_destroy(foreign); },
       &VxStandinCallerFaults::unknownReleases},
      {"another live session than the pose's", [&] { api().VxArPose_getPoseRaw(other, pose, &read); },
       &VxStandinCallerFaults::wrongSessions},
      {"no session", [&] { api().VxArPose_getPoseRaw(nullptr, pose, &read); },
       &VxStandinCallerFaults::wrongSessions},
      {"a destroyed session", [&] { api().VxArPose_getPoseRaw(gone, pose, &read); },
       &VxStandinCallerFaults::wrongSessions},
      {"a destroyed session given to a session call", [&] { api().VxArSession_stop(gone); },
       &VxStandinCallerFaults::wrongSessions},
      {"a session destroyed twice", [&] { api().VxArSession_destroy(gone); },
       &VxStandinCallerFaults::doubleReleases},
      {"a frame used with another session",
       [&] {
         int64_t ts = 0;
         api().VxArFrame_getTimestamp(other, frame_, &ts);
       },
       &VxStandinCallerFaults::wrongSessions},
  };
  for (const Case& c : cases) {
    // Cleared before each case. A counter of 1 together with a total of 1 then shows that the
    // fault was counted once and under no other kind.
    VxStandin_ClearCallerFaults();
    // The pose's Tz is 6, so a refused call that still answered would leave 6 here instead of 0.
    read = NDKPoseData{};
    c.call();
    const VxStandinCallerFaults faults = CallerFaults();
    EXPECT_EQ(faults.*(c.counter), 1) << c.name << " is a caller fault of its kind (" << faults.last << ")";
    EXPECT_EQ(faults.total, 1) << c.name << " is counted once";
    EXPECT_EQ(read.Tz, 0.0f) << c.name << ": the call is refused and answers nothing";
  }
  // The faults of the last case are cleared before the proper read, which shows that the refusals
  // above came from the arguments and not from the pose.
  VxStandin_ClearCallerFaults();
  api().VxArPose_getPoseRaw(session_, pose, &read);
  EXPECT_EQ(read.Tz, 6.0f) << "the pose's own session reads it";
  EXPECT_EQ(VxStandin_CountLiveHandles("Pose"), 1) << "a refused release leaves the live handle alone";
  api().VxArPose_destroy(pose);
  // The test created this session itself and has to end it. The one in gone must not be destroyed
  // again, as that would count as another fault.
  api().VxArSession_destroy(other);
}

TEST_F(SessionTest, InstallFlowAndEngineSelection) {
  // The list holds the answers to successive install requests: the first says requested, the
  // second installed.
  Load(R"({"engine": {"availability": {"install": ["requested", "installed"]}}})");
  int env = 1, activity = 2;
  EXPECT_EQ(api().VxTrevanesSelector_checkAllAvailableEngines(&env, &activity), kEngineOrvaneTrevane);
  EXPECT_EQ(api().VxTrevanesSelector_setTrevane(kEngineOrvaneTrevane), kEngineOrvaneTrevane);
  EXPECT_EQ(api().VxTrevanesSelector_getCreatedEngine(), kEngineOrvaneTrevane);
  EXPECT_EQ(api().VxTrevanesApk_isTrevaneApkReady(&env, &activity), 0);
  int32_t availability = 0;
  api().VxArApk_checkAvailability(&env, &activity, &availability);
  EXPECT_EQ(availability, kAvailabilitySupportedNotInstalled);
  VxArSession* session = nullptr;
  // The engine can already be selected at this point, but create is refused until an install
  // request has answered installed.
  EXPECT_EQ(api().VxArSession_create(&env, &activity, &session), VXAR_UNAVAILABLE_AREXECUTOR_NOT_INSTALLED)
      << "no session before the service is installed";

  int32_t install = -1;
  EXPECT_EQ(api().VxArApk_requestInstall(&env, &activity, 1, &install), VXAR_SUCCESS);
  EXPECT_EQ(install, kInstallStatusRequested);
  // This request takes the second entry of the list. That entry also switches the readiness and
  // availability answers below and lets the same create call succeed.
  EXPECT_EQ(api().VxArApk_requestInstall(&env, &activity, 0, &install), VXAR_SUCCESS);
  EXPECT_EQ(install, kInstallStatusInstalled);
  EXPECT_EQ(api().VxTrevanesApk_isTrevaneApkReady(&env, &activity), 1);
  api().VxArApk_checkAvailability(&env, &activity, &availability);
  EXPECT_EQ(availability, kAvailabilitySupportedInstalled);
  ASSERT_EQ(api().VxArSession_create(&env, &activity, &session), VXAR_SUCCESS);
  // Ended before the next scenario is loaded, so no session is alive across the change.
  api().VxArSession_destroy(session);

  // A number in the install list is returned as the status of the request itself, not as an
  // install state.
  Load(R"({"engine": {"availability": {"install": [-1001]}}})");
  EXPECT_EQ(api().VxArApk_requestInstall(&env, &activity, 1, &install),
            VXAR_UNAVAILABLE_CONNECT_SERVER_TIME_OUT);

  // With no engines, create fails as an incompatible device, which differs from the error for a
  // service that is merely not installed.
  Load(R"({"engine": {"availability": {"engines": 0}}})");
  EXPECT_EQ(api().VxTrevanesSelector_checkAllAvailableEngines(&env, &activity), 0);
  EXPECT_EQ(api().VxTrevanesSelector_setTrevane(kEngineOrvaneTrevane), 0) << "no engine to select";
  EXPECT_EQ(api().VxArSession_create(&env, &activity, &session), VXAR_UNAVAILABLE_DEVICE_NOT_COMPATIBLE);
}

TEST_F(SessionTest, SaveAndLoadRoundTripAndRefuseForeignData) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  int64_t limit = 0;
  ASSERT_EQ(api().VxArSession_getSaveLimit(session_, &limit), VXAR_SUCCESS);
  ASSERT_GT(limit, 0);
  // The limit is an upper bound used to size the buffer. The length reported by save is the part
  // that holds data, and only that many bytes are given to load.
  std::vector<uint8_t> buffer(static_cast<size_t>(limit));
  int64_t length = 0;
  ASSERT_EQ(api().VxArSession_save(session_, buffer.data(), limit, &length), VXAR_SUCCESS);
  ASSERT_GT(length, 0);
  EXPECT_EQ(api().VxArSession_load(session_, buffer.data(), length), VXAR_SUCCESS);
  // The buffer is still full size, but the call is told it has 4 bytes, and it must go by that
  // number. The length was positive before, so a negative value shows that the failed save wrote
  // it.
  EXPECT_EQ(api().VxArSession_save(session_, buffer.data(), 4, &length), VXAR_ERROR_RESOURCE_EXHAUSTED);
  EXPECT_LT(length, 0) << "a save that does not fit reports a negative length";
  const uint8_t garbage[16] = {1, 2, 3};
  EXPECT_EQ(api().VxArSession_load(session_, garbage, sizeof garbage), VXAR_ERROR_INVALID_ARGUMENT);
}

TEST_F(SessionTest, ScenarioErrorsNameTheBadKey) {
  EXPECT_EQ(VxStandin_LoadScenarioJson("{\"engine\": {\"tracking\": [{\"from\": 0, \"state\": \"LOST\"}]}}"),
            -1);
  EXPECT_NE(std::string(VxStandin_LastError()).find("LOST"), std::string::npos) << VxStandin_LastError();
  // Each pair is a scenario and a piece of the message it must produce. The piece is searched for
  // within the error, so some rows give the whole range text and others stop at the reason. The
  // numbers lie just or far outside their type: 9223372036854775808 is one more than the largest
  // 64-bit signed integer, 3e9 exceeds 2147483647, and the last row nests 300 lists against a
  // limit of 256.
  const std::pair<std::string, const char*> bad[] = {
      {R"({"engine": {"trajectory": [{"t": 0, "position": [1, 2]}, {"position": [3, 4]}]}})",
       "engine.trajectory[1].t: missing"},
      {R"({"engine": {"trajectory": [{"t": "soon", "position": [1, 2]}]}})",
       "engine.trajectory[0].t: expected a time of 0 or more seconds"},
      {R"({"engine": {"trajectory": [{"t": 0, "position": [1]}]}})",
       "engine.trajectory[0].position: expected [x, y] or [x, y, z]"},
      {R"({"engine": {"reasons": [{"t": 1}]}})", "engine.reasons[0].reason: missing"},
      {R"({"engine": {"trackingLoss": {"from": 1}}})", "engine.trackingLoss: expected a list"},
      {R"({"engine": {"scene": {"buildings": [{"to": [1, 2]}]}}})",
       "engine.scene.buildings[0].from: missing"},
      {R"({"engine": {"drift": {"couplingGain": "full"}}})", "engine.drift.couplingGain: expected a number"},
      // A key the engine does not read, and a loss span that ends where it starts: each would play nothing.
      {R"({"engine": {"drift": {"gain": 1}}})", "engine.drift.gain: unknown key"},
      {R"({"engine": {"trackingLoss": [{"from": 12, "to": 12}]}})",
       "engine.trackingLoss[0].to: must be later than from"},
      // Numbers their field's type cannot hold: a cast would be undefined.
      {R"({"engine": {"pointCloudMaxPoints": 1e30}})",
       "engine.pointCloudMaxPoints: integer out of range (expected a whole number from -2147483648 to "
       "2147483647)"},
      {R"({"engine": {"pointCloudMaxPoints": 2.5}})", "engine.pointCloudMaxPoints: expected a whole number"},
      {R"({"engine": {"trackables": {"points": [{"appearFrame": 9223372036854775808, "position": [0, 0]}]}}})",
       "engine.trackables.points[0].appearFrame: integer out of range (expected a whole number from "
       "-9223372036854775808 to 9223372036854775807)"},
      {R"({"engine": {"capabilities": -1}})",
       "engine.capabilities: integer out of range (expected a whole number of 0 or more)"},
      {R"({"engine": {"maskInfo": {"width": 4294967296}}})", "engine.maskInfo.width: integer out of range"},
      {R"({"engine": {"lightIntensity": 1e300}})", "engine.lightIntensity: expected a number a float holds"},
      {R"({"engine": {"tracking": [{"from": 0, "state": 3e9}]}})",
       "engine.tracking[0].state: integer out of range"},
      {R"({"engine": {"trackables": {"faces": [{"triangleIndices": [0, 1, 1e20]}]}}})",
       "engine.trackables.faces[0].triangleIndices[2]: integer out of range"},
      {R"({"engine": )" + std::string(300, '[') + std::string(300, ']') + "}",
       "scenario is not JSON: nested deeper than 256 levels"},
  };
  for (const auto& [text, message] : bad) {
    EXPECT_EQ(VxStandin_LoadScenarioJson(text.c_str()), -1) << text;
    // Copied into a string of its own, so both searches and their failure messages work on the
    // same text.
    const std::string error = VxStandin_LastError();
    EXPECT_NE(error.find(message), std::string::npos) << "the refusal names the key path: " << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << "no library text: " << error;
  }
  // Text that does not parse and a file that cannot be opened give the same -1 as a bad key.
  EXPECT_EQ(VxStandin_LoadScenarioJson("not json"), -1);
  EXPECT_EQ(VxStandin_LoadScenarioFile("/nonexistent/scenario.json"), -1);
}

}  // namespace
}  // namespace standin::trevane::test
