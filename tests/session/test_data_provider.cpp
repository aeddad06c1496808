// The per-frame data provider over the real SDK and the tracking-engine stand-in: status memo, time stamps,
// intrinsics, metadata, display coordinates, the site-aligned camera pose against the scenario's ground
// truth, and the ask-for-a-pose reason written by the engine's notify thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/GlobalStatic.h"
#include "platform/engine/WallClock.h"
#include "platform/render/ImageCodec.h"
#include "sdk/ARCameraMetadataRational.h"
#include "sdk/ARCameraMetadataValue.h"
#include "tests/session/SessionFixture.h"

namespace session_test {
namespace {

using OrvaneARSDK::ARCameraMetadataValue;
using platform::engine::ScreenOrientation;
using Reason = TrevaneDataProvider::SLAMAskVpsReason;
using Virelia::Trevane::SlamSessionStatus;

// A walk with turns, no drift, a tracking loss and a stop, at 30 frames per second.
constexpr const char* kWalkScenario = R"({"engine": {
  "slamOrigin": {"position": [351200.4, 3456779.7, 5.5], "yawDeg": 15},
  "trajectory": [
    {"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5, "rollDeg": 0},
    {"t": 2, "position": [351203, 3456786, 5.7], "yawDeg": 70, "pitchDeg": -8, "rollDeg": 3},
    {"t": 4, "position": [351190, 3456795, 5.6], "yawDeg": 200, "pitchDeg": 10, "rollDeg": -2}
  ],
  "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0},
  "trackingLoss": [{"from": 0.21, "to": 0.41}],
  "tracking": [{"from": 0, "state": "TRACKING"}, {"from": 0.61, "state": "STOPPED"}],
  "reasons": [{"t": 0.1, "reason": "SHAKE"}]
}})";

// The same walk tracked throughout.
constexpr const char* kTrackedWalkScenario = R"({"engine": {
  "slamOrigin": {"position": [351200.4, 3456779.7, 5.5], "yawDeg": 15},
  "trajectory": [
    {"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5, "rollDeg": 0},
    {"t": 2, "position": [351203, 3456786, 5.7], "yawDeg": 70, "pitchDeg": -8, "rollDeg": 3},
    {"t": 4, "position": [351190, 3456795, 5.6], "yawDeg": 200, "pitchDeg": 10, "rollDeg": -2}
  ],
  "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0}
}})";

VxStandinFrameTruth Truth() {
  VxStandinFrameTruth t{};
  EXPECT_EQ(VxStandin_GetLastFrameTruth(&t), 0);
  return t;
}

Posed CloudPoseOf(const VxStandinFrameTruth& t) {
  return {{t.utmPosition[0], t.utmPosition[1], t.utmPosition[2]},
          {t.utmRotation[0], t.utmRotation[1], t.utmRotation[2], t.utmRotation[3]}};
}

// Starts the host and adds the provider but leaves the session closed, so that a test can look at
// the provider before any frame exists. Tests that need a live frame call Open themselves.
class DataProviderTest : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    StartHost();
    AddProvider();
  }
  // The scenario is loaded before the session opens, and one frame is run so that Truth and the
  // per-frame getters have a current frame to answer from. Tests set the orientation, position
  // offset or callback first when these must already hold for that frame.
  void Open(const char* scenario = kWalkScenario) {
    LoadEngineScenario(scenario);
    OpenSession();
    Frame();
  }
};

// Open is deliberately not called here: each getter must give its neutral value with no session
// behind it.
TEST_F(DataProviderTest, StoppedSessionAnswersNeutralValues) {
  EXPECT_EQ(provider_->GetStatus(), SlamSessionStatus::None) << "no session: status None";
  EXPECT_EQ(provider_->GetTimestamp(), 0) << "no session: time stamp 0";
  EXPECT_EQ(provider_->VerificationData6(), platform::engine::Vector3(0, 0, 0)) << "no frame, no metadata";
  // A zero vector alone could not tell a skipped read from a failed one; the absence of the error
  // line does.
  EXPECT_FALSE(LoggedStartingWith("TrevaneDataProvider VerificationData6 error: ", LogType::Error))
      << "without a frame the metadata is not touched";
  EXPECT_EQ(provider_->GetCurrentFrameForRendering(), nullptr) << "no camera texture while not running";
  EXPECT_EQ(provider_->GetImageTime().timeStamp, "0");
}

TEST_F(DataProviderTest, StatusFollowsTrackingAndIsMemoisedPerFrame) {
  Open();
  int frames = 0;
  bool sawLost = false, sawNone = false;
  // The loop ends at 0.8 s, past the tracking loss (0.21 to 0.41 s) and the start of the stop
  // (0.61 s). With frames a thirtieth of a second apart, none falls exactly on these limits, so
  // the expected state is never a matter of rounding.
  while (Truth().scenarioSeconds < 0.8) {
    const VxStandinFrameTruth truth = Truth();
    const SlamSessionStatus expected = truth.trackingState == 0   ? SlamSessionStatus::Tracking
                                       : truth.trackingState == 1 ? SlamSessionStatus::LostTracking
                                                                  : SlamSessionStatus::None;
    SCOPED_TRACE("t = " + std::to_string(truth.scenarioSeconds));
    EXPECT_EQ(provider_->GetStatus(), expected) << "TRACKING -> 100, PAUSED -> 101, STOPPED -> 0";
    EXPECT_EQ(provider_->GetStatus(), expected) << "a second call in the frame answers the same";
    // These flags keep the test from passing on a walk that never left Tracking.
    sawLost |= expected == SlamSessionStatus::LostTracking;
    sawNone |= expected == SlamSessionStatus::None;
    ++frames;
    const auto& memo = provider_->statusMemo();
    // One entry per frame, although GetStatus ran twice: the third frame gives 3 entries, the
    // seventh still 5. A second call that added its own entry would break the count in the early
    // frames.
    EXPECT_EQ(memo.size(), std::min<std::size_t>(frames, 5)) << "the memo holds at most 5 frames";
    // The memo's key is the time stamp as a double, so the expected value goes through the same
    // conversion. Above 2^53 ns a double no longer holds every integer, but both sides round
    // alike.
    EXPECT_EQ(memo.back().first, static_cast<double>(provider_->GetTimestamp()))
        << "the current frame's entry stays after trimming";
    // Advancing last means the first pass checks the frame that Open made.
    Frame();
  }
  EXPECT_TRUE(sawLost && sawNone) << "the walk covers a tracking loss and a stop";
}

TEST_F(DataProviderTest, FrameValues) {
  Open();
  EXPECT_EQ(provider_->GetTimestamp(), Truth().timestampNs) << "the frame time stamp in nanoseconds";

  const auto intrinsics = provider_->GetCameraIntrinsics();
  EXPECT_FLOAT_EQ(intrinsics.FocalLength.x, 500.0f);
  EXPECT_FLOAT_EQ(intrinsics.PrincipalPoint.y, 240.0f);
  EXPECT_EQ(intrinsics.ImageDimensions, (std::array<std::int32_t, 2>{640, 480}));
  EXPECT_EQ(intrinsics.ARDistortion, (std::vector<float>{0.05f, -0.01f, 0, 0, 0}));
  const auto fresh = provider_->GetCameraIntrinsics_New();
  EXPECT_EQ(fresh.ARDistortion, intrinsics.ARDistortion) << "the SDK branch reads the same frame values";

  // With the online preference the intrinsics the engine last reported online are served.
  OrvaneARSDK::ARCameraIntrinsics online({510, 505}, {322, 238}, {640, 480}, {0.1f, 0, 0, 0, 0});
  // The callback delivers the online record, and the preference set next selects it: the focal
  // length read changes from the frame's 500 to 510.
  Virelia::Trevane::TrevaneSession::OnOnlineCameraCallback(online);
  PreferenceManager::useOnlineCameraIntrinsics = true;
  const auto fromOnline = provider_->GetCameraIntrinsics();
  EXPECT_FLOAT_EQ(fromOnline.FocalLength.x, 510.0f) << "the online preference serves the online record";
  EXPECT_EQ(fromOnline.ARDistortion, online.ARDistortion);

  const auto metadata = provider_->VerificationData6();
  // The exposure time of 1e7 ns is 10 ms. It lies below 2^24, so a float holds it exactly and the
  // comparison needs no tolerance.
  EXPECT_EQ(metadata, platform::engine::Vector3(1.8f, 100.0f, 1e7f))
      << "aperture (float), sensitivity (int) and exposure time (long, ns)";

  // Clock readings before and after the call bracket utcTime, since the exact millisecond of the
  // call cannot be known.
  const Virelia::Trevane::ImageTime before{
      std::to_string(GlobalStatic::GetTimeStampFromLocal(platform::engine::WallClock::Current()->Now())), ""};
  const auto time = provider_->GetImageTime();
  const std::int64_t after =
      GlobalStatic::GetTimeStampFromLocal(platform::engine::WallClock::Current()->Now());
  // The two fields come from different clocks in different units: timeStamp is the frame's own
  // stamp in nanoseconds, utcTime the wall clock in milliseconds.
  EXPECT_EQ(time.timeStamp, std::to_string(Truth().timestampNs));
  EXPECT_GE(std::stoll(time.utcTime), std::stoll(before.utcTime)) << "utcTime is local milliseconds of now";
  EXPECT_LE(std::stoll(time.utcTime), after);
  EXPECT_NE(provider_->GetCurrentFrameForRendering(), nullptr) << "the camera texture while running";
}

TEST_F(DataProviderTest, DebugCaptureOfTheCameraTexture) {
  Open();
  EXPECT_FALSE(provider_->GetImageBytesForCV().IsAvailable) << "the provider hands out no CPU images";
  EXPECT_FALSE(provider_->GetImageBytesForVPS().IsAvailable);
  const auto capture = provider_->GetImageBytesForVPSUsingBlit();
  ASSERT_TRUE(capture.IsAvailable);
  // Size counts the raw pixels, 1920 * 1080 * 3 = 6,220,800, not the length of the PNG that the
  // handle refers to.
  EXPECT_EQ(capture.Size, 6220800) << "1920 x 1080 RGB";
  const auto decoded = platform::render::ImageCodec::Decode(*capture.ImageHandle());
  ASSERT_TRUE(decoded.has_value()) << "the capture is a PNG";
  EXPECT_EQ(decoded->width(), 1920);
  EXPECT_EQ(decoded->height(), 1080);
}

TEST_F(DataProviderTest, MetadataValueReader) {
  using V = ARCameraMetadataValue;
  struct Case {
    const char* name;
    std::vector<V> values;
    float expected;
  };
  // The first float wins wherever it stands. Without one, only the last value counts: int, long
  // and double are converted, while a byte or a rational gives 0. There is no falling back to an
  // earlier value, so int 3 followed by byte 9 gives 0, not 3.
  const Case cases[] = {
      {"empty", {}, 0.0f},
      {"only int 2", {V(std::int32_t{2})}, 2.0f},
      {"first float wins", {V(std::int32_t{7}), V(1.5f), V(2.5f)}, 1.5f},
      {"last decides: long", {V(std::int8_t{1}), V(std::int64_t{10'000'000})}, 1e7f},
      {"last decides: double", {V(std::int32_t{3}), V(0.25)}, 0.25f},
      {"last is a byte", {V(std::int32_t{3}), V(std::int8_t{9})}, 0.0f},
      {"rational", {V(OrvaneARSDK::ARCameraMetadataRational{1, 2})}, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TrevaneDataProvider::GetFloatFromMetadata(c.values), c.expected) << c.name;
}

TEST_F(DataProviderTest, DisplayUvsFollowTheDisplayGeometry) {
  engine_->screen().SetOrientation(ScreenOrientation::LandscapeLeft);
  Open();
  // Fitted by width, a 640 x 480 picture shows 640 * 9 / 16 = 360 of its 480 rows. The 120 hidden
  // rows split evenly, an eighth of the height at each edge, hence v from 0.125 to 0.875.
  const auto uv = provider_->GetTextureDisplayUvs();
  // The 16:9 screen shows the 4:3 picture covering it: the middle 3/4 of the picture's rows.
  EXPECT_EQ(uv.TopLeft, platform::engine::Vector2(0, 0.875f))
      << "landscape left is the texture's own orientation";
  EXPECT_EQ(uv.BottomLeft, platform::engine::Vector2(0, 0.125f));
  EXPECT_EQ(uv.TopRight, platform::engine::Vector2(1, 0.875f));
  EXPECT_EQ(uv.BottomRight, platform::engine::Vector2(1, 0.125f));

  engine_->screen().SetOrientation(ScreenOrientation::Portrait);
  // The new geometry is handed to the session and a frame is run before the coordinates are read
  // again.
  ARSession::SetDisplayGeometry(engine_->screen().width(), engine_->screen().height());
  Frame();
  const auto portrait = provider_->GetTextureDisplayUvs();
  EXPECT_EQ(portrait.TopLeft, platform::engine::Vector2(0, 0.125f))
      << "portrait turns the quad a quarter (the picture's left edge along the screen's top), the screen's "
         "width showing 3/4 of the picture's rows";
  EXPECT_EQ(portrait.BottomRight, platform::engine::Vector2(1, 0.875f));
  // The list holds u, v pairs: its first pair is the TopLeft and its last the BottomRight checked
  // above.
  EXPECT_EQ(provider_->transformedUVCoords(),
            (std::vector<float>{0, 0.125f, 1, 0.125f, 0, 0.875f, 1, 0.875f}))
      << "the transformed coordinates are kept";
}

TEST_F(DataProviderTest, CameraPoseFollowsTheGroundTruthAfterAlignment) {
  engine_->screen().SetOrientation(ScreenOrientation::LandscapeLeft);
  // The offset lies next to the walk, which keeps scene coordinates small: at 2 s the scene
  // position is about (-3, 5.7, -6). Floats near 3,456,780 are 0.25 apart, too coarse for the
  // millimetre checks below. Both offset values are whole numbers that a float holds exactly.
  ResourceManager::m_PositionOffset.offset = {351200.0f, 3456780.0f};
  // The alignment is computed once and must hold for the whole walk, so this scenario has neither
  // drift nor a tracking loss.
  Open(kTrackedWalkScenario);
  // Align at the first frame with the cloud pose of that moment (the scenario's ground truth).
  VireConversion::calculateSlam2VpsTransform(provider_->GetSlamPose(), CloudPoseOf(Truth()));
  int checked = 0;
  while (Truth().scenarioSeconds < 4.2) {
    for (int i = 0; i < 9; ++i)
      Frame();
    // Truth is read after the frames have run, so that it and the provider's poses describe the
    // same frame.
    const VxStandinFrameTruth truth = Truth();
    ASSERT_EQ(truth.trackingState, 0);
    SCOPED_TRACE("t = " + std::to_string(truth.scenarioSeconds));
    const Posed utm = VireConversion::SlamPose2VpsPose(provider_->GetSlamPose());
    const Posed expected = CloudPoseOf(truth);
    // SLAM poses are single precision: a few micrometres at tens of metres from the SLAM origin.
    EXPECT_LT(Vector3d::Distance(utm.position, expected.position), 1e-3)
        << "the aligned SLAM pose is the ground-truth UTM pose";
    // The absolute value is needed because q and -q are the same rotation. The dot product is the
    // cosine of half the angle between the two, so this bound allows about 0.00009 rad, or 0.005
    // degrees.
    EXPECT_GT(std::abs(Quaterniond::Dot(utm.rotation, expected.rotation)), 1.0 - 1e-9);

    const OrvaneARSDK::Pose scene = provider_->GetCameraPose();
    EXPECT_NEAR(scene.position.x, 351200.0 - expected.position.x, 1e-3) << "scene x = offset.x - easting";
    EXPECT_NEAR(scene.position.y, expected.position.z, 1e-3) << "scene y = height";
    EXPECT_NEAR(scene.position.z, 3456780.0 - expected.position.y, 1e-3) << "scene z = offset.y - northing";
    ++checked;
  }
  // Nine frames are 0.3 s, so 4.2 s give about 14 checks; the bound catches a loop that ended
  // early.
  EXPECT_GT(checked, 10) << "the walk is checked at many frames";
}

TEST_F(DataProviderTest, ReasonFromTheEngineThread) {
  // Registered before the session opens, so that the ask the scenario raises at 0.1 s finds the
  // callback in place.
  ARSession::SetSlamStateCallback(&TrevaneDataProvider::OnSlamStateCallback);
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::UNDEFINE) << "no ask at start";
  Open();
  while (Truth().scenarioSeconds < 0.2)
    Frame();
  // The notify thread delivers on its own; wait for it (not a timing check: the bound only ends a hang).
  for (int i = 0; i < 5000 && provider_->GetSlamAskVpsReason() == Reason::UNDEFINE; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait above only looked at the ask, which leaves it pending; this call returns it and
  // clears it in one go.
  EXPECT_EQ(provider_->TakeSlamAskVpsReason(), Reason::SHAKE) << "the engine's ask arrives as its code";
  EXPECT_EQ(provider_->GetSlamAskVpsReason(), Reason::UNDEFINE) << "taking the ask resets it";
  // The engine thread stores the ask, then writes its line: the line may come a moment after the ask.
  const char* line = " VerificationData7 => OnSlamStateCallback OnRequestVpsReason callback vps req Reason 1";
  for (int i = 0; i < 5000 && !LoggedStartingWith(line, LogType::Log); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(LoggedStartingWith(line, LogType::Log));
}

TEST_F(DataProviderTest, ReasonSetGetReset) {
  TrevaneDataProvider::SetSLAMAskVpsReason(Reason::YAW_OUTOFBOUNDARY);
  // Compared as integers because the engine passes its reasons as plain int codes, so the numeric
  // values matter.
  EXPECT_EQ(static_cast<int>(provider_->GetSlamAskVpsReason()), 4);
  EXPECT_TRUE(
      LoggedStartingWith("TrevaneDataProvider SetSLAMAskVpsReason reason: YAW_OUTOFBOUNDARY", LogType::Log));
  provider_->ResetSlamAskVpsReason();
  EXPECT_EQ(static_cast<int>(provider_->GetSlamAskVpsReason()), -1);
}

// The engine thread writes asks while the main thread takes them. An ask written while the main thread
// handles the previous one must stay pending: the last ask of every round is seen by some take.
TEST_F(DataProviderTest, AskWrittenDuringATakeIsNeverLost) {
  VireLog::m_UseLog = false;  // the stress writes many lines
  constexpr int kRounds = 300;
  for (int round = 0; round < kRounds; ++round) {
    TrevaneDataProvider::ResetStatics();
    std::atomic<bool> done{false};
    // RESUME is sent once, after all the SHAKE asks, which makes it recognisable as the last ask
    // of the round. done is set only after it was written.
    std::thread engineThread([&] {
      for (int i = 0; i < 50; ++i)
        TrevaneDataProvider::OnSlamStateCallback(static_cast<int>(Reason::SHAKE));
      TrevaneDataProvider::OnSlamStateCallback(static_cast<int>(Reason::RESUME));
      done.store(true);
    });
    bool sawLast = false;
    // Earlier asks may overwrite each other unseen; only the last one has to turn up. The |=
    // evaluates its right side on each pass, whereas a short-circuiting || would stop taking once
    // RESUME had been seen.
    while (!done.load())
      sawLast |= provider_->TakeSlamAskVpsReason() == Reason::RESUME;
    // Joined before the assertion, because a failing ASSERT returns from the test and destroying a
    // thread that is still joinable ends the process.
    engineThread.join();
    // RESUME may be written after the loop's last take but before done is read as true. It is then
    // still pending, and this take picks it up.
    sawLast |= provider_->TakeSlamAskVpsReason() == Reason::RESUME;
    ASSERT_TRUE(sawLast) << "round " << round << ": the last ask of the engine thread was lost";
  }
}

}  // namespace
}  // namespace session_test
