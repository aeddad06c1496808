// ARFrame against the tracking-engine stand-in: the gate in every session state, camera poses against the
// engine's own record, view matrix, time stamps, tracking state, display changes, the UV transform, mapping
// and alignment states, light estimate and intrinsics, and that every handle a query takes is given back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/engine/Screen.h"
#include "sdk/ARAnchor.h"
#include "sdk/ARFrame.h"
#include "sdk/ARNotYetAvailableException.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using platform::engine::Matrix4x4;
using platform::engine::Quaternion;
using platform::engine::Vector3;

class FrameTest : public SdkFixture {
 protected:
  // Reads the record of the newest engine frame, so call it before the next Update if the result
  // is to match the queries beside it. The struct starts zeroed, and a failed read is reported but
  // still returns those zeros, since a fatal assertion cannot be used in a function that returns a
  // value.
  static VxStandinFrameTruth Truth() {
    VxStandinFrameTruth truth{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&truth), 0) << "the engine produced a frame";
    return truth;
  }
  // The engine's SLAM pose of the last frame in the system frame: z mirrored.
  static Pose Expected(const VxStandinFrameTruth& t) {
    Pose p;
    p.position = Vector3(float(t.slamPosition[0]), float(t.slamPosition[1]), float(-t.slamPosition[2]));
    // Mirroring z reverses turns about x and y but leaves turns about z alone, hence the two
    // negated components. A quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0,
    // 0.707), while a position (1, 2, 3) becomes (1, 2, -3).
    p.rotation = Quaternion(float(-t.slamRotation[0]), float(-t.slamRotation[1]), float(t.slamRotation[2]),
                            float(t.slamRotation[3]));
    return p;
  }
  static void ExpectPose(const Pose& got, const Pose& want, const char* what) {
    EXPECT_NEAR(got.position.x, want.position.x, 1e-4f) << what;
    EXPECT_NEAR(got.position.y, want.position.y, 1e-4f) << what;
    EXPECT_NEAR(got.position.z, want.position.z, 1e-4f) << what;
    // A quaternion q and its negative describe the same rotation, so components cannot be compared
    // one by one. For unit quaternions the dot product is 1 or -1 exactly when the rotations
    // agree, and fabs accepts both signs.
    const float dot = got.rotation.x * want.rotation.x + got.rotation.y * want.rotation.y +
                      got.rotation.z * want.rotation.z + got.rotation.w * want.rotation.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << what;
  }
  static bool IsIdentity(const Pose& p) {
    // The comparison is exact because a closed gate should hand back a constant pose, not a
    // computed one. The matrix overload below allows a small error, as it is also used on a
    // product of two matrices.
    return p.position.x == 0 && p.position.y == 0 && p.position.z == 0 && p.rotation.x == 0 &&
           p.rotation.y == 0 && p.rotation.z == 0 && p.rotation.w == 1;
  }
  static bool IsIdentity(const Matrix4x4& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (std::fabs(m(r, c) - (r == c ? 1.0f : 0.0f)) > 1e-5f) return false;
    return true;
  }
};

TEST_F(FrameTest, ClosedGateAnswersNeutralValuesAndRaisesForAcquisitions) {
  const ARSessionStatus closed[] = {ARSessionStatus::STOPPED, ARSessionStatus::INIT,
                                    ARSessionStatus::RESUMED};
  // Eight values satisfy the argument check, so the exception expected further down comes from the
  // closed gate and not from a wrong count.
  const std::vector<float> uv(8, 0.5f);
  for (ARSessionStatus state : closed) {
    SCOPED_TRACE(static_cast<int>(state));
    BringTo(state);
    // Cleared after the state change, so that lines logged on the way to the state do not count
    // against the quiet answers checked at the end.
    log_->Clear();
    EXPECT_TRUE(IsIdentity(ARFrame::GetPose()));
    EXPECT_TRUE(IsIdentity(ARFrame::GetPose2()));
    EXPECT_TRUE(IsIdentity(ARFrame::GetDisplayPose()));
    EXPECT_TRUE(IsIdentity(ARFrame::GetViewMatrix()));
    EXPECT_EQ(ARFrame::GetTrackingState(), ARTrackable::TrackingState::STOPPED);
    EXPECT_EQ(ARFrame::GetTimestampNs(), 0);
    EXPECT_FALSE(ARFrame::IsDisplayGeometryChanged());
    EXPECT_FALSE(ARFrame::TextureIsAvailable());
    const ARLightEstimate light = ARFrame::GetLightEstimate();
    EXPECT_FALSE(light.Valid());
    EXPECT_EQ(light.PixelIntensity(), 1.0f);
    EXPECT_EQ(ARFrame::GetWorldMappingStatus(), ARWorldMappingState::NOT_AVAILABLE);
    EXPECT_EQ(ARFrame::GetAlignState(), ARAlignState::NONE);
    EXPECT_THROW(ARFrame::AcquirePointCloud(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::AcquireSegmentMask(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::AcquireCameraImageBytes(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::AcquireDepthImageBytes(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::AcquireCameraHDImageBytes(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::GetCameraMetadata(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::AcquireSceneMesh(), ARNotYetAvailableException);
    EXPECT_THROW(ARFrame::GetTransformDisplayUvCoords(uv), ARNotYetAvailableException);
    // An open gate logs the engine's mapping value on each query. Its absence shows that
    // NOT_AVAILABLE came from the gate, not from an engine that happened to report -1.
    EXPECT_EQ(log_->Errors("NDK world map status -1"), 0) << "a closed gate asks the engine nothing";
    EXPECT_TRUE(log_->lines().empty()) << "the closed gate answers quietly";
  }
}

TEST_F(FrameTest, RunningAndPausedAnswerFromTheLatestFrame) {
  BringTo(ARSessionStatus::RUNNING);
  ARSession::Update();
  // Taken right after Update and kept for the whole test: no further frame is requested, so the
  // same record also serves for the checks made after Pause.
  const VxStandinFrameTruth running = Truth();
  EXPECT_TRUE(ARFrame::TextureIsAvailable());
  ExpectPose(ARFrame::GetPose(), Expected(running), "the camera pose is the engine's pose mirrored in z");
  ExpectPose(ARFrame::GetPose2(), Expected(running), "GetPose2 is GetPose");
  ExpectPose(ARFrame::GetPoseInVessa(), Expected(running), "GetPoseInVessa is GetPose");
  ExpectPose(ARFrame::GetDisplayPose(), Expected(running), "without display rotation both poses agree");
  EXPECT_EQ(ARFrame::GetTimestampNs(), running.timestampNs);
  EXPECT_EQ(ARFrame::GetTrackingState(), ARTrackable::TrackingState::TRACKING);

  const Pose pose = ARFrame::GetPose();
  // Multiplying the view matrix by the camera's own transform, with unit scale, must cancel out to
  // the identity. This ties the two queries together without repeating how the view matrix is
  // built.
  const Matrix4x4 product =
      ARFrame::GetViewMatrix() * Matrix4x4::TRS(pose.position, pose.rotation, Vector3(1, 1, 1));
  EXPECT_TRUE(IsIdentity(product)) << "the view matrix inverts the camera pose";

  ARSession::Pause();
  EXPECT_FALSE(ARFrame::TextureIsAvailable()) << "the texture is only available while running";
  EXPECT_EQ(ARFrame::GetTimestampNs(), running.timestampNs)
      << "paused, the frame API answers from the last frame";
  ExpectPose(ARFrame::GetPose(), Expected(running), "paused pose");
  // Counted after both the running and the paused queries, so a handle leaked in either state
  // would show up here.
  EXPECT_EQ(VxStandin_CountLiveHandles("Camera"), 0) << "each camera query releases its camera";
  EXPECT_EQ(VxStandin_CountLiveHandles("Pose"), 0) << "each pose read destroys its pose object";
}

TEST_F(FrameTest, TrackingStateFollowsTheEngine) {
  // The scenario is loaded before the session starts, so tracking holds from second 0 and pauses
  // from 0.05 on.
  LoadEngineScenario(
      R"({"engine": {"tracking": [{"from": 0, "state": "TRACKING"}, {"from": 0.05, "state": "PAUSED"}]}})");
  BringTo(ARSessionStatus::RUNNING);
  EXPECT_EQ(ARFrame::GetTrackingState(), ARTrackable::TrackingState::TRACKING);
  ARSession::Update();
  ARSession::Update();
  // Confirms that two updates really carried the scenario past the switch. Without it, a shorter
  // frame interval would look like a wrong tracking state.
  ASSERT_GE(Truth().scenarioSeconds, 0.05);
  EXPECT_EQ(ARFrame::GetTrackingState(), ARTrackable::TrackingState::PAUSED);
}

TEST_F(FrameTest, DisplayGeometrySetIsReportedOnceThenTheEngineIsAsked) {
  BringTo(ARSessionStatus::RUNNING);
  EXPECT_FALSE(ARFrame::IsDisplayGeometryChanged()) << "the first frame saw no geometry change";
  ARSession::SetDisplayGeometry(1080, 1920);
  // The order of these calls matters: the first check uses up the pending report, and the rotation
  // check after it shares that report and so falls through to the engine. Swapping them would swap
  // their answers.
  EXPECT_TRUE(ARFrame::IsDisplayGeometryChanged()) << "a geometry handed to the engine is reported at once";
  EXPECT_FALSE(ARFrame::IsDisplayRotationChanged())
      << "the second check asks the engine, whose current frame predates the change";
  ARSession::Update();
  EXPECT_TRUE(ARFrame::IsDisplayGeometryChanged()) << "the engine's next frame carries the change";
}

TEST_F(FrameTest, UvTransformNeedsExactlyEightValuesInEveryState) {
  // STOPPED is included to show that the count is checked before the gate. With eight values a
  // closed gate raises ARNotYetAvailableException; with 0, 7 or 9 the argument error wins in both
  // states.
  for (ARSessionStatus state : {ARSessionStatus::STOPPED, ARSessionStatus::RUNNING}) {
    BringTo(state);
    for (size_t n : {size_t{0}, size_t{7}, size_t{9}}) {
      log_->Clear();
      try {
        ARFrame::GetTransformDisplayUvCoords(std::vector<float>(n, 0.0f));
        ADD_FAILURE() << n << " values must be refused";
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "inUVCoords is wrong");
      }
      EXPECT_EQ(log_->Errors("wrong inUVCoords"), 1);
    }
  }
  // Portrait (rotation 0): the stand-in turns its landscape picture a quarter clockwise, as a phone shows its
  // back camera's, mapping (u, v) to (1 - v, u).
  const auto out = ARFrame::GetTransformDisplayUvCoords({0, 0, 1, 0, 0, 1, 1, 1});
  const std::array<float, 8> want{1, 0, 1, 1, 0, 0, 0, 1};
  EXPECT_EQ(out, want);
}

TEST_F(FrameTest, MappingAndAlignmentStatesAreCheckedAgainstTheirRanges) {
  struct Case {
    int32_t mapping, align;
    ARWorldMappingState wantMapping;
    ARAlignState wantAlign;
  };
  // Legal mapping values run from -1 to 2 and legal alignment values from 0 to 3. Mapping -1 and
  // -2 give the same answer, but only -2 is out of range and warns. Alignment values outside the
  // range, 9 and -1, are answered as FAILED.
  const Case cases[] = {
      {2, 3, ARWorldMappingState::MAPPED, ARAlignState::SUCCESS},
      {-1, 2, ARWorldMappingState::NOT_AVAILABLE, ARAlignState::PROCESSING},
      {7, 9, ARWorldMappingState::NOT_AVAILABLE, ARAlignState::FAILED},
      {-2, -1, ARWorldMappingState::NOT_AVAILABLE, ARAlignState::FAILED},
  };
  BringTo(ARSessionStatus::RUNNING);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mapping);
    // The values are set before Update so that the new frame carries them; the log is cleared
    // afterwards so that only the two queries are counted.
    VxStandin_SetFrameStates(c.mapping, c.align);
    ARSession::Update();
    log_->Clear();
    EXPECT_EQ(ARFrame::GetWorldMappingStatus(), c.wantMapping);
    EXPECT_EQ(ARFrame::GetAlignState(), c.wantAlign);
    EXPECT_EQ(log_->Errors("NDK world map status " + std::to_string(c.mapping)), 1)
        << "every mapping query logs the engine's value";
    const bool badMapping = c.mapping < -1 || c.mapping > 2, badAlign = c.align < 0 || c.align > 3;
    // The warning speaks of GetMappingState although the query is GetWorldMappingStatus, so the
    // text has to be matched as logged. The count is checked for legal values too, where it must
    // be 0.
    EXPECT_EQ(log_->Warnings("GetMappingState: value is " + std::to_string(c.mapping) +
                             ", while legal min value is -1, max value is 2"),
              badMapping ? 1 : 0);
    EXPECT_EQ(log_->Warnings("GetAlignState: value is " + std::to_string(c.align) +
                             ", while legal min value is 0, max value is 3"),
              badAlign ? 1 : 0);
  }
}

TEST_F(FrameTest, LightEstimateAndIntrinsicsComeFromTheFrame) {
  LoadEngineScenario(R"({"engine": {"lightIntensity": 0.625,
      "intrinsics": {"fx": 510, "fy": 505, "cx": 321, "cy": 239, "distortion": [0.1, -0.02, 0.003, 0.0004, 0.5]}}})");
  // Asked before BringTo, while no session exists: the answer is a zero size, not an exception.
  EXPECT_EQ(ARFrame::ImageIntrinsics().ARImageDimensions, (std::array<int32_t, 2>{0, 0}))
      << "with no session there is nothing to ask";
  BringTo(ARSessionStatus::RUNNING);
  const ARLightEstimate light = ARFrame::GetLightEstimate();
  EXPECT_TRUE(light.Valid());
  EXPECT_FLOAT_EQ(light.PixelIntensity(), 0.625f);
  const ARCameraIntrinsics k = ARFrame::ImageIntrinsics();
  EXPECT_FLOAT_EQ(k.ARFocalLength.x, 510);
  EXPECT_FLOAT_EQ(k.ARFocalLength.y, 505);
  EXPECT_FLOAT_EQ(k.ARPrincipalPoint.x, 321);
  EXPECT_FLOAT_EQ(k.ARPrincipalPoint.y, 239);
  EXPECT_EQ(k.ARImageDimensions, (std::array<int32_t, 2>{640, 480}));
  EXPECT_EQ(k.ARDistortion, (std::vector<float>{0.1f, -0.02f, 0.003f, 0.0004f, 0.5f}));
  EXPECT_EQ(VxStandin_CountLiveHandles("LightEstimate"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("CameraIntrinsics"), 0);
  EXPECT_EQ(VxStandin_CountLiveHandles("Camera"), 0);
}

TEST_F(FrameTest, AnchorsByFilter) {
  for (ARSessionStatus state : {ARSessionStatus::STOPPED, ARSessionStatus::INIT, ARSessionStatus::RESUMED}) {
    BringTo(state);
    for (auto filter :
         {ARTrackableQueryFilter::ALL, ARTrackableQueryFilter::NEW, ARTrackableQueryFilter::UPDATED})
      EXPECT_TRUE(ARFrame::GetAnchors(filter).empty()) << "a closed gate lists no anchors";
  }
  BringTo(ARSessionStatus::RUNNING);
  Pose at;
  // Different positions keep the two anchors apart, so the order checks below mean something.
  at.position = Vector3(1, 0, -2);
  const auto first = ARSession::AddAnchor(at);
  at.position = Vector3(-3, 0.5f, 4);
  const auto second = ARSession::AddAnchor(at);
  ARSession::Update();
  const auto all = ARFrame::GetAnchors(ARTrackableQueryFilter::ALL);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], first) << "ALL answers the session's cached wrappers";
  EXPECT_EQ(all[1], second);
  // Empty even though both anchors were added just before this frame, so callers cannot use NEW to
  // discover fresh anchors.
  EXPECT_TRUE(ARFrame::GetAnchors(ARTrackableQueryFilter::NEW).empty()) << "NEW is always empty";
  const auto updated = ARFrame::GetUpdatedAnchors();
  ASSERT_EQ(updated.size(), 2u) << "a tracked frame updates every attached anchor";
  EXPECT_EQ(updated[0], first) << "updated anchors are the cached wrappers, in the engine's order";
  EXPECT_EQ(updated[1], second);
  EXPECT_EQ(VxStandin_CountLiveHandles("AnchorList"), 0) << "the native list is destroyed";
  ARSession::Pause();
  EXPECT_EQ(ARFrame::GetAnchors(ARTrackableQueryFilter::ALL).size(), 2u)
      << "paused, the last frame still answers";
}

TEST_F(FrameTest, AFrameWithoutTrackingUpdatesNoAnchor) {
  LoadEngineScenario(
      R"({"engine": {"tracking": [{"from": 0, "state": "TRACKING"}, {"from": 0.05, "state": "PAUSED"}]}})");
  BringTo(ARSessionStatus::RUNNING);
  const auto anchor = ARSession::AddAnchor(Pose());
  // Shows that the anchor does count as updated while tracking holds. Without this first result,
  // the empty list after the pause would prove little.
  EXPECT_EQ(ARFrame::GetUpdatedAnchors().size(), 1u);
  ARSession::Update();
  ARSession::Update();
  ASSERT_EQ(ARFrame::GetTrackingState(), ARTrackable::TrackingState::PAUSED);
  EXPECT_TRUE(ARFrame::GetUpdatedAnchors().empty());
  // Losing tracking affects only the updated list; the session goes on holding the anchor, so ALL
  // still returns it.
  EXPECT_EQ(ARFrame::GetAnchors(ARTrackableQueryFilter::ALL).size(), 1u)
      << "the anchor is still the session's";
}

}  // namespace
}  // namespace sdk_test
