#include <cmath>
#include <cstring>
#include <vector>

#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

using FrameTest = TrevaneFixture;

// The documented conversion back: UTM camera (x right, y down, z forward) = origin * N * Rx(180).
Rigid SlamToUtm(const NDKPoseData& pose) {
  // The product reads from right to left. The quaternion (1, 0, 0, 0), in x, y, z, w order, is a
  // half turn about x and turns the UTM camera axes (y down, z forward) into the SLAM camera axes
  // (y up, looking along -z). The reported pose then leads into the SLAM world, and the origin
  // from there into UTM.
  double position[3], rotation[4];
  VxStandin_GetSlamOrigin(position, rotation);
  const Rigid origin{{rotation[0], rotation[1], rotation[2], rotation[3]},
                     {position[0], position[1], position[2]}};
  return origin * TrevaneFixture::ToRigid(pose) * Rigid{{1, 0, 0, 0}, {}};
}

// Angle in radians of the single rotation that leads from one orientation to the other. Both
// quaternions must have unit length. A dot product of 0.5, for example, gives 2 * acos(0.5), which
// is 120 degrees.
double AngleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, so the sign is dropped. With it, two equal rotations of
  // opposite sign would come out a full turn apart.
  const double dot = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can lift the dot product of equal rotations slightly above 1, where acos returns NaN
  // and the EXPECT_LT checks would fail.
  return 2 * std::acos(std::min(1.0, dot));
}

TEST_F(FrameTest, RenderEventProducesFramesWithMonotonicTimestampsAndTheScenarioPose) {
  Load(kStillScenario);
  Start();
  int64_t previous = 0;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    ASSERT_NE(frame_, nullptr) << "render event 1 must produce a frame";
    int64_t ts = 0;
    api().VxArFrame_getTimestamp(session_, frame_, &ts);
    if (i > 0) {
      // The match is exact, so each frame must add the same truncated step. Timestamps worked out
      // afresh as i / 30 s would give 33,333,334 for the third difference (100,000,000 -
      // 66,666,666).
      EXPECT_EQ(ts - previous, 33'333'333) << "one frame step of 1/30 s in nanoseconds";
    }
    previous = ts;
  }
  const NDKPoseData pose = CameraPose();
  EXPECT_GT(std::hypot(pose.Tx, pose.Ty, pose.Tz), 0.1) << "the first poses are not at the SLAM origin";
  EXPECT_GT(AngleBetween(ToRigid(pose).q, Quat{}), 0.1) << "nor with the identity rotation";
  // The camera pose is the sensor's: held in portrait (the display's rotation 0, the phone level), the
  // landscape back camera's x axis (along its picture's columns) points down, as a phone's does.
  EXPECT_NEAR(ToRigid(pose).q.Rotate({1, 0, 0}).y, -1, 1e-6) << "the sensor's x axis points down in portrait";

  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  const Rigid utm = SlamToUtm(pose);
  EXPECT_NEAR(utm.t.x, truth.utmPosition[0], 1e-3);
  EXPECT_NEAR(utm.t.y, truth.utmPosition[1], 1e-3);
  EXPECT_NEAR(utm.t.z, truth.utmPosition[2], 1e-3);
  // The first frame is at t = 0, so four updates make three steps: 3 / 30 s at 1 m/s is 0.1 m.
  EXPECT_NEAR(utm.t.y, 4000000 + 3.0 / 30, 1e-3) << "walking north at 1 m/s, fourth frame at t = 0.1 s";
  EXPECT_LT(AngleBetween(utm.q, {truth.utmRotation[0], truth.utmRotation[1], truth.utmRotation[2],
                                 truth.utmRotation[3]}),
            1e-5)
      << "the documented conversion of the reported pose gives the ground truth without drift";
  // The camera looks north: its forward axis (-z in the SLAM camera frame, +z in UTM) is UTM +y.
  const Vec3 forward = utm.q.Rotate({0, 0, 1});
  // Forward has unit length, so a y of 1 also forces x and z to about 0. The tolerance on this
  // cosine still allows a tilt of roughly 0.0014 rad.
  EXPECT_NEAR(forward.y, 1.0, 1e-6);
}

TEST_F(FrameTest, BuiltInScenarioFilmsTheSiteFromAPoseAwayFromTheOrigin) {
  // Nothing is loaded before Start, which leaves the built-in scenario in place.
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  const NDKPoseData pose = CameraPose();
  EXPECT_GT(std::hypot(pose.Tx, pose.Ty, pose.Tz), 0.1)
      << "the built-in walk does not start at the SLAM origin";
  EXPECT_GT(AngleBetween(ToRigid(pose).q, Quat{}), 0.05);
  VxArImage* image = nullptr;
  ASSERT_EQ(api().VxArFrame_acquireCameraImage(session_, frame_, &image), VXAR_SUCCESS);
  const AImage* ndk = nullptr;
  api().VxArImage_getNdkImage(image, &ndk);
  uint8_t* y = nullptr;
  int32_t length = 0;
  ASSERT_EQ(api().AImage_getPlaneData(ndk, 0, &y, &length), 0);
  // One flag for each possible luma value. Their sum counts distinct brightness levels, so two
  // regions of equal luma would count once.
  int distinct[256] = {};
  // 97 shares no factor with a row width such as 640, so the samples drift across the columns
  // instead of reading the same few in each row.
  for (int32_t i = 0; i < length; i += 97)
    distinct[y[i]] = 1;
  int regions = 0;
  for (int v : distinct)
    regions += v;
  EXPECT_GE(regions, 4) << "the built-in scene shows several regions (sky, ground, facade, trees, people)";
  // y points into the image, so the release waits until the samples have been read.
  api().VxArImage_release(image);
}

// Mirror conjugations of a rigid pose: M * pose * M for M = diag(1, 1, -1) or diag(1, -1, 1).
Rigid MirrorZ(const Rigid& p) {
  // Mirroring z negates the z translation. A rotation about z keeps its sense, while rotations
  // about x and y reverse, hence the signs on q.x and q.y.
  return {{-p.q.x, -p.q.y, p.q.z, p.q.w}, {p.t.x, p.t.y, -p.t.z}};
}
Rigid MirrorY(const Rigid& p) {
  // The same rule with y as the mirrored axis. Applied after MirrorZ, the two leave q as (x, -y,
  // -z, w) and t as (x, -y, -z), which is the pose conjugated by a half turn about x.
  return {{-p.q.x, p.q.y, -p.q.z, p.q.w}, {p.t.x, -p.t.y, p.t.z}};
}

TEST_F(FrameTest, SystemsConversionChainAlignsTheSlamPoseWithTheUtmGroundTruth) {
  // The system turns the reported pose into its left-handed engine pose (z mirrored), then into the
  // camera matrix P (y mirrored), aligns once with a cloud pose (Tga = G * P^-1) and converts later
  // poses with Tga * P. With the stand-in's frames that must give the ground truth of later frames.
  Load(R"({"engine": {
    "trajectory": [{"t": 0, "position": [500000, 4000000, 11.5], "yawDeg": 10, "pitchDeg": 4},
                   {"t": 10, "position": [500006, 4000008, 12.0], "yawDeg": 80, "pitchDeg": -3, "rollDeg": 5}],
    "slamOrigin": {"position": [499999, 3999998, 11.0], "yawDeg": 33},
    "drift": {"positionPerMetre": 0, "yawDegPerMetre": 0}}})");
  // With steps of 1 s, the first frame is at t = 0 and the eight later ones end at t = 8 s, before
  // the last trajectory key at 10 s, so the compared pose is far from the one used for the
  // alignment.
  VxStandin_SetStepSeconds(1.0);
  Start();
  // Uses EXPECT because the ASSERT macros return without a value and do not compile in a lambda
  // that returns a Rigid.
  const auto truthNow = [] {
    VxStandinFrameTruth t{};
    EXPECT_EQ(VxStandin_GetLastFrameTruth(&t), 0);
    return Rigid{{t.utmRotation[0], t.utmRotation[1], t.utmRotation[2], t.utmRotation[3]},
                 {t.utmPosition[0], t.utmPosition[1], t.utmPosition[2]}};
  };
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // Truth and reported pose must come from the same frame here, since any motion between them
  // would be built into tga as a constant error. One alignment can serve the later frames because
  // the scenario sets both drift rates to 0.
  const Rigid tga = truthNow() * MirrorY(MirrorZ(ToRigid(CameraPose()))).Inverse();
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  const Rigid estimate = tga * MirrorY(MirrorZ(ToRigid(CameraPose())));
  const Rigid truth = truthNow();
  EXPECT_NEAR((estimate.t - truth.t).Norm(), 0, 1e-3) << "aligned SLAM positions follow the UTM ground truth";
  EXPECT_LT(AngleBetween(estimate.q, truth.q), 1e-4) << "and so do the rotations";
}

TEST_F(FrameTest, TrackingStateTimelineHoldsThePoseWhileLost) {
  Load(R"({"engine": {
    "trajectory": [{"t": 0, "position": [0, 0, 1.5]}, {"t": 10, "position": [0, 10, 1.5]}],
    "trackingLoss": [{"from": 0.1, "to": 0.2}],
    "tracking": [{"from": 0, "state": "TRACKING"}, {"from": 0.3, "state": "STOPPED"}]}})");
  VxStandin_SetStepSeconds(0.05);
  Start();
  // Frames come at t = 0, 0.05, 0.1 and so on up to 0.3. The loss includes its start and excludes
  // its end, so the frames at 0.1 and 0.15 are paused (1) and the one at 0.2 tracks again (0).
  // STOPPED (2) begins with the frame at 0.3.
  const int32_t expected[] = {0, 0, 1, 1, 0, 0, 2};
  NDKPoseData lastTracked{};
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(Update(), VXAR_SUCCESS);
    EXPECT_EQ(TrackingState(), expected[i]) << "frame " << i;
    const NDKPoseData pose = CameraPose();
    if (expected[i] == kTrackingStatePaused) {
      EXPECT_EQ(pose.Tz, lastTracked.Tz) << "while tracking is lost the last tracked pose holds";
    }
    // Paused frames must not overwrite this, or each would be compared with its predecessor and
    // not with the last tracked pose. Here frame 1 supplies the value for frames 2 and 3.
    if (expected[i] == kTrackingStateTracking) lastTracked = pose;
  }
}

TEST_F(FrameTest, DisplayGeometryChangeIsReportedOnceAndProjectionMatchesIntrinsics) {
  Load(kStillScenario);
  Start();
  api().VxArSession_setDisplayGeometry(session_, 1, 1920, 1080);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  int32_t changed = 0;
  api().VxArFrame_getDisplayGeometryChanged(session_, frame_, &changed);
  EXPECT_EQ(changed, 1) << "the frame after a display geometry call reports the change";
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  api().VxArFrame_getDisplayGeometryChanged(session_, frame_, &changed);
  EXPECT_EQ(changed, 0) << "and the next one does not";

  VxArCamera* camera = nullptr;
  api().VxArFrame_acquireCamera(session_, frame_, &camera);
  float projection[16], view[16];
  api().VxArCamera_getProjectionMatrix(session_, camera, 0.1f, 100.f, projection);
  api().VxArCamera_getViewMatrix(session_, camera, view);
  // The scale is twice the focal length over the visible width: 2 * 500 / 640 = 1.5625.
  EXPECT_FLOAT_EQ(projection[0], 2 * 500.f / 640.f)
      << "a 16:9 display shows all 640 of the picture's columns";
  // Keeping all 640 columns at 16:9 leaves 640 * 1080 / 1920 = 360 rows, so 60 are cropped at the
  // top and 60 at the bottom.
  EXPECT_FLOAT_EQ(projection[5], 2 * 500.f / 360.f) << "and the middle 360 of its 480 rows";
  // Matrices are column-major, so element 11 is the entry that copies -z into w for the
  // perspective divide.
  EXPECT_FLOAT_EQ(projection[11], -1.f);
  // The view matrix maps the camera's own position to the origin.
  const NDKPoseData pose = CameraPose(true);
  // Multiplies the view matrix by (Tx, Ty, Tz, 1). Elements 12 to 14 hold the translation.
  for (int row = 0; row < 3; ++row) {
    const float v = view[row] * pose.Tx + view[4 + row] * pose.Ty + view[8 + row] * pose.Tz + view[12 + row];
    EXPECT_NEAR(v, 0.f, 1e-4) << "row " << row;
  }

  VxArCameraIntrinsics* k = nullptr;
  api().VxArCameraIntrinsics_create(session_, &k);
  api().VxArCamera_getImageIntrinsics(session_, camera, k);
  float fx = 0, fy = 0, cx = 0, cy = 0, distortion[5] = {};
  int32_t w = 0, h = 0;
  api().VxArCameraIntrinsics_getFocalLength(session_, k, &fx, &fy);
  api().VxArCameraIntrinsics_getPrincipalPoint(session_, k, &cx, &cy);
  api().VxArCameraIntrinsics_getImageDimensions(session_, k, &w, &h);
  api().VxArCameraIntrinsics_getDistortion(session_, k, distortion);
  // The values are already in locals, so both handles can go before the checks.
  api().VxArCameraIntrinsics_destroy(session_, k);
  api().VxArCamera_release(camera);
  EXPECT_EQ(fx, 500.f);
  EXPECT_EQ(cx, 320.f);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_FLOAT_EQ(distortion[0], 0.05f);
}

TEST_F(FrameTest, MappingAlignAndLightAreScriptable) {
  Start();
  // Set before Update so that the next frame carries the states. Two different values show up a
  // mix-up between mapping and align.
  VxStandin_SetFrameStates(2, 3);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  int32_t mapping = 0, align = 0;
  api().VxArFrame_getMappingState(session_, frame_, &mapping);
  api().VxArFrame_getAlignState(session_, frame_, &align);
  EXPECT_EQ(mapping, 2);
  EXPECT_EQ(align, 3);
  VxArLightEstimate* light = nullptr;
  api().VxArLightEstimate_create(session_, &light);
  api().VxArFrame_getLightEstimate(session_, frame_, light);
  int32_t state = 0;
  float intensity = 0;
  api().VxArLightEstimate_getState(session_, light, &state);
  api().VxArLightEstimate_getPixelIntensity(session_, light, &intensity);
  api().VxArLightEstimate_destroy(light);
  EXPECT_EQ(state, 1) << "a tracking frame has a valid light estimate";
  EXPECT_FLOAT_EQ(intensity, 0.8f);
}

TEST_F(FrameTest, PointCloudLiesOnTheSceneSurfaces) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxArPointCloud* cloud = nullptr;
  ASSERT_EQ(api().VxArFrame_acquirePointCloud(session_, frame_, &cloud), VXAR_SUCCESS);
  int32_t count = 0;
  const float* data = nullptr;
  int64_t ts = 0, frameTs = 0;
  api().VxArPointCloud_getNumberOfPoints(session_, cloud, &count);
  api().VxArPointCloud_getData(session_, cloud, &data);
  api().VxArPointCloud_getTimestamp(session_, cloud, &ts);
  api().VxArFrame_getTimestamp(session_, frame_, &frameTs);
  // This also keeps the loop below from passing on an empty cloud.
  ASSERT_GT(count, 10) << "the camera sees the ground, the facade and a person";
  EXPECT_EQ(ts, frameTs);
  double position[3], rotation[4];
  VxStandin_GetSlamOrigin(position, rotation);
  const Rigid origin{{rotation[0], rotation[1], rotation[2], rotation[3]},
                     {position[0], position[1], position[2]}};
  for (int i = 0; i < count; ++i) {
    // Each point takes four floats: x, y, z in the SLAM frame and a value in (0, 1]. The move to
    // UTM has to happen in double, because near 4,000,000 neighbouring floats are 0.25 apart and
    // the 1 mm checks would mean nothing.
    const Vec3 p = origin.Apply({data[4 * i], data[4 * i + 1], data[4 * i + 2]});
    const bool onGround = std::abs(p.z - 10) < 1e-3;
    const bool onFacade = std::abs(p.y - 4000040) < 1e-3;
    // The person is an upright cylinder of radius 0.4 m around (500000, 4000008), so a hit lies
    // 0.4 m from that axis at whatever height.
    const bool onPerson = std::abs(std::hypot(p.x - 500000, p.y - 4000008) - 0.4) < 1e-3;
    EXPECT_TRUE(onGround || onFacade || onPerson)
        << "point " << i << " at " << p.x << " " << p.y << " " << p.z;
    EXPECT_GT(data[4 * i + 3], 0.f);
    EXPECT_LE(data[4 * i + 3], 1.f);
  }
  api().VxArPointCloud_release(cloud);
}

TEST_F(FrameTest, CouplingRecordOfOtherSizeIsRefusedAndOneOf320BytesIsDecodedAndKept) {
  Load(R"({"engine": {
    "trajectory": [{"t": 0, "position": [100, 200, 1.5], "yawDeg": 30}, {"t": 10, "position": [105, 208.66, 1.5], "yawDeg": 30}],
    "slamOrigin": {"position": [99, 199, 1.0], "yawDeg": 10},
    "drift": {"positionPerMetre": 0.05, "yawDegPerMetre": 0.5}}})");
  VxStandin_SetStepSeconds(0.5);
  Start();
  // The first update is at t = 0, so 21 of them take twenty steps of 0.5 s and reach the last key
  // at 10 s.
  for (int i = 0; i < 21; ++i)
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxStandinFrameTruth truth{};
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  const double before = std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
  EXPECT_GT(before, 0.1) << "10 m walked with 5 cm/m and 0.5 deg/m drift";
  // The path from (100, 200) to (105, 208.66) is 10 m long, and 10 m * 0.5 degrees per metre is 5
  // degrees.
  EXPECT_NEAR(truth.driftYawDeg, 5.0, 1e-3) << "yaw drift grows with the distance walked";
  EXPECT_NEAR(truth.walkedMetres, 10, 0.01);

  // The SDK's record: the cloud pose (ground truth here) and the SLAM pose as a left-handed engine pose.
  const SlamVpsCouplingRecord record = CouplingRecord(truth, CameraPose(), 1);
  // The first 320 bytes are a valid record and the extra one is zero, so the size alone can cause
  // the refusal.
  std::vector<uint8_t> bytes(321);
  std::memcpy(bytes.data(), &record, sizeof record);
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, kEntitySlamVps, 321, bytes.data()),
            VXAR_ERROR_INVALID_ARGUMENT)
      << "a coupling record is exactly 320 bytes";
  EXPECT_EQ(VxStandin_GetCouplingRecordCount(), 0);
  ASSERT_EQ(api().VxArSession_loadEntityModel(session_, kEntitySlamVps, 320, bytes.data()), VXAR_SUCCESS);
  SlamVpsCouplingRecord decoded{};
  ASSERT_EQ(VxStandin_GetLastCouplingRecord(&decoded), 1);
  EXPECT_EQ(decoded.quorX, record.quorX);
  EXPECT_EQ(decoded.sourceType, 1);
  EXPECT_EQ(decoded.couplingType, 1);

  // A step of 1 ms adds next to no walking, so a change in drift could come only from the record
  // just loaded.
  VxStandin_SetStepSeconds(0.001);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(VxStandin_GetLastFrameTruth(&truth), 0);
  const double after = std::hypot(truth.driftPosition[0], truth.driftPosition[1], truth.driftPosition[2]);
  EXPECT_NEAR(after, before, 0.01)
      << "the first record only tells the engine how its SLAM frame lies in UTM: the drift before it stays";
  EXPECT_NEAR(truth.driftYawDeg, 5.0, 0.01);

  // The size is right this time, but the all-zero quaternions have no length and describe no
  // rotation.
  SlamVpsCouplingRecord zero{};
  EXPECT_EQ(
      api().VxArSession_loadEntityModel(session_, kEntitySlamVps, 320, reinterpret_cast<uint8_t*>(&zero)),
      VXAR_ERROR_INVALID_ARGUMENT)
      << "a record without rotations is refused";
}

}  // namespace
}  // namespace standin::trevane::test
