// ARSession end to end against the tracking-engine stand-in: the life cycle, the state gate's warnings and
// refusals, calls without a native session, configuration handles, display geometry, shared and entity data,
// and the release of every native handle after Stop.
#include <gmock/gmock.h>

#include "platform/native/abi/TrevaneAbi.h"
#include "platform/render/Texture2D.h"
#include "sdk/ARCameraConfig.h"
#include "sdk/ARCameraPermissionDeniedException.h"
#include "sdk/ARNotYetAvailableException.h"
#include "sdk/ARSessionPausedException.h"
#include "sdk/ARUnSupportedConfigurationException.h"
#include "sdk/ARUnavailableServiceNotInstalledException.h"
#include "sdk/ApplicationException.h"
#include "sdk/NDKSession.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using OrvaneARInternal::ARSessionAdapter;
using OrvaneARInternal::ARSessionManager;
using platform::engine::ScreenOrientation;

// The fixture is used as it stands, so a test begins STOPPED with the camera permission granted
// and the host clock at 0. TearDown stops the session itself, so a test may end in whatever state
// it reached. Owners of the native session held in a test body are destroyed before TearDown
// counts the handles.
class SessionTest : public SdkFixture {};

TEST_F(SessionTest, LifeCycleProducesOneFramePerUpdateAndReleasesEverythingAtStop) {
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  ARSession::CreateSession();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::INIT);
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1);
  EXPECT_EQ(Native()->FrameHandle(), nullptr) << "no frame before the first update";

  ARSession::Config(config_);
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1) << "the configured native config is kept";
  ARSession::Resume();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RESUMED);

  // The truth record is refilled in each round and read again after the loop. Frame indices start
  // at 0, so the three updates yield 0, 1 and 2.
  VxStandinFrameTruth truth{};
  for (int i = 0; i < 3; ++i) {
    ARSession::Update();
    EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
    ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
    EXPECT_EQ(truth.frameIndex, i) << "each update produces exactly one new frame";
    EXPECT_NE(Native()->FrameHandle(), nullptr);
    EXPECT_EQ(VxStandin_CountLiveHandles("Frame"), 1) << "the previous frame is released by the next update";
  }

  ARSession::Pause();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::PAUSED);
  // The state gate refuses this update without throwing, so the last frame index must still be the
  // 2 left by the third update; a 3 would mean that the engine had been called.
  ARSession::Update();
  EXPECT_EQ(log_->Warnings("update when state is not resumed or running, ignore it"), 1);
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  EXPECT_EQ(truth.frameIndex, 2) << "a refused update produces no frame";

  ARSession::Resume();
  ARSession::Update();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);

  // A weak pointer is needed here: the shared pointer returned by Native() dies at the end of this
  // statement, whereas a stored one would itself keep the session alive and break the handle
  // counts after Stop.
  std::weak_ptr<OrvaneARInternal::NDKSession> native = Native();
  ARSession::Stop();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_TRUE(native.expired()) << "Stop releases the native session object (no reference cycle keeps it)";
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Frame"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "Stop gives back every native handle";

  ARSession::Stop();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED) << "a second Stop does nothing";
}

// Each refused call: the state it is made in, the call, the warning, and the state afterwards.
struct GateCase {
  // Goes into the scoped trace, so a failing expectation inside the loop names its row.
  const char* name;
  ARSessionStatus state;
  std::function<void()> call;
  // Compared with the whole logged line, so any change of wording in the SDK's warning has to be
  // repeated here.
  const char* warning;
  ARSessionStatus after;
};

// Each row brings the session to its state, makes one call and compares the log and the state.
// BringTo begins with Stop, so a row does not depend on what the row before it left behind.
TEST_F(SessionTest, StateGateRefusesCallsInTheWrongStateWithOneWarning) {
  const std::vector<GateCase> cases = {
      {"update in INIT", ARSessionStatus::INIT, [] { ARSession::Update(); },
       "update when state is not resumed or running, ignore it", ARSessionStatus::INIT},
      {"update in PAUSED", ARSessionStatus::PAUSED, [] { ARSession::Update(); },
       "update when state is not resumed or running, ignore it", ARSessionStatus::PAUSED},
      {"update in STOPPED", ARSessionStatus::STOPPED, [] { ARSession::Update(); },
       "update when state is not resumed or running, ignore it", ARSessionStatus::STOPPED},
      {"resume in STOPPED", ARSessionStatus::STOPPED, [] { ARSession::Resume(); },
       "Session is stopped when resume, ignore it", ARSessionStatus::STOPPED},
      {"pause in STOPPED", ARSessionStatus::STOPPED, [] { ARSession::Pause(); },
       "session is stopped when pause, ignore it", ARSessionStatus::STOPPED},
      {"display geometry in STOPPED", ARSessionStatus::STOPPED,
       [] { ARSession::SetDisplayGeometry(1080, 1920); },
       "Session is stopped when SetDisplayGeometry, ignore it", ARSessionStatus::STOPPED},
      {"video display geometry in STOPPED", ARSessionStatus::STOPPED,
       [] { ARSession::SetDisplayGeometryForVideoMode(ScreenOrientation::LandscapeLeft, 1920, 1080); },
       "Session is stopped when SetDisplayGeometry, ignore it", ARSessionStatus::STOPPED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BringTo(c.state);
    // Clearing after BringTo drops whatever the bring-up logged, so the line count below belongs
    // to the refused call alone. It covers lines of every log type, so a stray error would fail
    // the row too.
    log_->Clear();
    c.call();
    EXPECT_EQ(log_->Warnings(c.warning), 1) << "a refused call logs its warning once";
    EXPECT_EQ(log_->lines().size(), 1u) << "and nothing else";
    EXPECT_EQ(ARSession::SessionStatus(), c.after) << "a refused call leaves the state as it was";
  }
}

// For Config the gate warns but does not hold the call back, unlike the calls in the table above.
// The old handle is kept just for comparison and is not dereferenced, since the reconfigure may
// already have released it.
TEST_F(SessionTest, ConfigOutsideInitAndPausedWarnsAndStillReconfigures) {
  BringTo(ARSessionStatus::RUNNING);
  VxArConfig* before = Native()->ConfigHandle();
  log_->Clear();
  ARSession::Config(config_);
  EXPECT_EQ(log_->Warnings("config when session is not init or paused, ignore it"), 1);
  // Comparing addresses is meaningful because the replaced config is still held while the new one
  // is being tried, as the failed configure in the next test shows. Two configs alive together
  // cannot share an address.
  EXPECT_NE(Native()->ConfigHandle(), before) << "the engine is configured all the same";
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
  ARSession::Update();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
}

TEST_F(SessionTest, ReconfiguringReleasesTheReplacedConfigAndAFailedConfigureKeepsThePreviousOne) {
  BringTo(ARSessionStatus::PAUSED);
  // BringTo has already configured the session once, so these four calls make five configures in
  // total. With a leak on replacement the live count would be 5 instead of 1.
  for (int i = 0; i < 4; ++i)
    ARSession::Config(config_);
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1)
      << "each successful configure releases the config it replaces";

  // Taken before the status is injected, so it names the config of the last successful call. The
  // SDK has to swap handles after the engine accepts the new config; swapping earlier would leave
  // it holding a refused one.
  VxArConfig* kept = Native()->ConfigHandle();
  VxStandin_InjectStatus("VxArSession_configure", platform::native::VXAR_ERROR_UNSUPPORTED_CONFIGURATION);
  EXPECT_THROW(ARSession::Config(config_), OrvaneARSDK::ARUnSupportedConfigurationException);
  EXPECT_EQ(Native()->ConfigHandle(), kept)
      << "after a failed configure the engine still runs on the previous config";
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1) << "the refused config is released at once";

  // No new Config call is made before resuming, which shows that the kept config is still usable
  // after the refusal.
  ARSession::Resume();
  ARSession::Update();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
}

TEST_F(SessionTest, ResumeWithoutCameraPermissionRaisesAndKeepsTheState) {
  BringTo(ARSessionStatus::INIT);
  ARSession::Config(config_);
  // The fixture grants the permission by default, so it is withdrawn here, after session creation
  // and Config, and Resume is the call that meets the denial.
  GrantCamera(false);
  EXPECT_THROW(ARSession::Resume(), OrvaneARSDK::ARCameraPermissionDeniedException);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::INIT);
  GrantCamera(true);
  // The retry needs neither a new session nor another Config: the denied Resume left both in
  // place, and the state goes from INIT to RESUMED as in a first attempt.
  ARSession::Resume();
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RESUMED);
}

// Each step injects a status into one named engine entry and checks the exception type and the
// state. The steps build on each other: the state has to remain RUNNING after each failure for the
// next call to pass the gate.
TEST_F(SessionTest, EngineErrorsReachTheCallerAndLeaveTheStateUnchanged) {
  BringTo(ARSessionStatus::RUNNING);
  VxStandin_InjectStatus("GetCurrentFrameHandleAndStatus", platform::native::VXAR_ERROR_SESSION_PAUSED);
  EXPECT_THROW(ARSession::Update(), OrvaneARSDK::ARSessionPausedException);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);
  // BringTo had already produced a frame, so a count of 0 means that the failed update gave up the
  // old frame as well. Without a frame the projection query falls back to identity, just as before
  // the first update.
  EXPECT_EQ(VxStandin_CountLiveHandles("Frame"), 0) << "after a failed update no frame is held";
  EXPECT_EQ(ARSession::GetProjectionMatrix(0.1f, 100.f), platform::engine::Matrix4x4::identity());

  VxStandin_InjectStatus("VxArSession_pause", platform::native::VXAR_ERROR_FATAL);
  // EXPECT_THROW also accepts derived types, so this pins down no more than a runtime error for
  // the fatal status.
  EXPECT_THROW(ARSession::Pause(), std::runtime_error);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);

  VxStandin_InjectStatus("VxArSession_resume", platform::native::VXAR_ERROR_CAMERA_NOT_AVAILABLE);
  // Resume is not refused in RUNNING, so the call reaches the engine and its status comes back as
  // an exception.
  EXPECT_THROW(ARSession::Resume(), OrvaneARSDK::ApplicationException);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::RUNNING);

  // The running session is stopped first, so the Session count below speaks for the failed
  // creation alone: it must leave no handle behind and no change from STOPPED.
  ARSession::Stop();
  VxStandin_InjectStatus("VxArSession_create", platform::native::VXAR_UNAVAILABLE_AREXECUTOR_NOT_INSTALLED);
  EXPECT_THROW(ARSession::CreateSession(), OrvaneARSDK::ARUnavailableServiceNotInstalledException);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 0);
}

// Creating over a running session needs no Stop. The old session's frame and config go with it,
// and the new one starts in INIT with no config, so it has to be configured again before it is
// used.
TEST_F(SessionTest, CreateSessionAgainReplacesAndReleasesThePreviousSession) {
  BringTo(ARSessionStatus::RUNNING);
  std::weak_ptr<OrvaneARInternal::NDKSession> first = Native();
  ARSession::CreateSession();
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::INIT);
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1);
  EXPECT_EQ(VxStandin_CountLiveHandles("Frame"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 0);
}

TEST_F(SessionTest, CallsAllowedInAnyStateAnswerNeutralValuesWithoutASession) {
  BringTo(ARSessionStatus::STOPPED);
  log_->Clear();
  EXPECT_EQ(ARSession::GetProjectionMatrix(0.1f, 100.f), platform::engine::Matrix4x4::identity());
  EXPECT_EQ(ARSession::SaveSharedData(), nullptr);
  EXPECT_EQ(ARSession::GetSupportedSemanticMode(), 0);
  // Both buffers are non-null and filled, so the refusals stem from the missing session and not
  // from argument checks, which raise exceptions once a session exists.
  const std::vector<uint8_t> model(16, 1);
  ARSession::LoadEntityData(&model, ARSession::AREntityType::ENTITY_SEG_MASK);
  OrvaneARSDK::ARSharedData shared(std::vector<uint8_t>(8, 2));
  ARSession::LoadSharedData(&shared);
  ARSession::SetCameraTextureNameAuto();
  // This one call logs two warnings: the state gate objects to STOPPED but lets the call go on,
  // and then the missing session ends it.
  ARSession::Config(config_);
  EXPECT_EQ(log_->Warnings("SaveSharedData when there is no session, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("GetSupportedSemanticMode when there is no session, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("LoadEntityData when there is no session, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("LoadSharedData when there is no session, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("SetCameraTextureNameAuto when there is no session, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("config when session is not init or paused, ignore it"), 1);
  EXPECT_EQ(log_->Warnings("config when there is no session, ignore it"), 1);
  EXPECT_EQ(ARSession::SessionStatus(), ARSessionStatus::STOPPED);
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0) << "nothing reaches the engine without a session";
}

TEST_F(SessionTest, ProjectionMatrixIsIdentityBeforeTheFirstFrameAndTheCamerasAfterIt) {
  // RESUMED means that the session is configured and resumed but has not been updated, so there is
  // no frame to take a camera from.
  BringTo(ARSessionStatus::RESUMED);
  EXPECT_EQ(ARSession::GetProjectionMatrix(0.1f, 100.f), platform::engine::Matrix4x4::identity());
  ARSession::Update();
  const auto projection = ARSession::GetProjectionMatrix(0.1f, 100.f);
  EXPECT_NE(projection, platform::engine::Matrix4x4::identity());
  // Row 3, column 2 is element 2 * 4 + 3 = 11 in column-major order. A matrix read row by row
  // would carry the -1 at (2, 3) instead, and this check would fail.
  EXPECT_FLOAT_EQ(projection(3, 2), -1.f) << "a perspective projection, read column-major";
  EXPECT_EQ(VxStandin_CountLiveHandles("Camera"), 0) << "the camera acquired for the query is released";
}

// The mapping is checked first without a session, including the two orientations that name no
// fixed rotation and fall to 0. The second half checks that the manager's flag is false after
// creation and true after an accepted call.
TEST_F(SessionTest, DisplayGeometryPassesTheRotationOfTheOrientation) {
  const std::vector<std::pair<ScreenOrientation, int32_t>> rotations = {
      {ScreenOrientation::Portrait, 0},      {ScreenOrientation::PortraitUpsideDown, 2},
      {ScreenOrientation::LandscapeLeft, 1}, {ScreenOrientation::LandscapeRight, 3},
      {ScreenOrientation::Unknown, 0},       {ScreenOrientation::AutoRotation, 0},
  };
  for (const auto& [orientation, rotation] : rotations)
    EXPECT_EQ(ARSessionAdapter::DisplayRotation(orientation), rotation)
        << platform::engine::ToString(orientation);

  BringTo(ARSessionStatus::INIT);
  EXPECT_FALSE(ARSessionManager::Instance().DisplayGeometrySet());
  ARSession::SetDisplayGeometryForVideoMode(ScreenOrientation::LandscapeRight, 1920, 1080);
  EXPECT_TRUE(ARSessionManager::Instance().DisplayGeometrySet())
      << "an accepted display-geometry call is recorded";
}

TEST_F(SessionTest, SharedDataRoundTripsAndBadRecordsAreRefused) {
  BringTo(ARSessionStatus::RUNNING);
  auto saved = ARSession::SaveSharedData();
  ASSERT_NE(saved, nullptr);
  EXPECT_GE(saved->RawData.DataSize, 0);
  EXPECT_LE(saved->RawData.DataSize, saved->RawData.DataCapacity());
  ARSession::LoadSharedData(saved.get());

  EXPECT_THROW(ARSession::LoadSharedData(nullptr), std::invalid_argument);
  OrvaneARSDK::ARSharedData negative(std::vector<uint8_t>(4, 0));
  // The declared size is a field separate from the 4-byte buffer, so it can disagree with it. A
  // negative value has to be refused before it is used as a length.
  negative.RawData.DataSize = -1;
  EXPECT_THROW(ARSession::LoadSharedData(&negative), std::invalid_argument);
}

// Malformed bytes and a null buffer fail differently: the former raise invalid_argument, whereas
// null logs a warning and also raises ApplicationException. Callers that handle both need to catch
// both types.
TEST_F(SessionTest, EntityDataReachesTheEngineAndANullBufferIsAnError) {
  BringTo(ARSessionStatus::RUNNING);
  const std::vector<uint8_t> database = standin::trevane::WriteObjectDatabase({{1, "drum"}});
  ARSession::LoadEntityData(&database, ARSession::AREntityType::ENTITY_3DTRACKING);
  EXPECT_EQ(VxStandin_GetEntityDataSize(platform::native::kEntity3DTracking),
            static_cast<int64_t>(database.size()));
  const std::vector<uint8_t> notADatabase(1234, 7);
  EXPECT_THROW(ARSession::LoadEntityData(&notADatabase, ARSession::AREntityType::ENTITY_3DTRACKING),
               std::invalid_argument)
      << "bytes that are not an object database are the engine's invalid argument";

  const std::vector<uint8_t> wrongCoupling(100, 0);
  EXPECT_THROW(ARSession::LoadEntityData(&wrongCoupling, ARSession::AREntityType::ENTITY_SLAM_VPS),
               std::invalid_argument)
      << "a coupling record of the wrong size is the engine's invalid argument";

  log_->Clear();
  EXPECT_THROW(ARSession::LoadEntityData(nullptr, ARSession::AREntityType::ENTITY_SEG_MASK),
               OrvaneARSDK::ApplicationException);
  EXPECT_EQ(log_->Warnings("loadObjectData: input bytebuffer is null"), 1);
}

TEST_F(SessionTest, CameraTextureNameIsHandedToTheEngineAndWrappedOnce) {
  BringTo(ARSessionStatus::INIT);
  ARSession::SetCameraTextureNameAuto();
  auto texture = ARSessionManager::Instance().BackgroundTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->isExternal());
  ARSession::SetCameraTextureNameAuto();
  EXPECT_EQ(ARSessionManager::Instance().BackgroundTexture(), texture)
      << "the existing texture is pointed at the id";
}

// The camera config shares ownership of the native session, so Stop drops the SDK's own hold while
// the session and its frame live on. Releasing the config must come before the total count, which
// would otherwise still include them.
TEST_F(SessionTest, CameraConfigKeepsTheNativeSessionUntilItIsReleased) {
  BringTo(ARSessionStatus::RUNNING);
  auto cameraConfig = ARSession::GetCameraConfig();
  ASSERT_NE(cameraConfig, nullptr);
  EXPECT_EQ(VxStandin_CountLiveHandles("CameraConfig"), 1);
  ARSession::Stop();
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 1) << "an SDK object made from the session keeps it";
  EXPECT_EQ(VxStandin_CountLiveHandles("Frame"), 1);
  cameraConfig.reset();
  EXPECT_EQ(VxStandin_CountLiveHandles(nullptr), 0)
      << "the last owner letting go releases every native handle";

  log_->Clear();
  EXPECT_EQ(ARSession::GetCameraConfig(), nullptr);
  EXPECT_EQ(log_->Warnings("GetCameraConfig when there is no session, ignore it"), 1);
}

}  // namespace
}  // namespace sdk_test
