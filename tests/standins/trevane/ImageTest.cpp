/*
 * Checks the camera, preview and depth images and the image metadata of simulated frames, both
 * their memory layout and their content. Each test starts a session, makes frames with Update,
 * acquires a handle from the current frame and reads it through the NDK-style calls. Content is
 * checked by predicting, from the reported pose or from plain geometry, what a given pixel must
 * show. Plane and metadata pointers belong to the acquired handle, so they are read before its
 * release.
 */
#include <cmath>
#include <cstring>
#include <utility>

#include "standins/trevane/scenario/SyntheticScene.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

// Adds a plane reader to the shared fixture, so that the tests check layout and pixels from one
// set of values.
class ImageTest : public TrevaneFixture {
 protected:
  // Plane layout of one image. The data pointers refer to the image's own memory and are valid
  // until the image is released. Entries past the number of planes read stay null or 0.
  struct Planes {
    int32_t width = 0, height = 0, format = 0;
    uint8_t* data[3] = {};
    int32_t length[3] = {};
    int32_t rowStride[3] = {};
    int32_t pixelStride[3] = {};
  };

  // Reads an image the way the SDK's image adapter does (plus the format and every plane's strides).
  Planes Read(VxArImage* image, int planes) {
    // The NDK image is a view of the acquired handle and is not released separately here.
    const AImage* ndk = nullptr;
    api().VxArImage_getNdkImage(image, &ndk);
    Planes p;
    EXPECT_EQ(api().AImage_getWidth(ndk, &p.width), 0);
    EXPECT_EQ(api().AImage_getHeight(ndk, &p.height), 0);
    EXPECT_EQ(api().AImage_getFormat(ndk, &p.format), 0);
    for (int i = 0; i < planes; ++i) {
      EXPECT_EQ(api().AImage_getPlaneData(ndk, i, &p.data[i], &p.length[i]), 0);
      EXPECT_EQ(api().AImage_getPlaneRowStride(ndk, i, &p.rowStride[i]), 0);
      EXPECT_EQ(api().AImage_getPlanePixelStride(ndk, i, &p.pixelStride[i]), 0);
    }
    // Asks for the plane just past the last one, which must be refused. The outputs are those of
    // plane 0, so the refused call has to leave them untouched for the caller's later checks.
    EXPECT_NE(api().AImage_getPlaneData(ndk, planes, &p.data[0], &p.length[0]), 0) << "no plane " << planes;
    return p;
  }
};

TEST_F(ImageTest, CameraAndPreviewImagesAreContiguousNv21) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  // Resolve gives plain function pointers, so both acquire calls go through the same checks with
  // their own sizes.
  struct Case {
    int32_t (*acquire)(VxArSession*, VxArFrame*, VxArImage**);
    int32_t width, height;
  } cases[] = {{api().VxArFrame_acquireCameraImage.Resolve(), 640, 480},
               {api().VxArFrame_acquireCameraPreviewImage.Resolve(), 1440, 1080}};
  for (const Case& c : cases) {
    VxArImage* image = nullptr;
    ASSERT_EQ(c.acquire(session_, frame_, &image), VXAR_SUCCESS);
    const Planes p = Read(image, 3);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.format, kImageFormatYuv420888);
    // The chroma rows are as wide in bytes as the luma rows: half as many samples, but V and U
    // interleaved.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(p.rowStride[i], c.width) << "row stride = width, plane " << i;
    EXPECT_EQ(p.pixelStride[0], 1);
    EXPECT_EQ(p.pixelStride[1], 2);
    EXPECT_EQ(p.pixelStride[2], 2);
    // For 640 x 480, V starts at byte 307200 and U at 307201.
    EXPECT_EQ(p.data[2], p.data[0] + c.width * c.height) << "the interleaved V/U block follows Y directly";
    EXPECT_EQ(p.data[1], p.data[2] + 1) << "NV21: V first, then U";
    EXPECT_EQ(p.length[0], c.width * c.height);
    // Starting one byte into the V/U block, the U plane must be one byte shorter than that block:
    // 460800 - 307201 = 153599 bytes at 640 x 480. A length of 153600 would reach past the end.
    EXPECT_EQ(p.data[1] + p.length[1], p.data[0] + c.width * c.height * 3 / 2)
        << "planes end inside the buffer";
    EXPECT_EQ(SyntheticScene::DecodeFrameMark(p.data[0], p.width, p.height, p.rowStride[0]), 0u)
        << "the first frame carries frame id 0";
    api().VxArImage_release(image);
  }
}

TEST_F(ImageTest, ImageShowsTheScenarioSceneAtThePoseTheEngineReports) {
  Load(kStillScenario);
  Start();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Update(), VXAR_SUCCESS);
  // Where the person's chest, the facade and the sky must appear, projected through the reported
  // SLAM pose converted with the documented conversion (UTM camera = origin * N * Rx(180)).
  double position[3], rotation[4];
  VxStandin_GetSlamOrigin(position, rotation);
  const Rigid origin{{rotation[0], rotation[1], rotation[2], rotation[3]},
                     {position[0], position[1], position[2]}};
  const Rigid utmCamera = origin * ToRigid(CameraPose()) * Rigid{{1, 0, 0, 0}, {}};
  // Pinhole projection with focal length 500 and centre (320, 240). A point 40 m ahead and 10 m to
  // the side lands 500 * 10 / 40 = 125 pixels from the centre.
  const auto project = [&](const Vec3& utm) {
    const Vec3 c = utmCamera.Inverse().Apply(utm);
    return std::pair{static_cast<int>(500 * c.x / c.z + 320), static_cast<int>(500 * c.y / c.z + 240)};
  };
  VxArImage* image = nullptr;
  ASSERT_EQ(api().VxArFrame_acquireCameraImage(session_, frame_, &image), VXAR_SUCCESS);
  const Planes p = Read(image, 3);
  // The person point is on the front of the body, 0.4 m before its axis. The sky point lies 60 m
  // behind the facade, high enough for the ray to pass over it.
  const struct {
    Vec3 point;
    SyntheticScene::Region region;
  } checks[] = {{{500000, 4000007.6, 11.0}, SyntheticScene::Person},
                {{500010, 4000040, 10.5}, SyntheticScene::Facade},
                {{500010, 4000100, 40.0}, SyntheticScene::Sky},
                {{500000, 4000004, 10.0}, SyntheticScene::Ground}};
  for (const auto& check : checks) {
    const auto [u, v] = project(check.point);
    // Must be an ASSERT, because u and v index the planes below.
    ASSERT_TRUE(u >= 0 && u < 640 && v >= 8 && v < 480)
        << "check point of region " << int(check.region) << " projects outside the image: " << u << "," << v;
    const SyntheticScene::Yuv expected = SyntheticScene::RegionColor(check.region);
    // One chroma row serves two luma rows, and clearing the lowest bit of u finds the V byte of
    // its pair. For u = 445 and v = 115, that is row 57, V at byte 444 and U at 445.
    const uint8_t* vu = p.data[2] + (v / 2) * p.rowStride[2] + (u & ~1);
    EXPECT_EQ(p.data[0][v * p.rowStride[0] + u], expected.y)
        << "luma of region " << int(check.region) << " at " << u << "," << v;
    EXPECT_EQ(vu[0], expected.v) << "V of region " << int(check.region);
    EXPECT_EQ(vu[1], expected.u) << "U of region " << int(check.region);
  }
  EXPECT_EQ(SyntheticScene::DecodeFrameMark(p.data[0], 640, 480, 640), 2u) << "third frame, frame id 2";
  api().VxArImage_release(image);
}

TEST_F(ImageTest, DepthImageOnlyWhenEnabledWithItsLayout) {
  Load(kStillScenario);
  // Starts with no enable bits. Start without an argument does deliver depth, as the next test
  // relies on.
  Start(0);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxArImage* image = nullptr;
  EXPECT_EQ(api().VxArFrame_acquireDepthImage(session_, frame_, &image), VXAR_ERROR_NOT_YET_AVAILABLE)
      << "no depth image while depth is not enabled";
  // A refused acquire leaves the handle null, so there is nothing to release.
  EXPECT_EQ(image, nullptr);

  // Enable bits apply live on a running session.
  api().VxArConfig_setEnableItem(session_, config_, kEnableItemDepth);
  ASSERT_EQ(api().VxArSession_configure(session_, config_), VXAR_SUCCESS);
  // The new setting is checked on a frame made after configure, not on the one already held.
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(api().VxArFrame_acquireDepthImage(session_, frame_, &image), VXAR_SUCCESS);
  const Planes p = Read(image, 1);
  EXPECT_EQ(p.width, 240);
  EXPECT_EQ(p.height, 180);
  EXPECT_EQ(p.format, kImageFormatDepth16);
  // 240 samples of 2 bytes fill 480 bytes, so each row ends in 32 bytes of padding and rows must
  // be stepped by the stride, not the width.
  EXPECT_EQ(p.rowStride[0], 512);
  EXPECT_EQ(p.pixelStride[0], 2);
  EXPECT_EQ(p.length[0], 512 * 180);
  uint16_t centre = 0;
  // Row 90, column 120 is the middle of the 240 x 180 image. memcpy reads the two bytes without
  // assuming alignment.
  std::memcpy(&centre, p.data[0] + 90 * 512 + 120 * 2, 2);
  // The optical axis meets the person's front 7.6 m ahead, minus 1/30 m walked.
  EXPECT_NEAR(centre, 7600 - 33, 10) << "depth samples are millimetres along the optical axis";
  api().VxArImage_release(image);
}

// The depth image is drawn with the depth camera's intrinsics, the ones the phone's depth library maps it
// with (and not the colour camera's, scaled): a level phone 1 m above flat ground faces a wall running
// slantwise from 5 m north (10 m west) to 15 m north (10 m east), and every pixel is as deep as what the ray
// through its centre meets under those intrinsics: the wall above the horizon, deeper to the east; the
// ground below it, deeper towards the horizon.
TEST_F(ImageTest, TheDepthImageFollowsTheDepthCamerasIntrinsics) {
  // A single trajectory key keeps the camera still, so the expected depths do not depend on the
  // frame time.
  Load(R"({"engine": {
    "slamOrigin": {"position": [500000, 4000000, 1.0], "yawDeg": 0},
    "trajectory": [{"t": 0, "position": [500000, 4000000, 1.0], "yawDeg": 0, "pitchDeg": 0}],
    "scene": {"groundZ": 0,
              "buildings": [{"from": [499990, 4000005], "to": [500010, 4000015], "height": 75}]}}})");
  Start();
  // Landscape left: the sensor is held as the display shows it, so its rows run down the scene.
  api().VxArSession_setDisplayGeometry(session_, 1, 2340, 1080);
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxArImage* image = nullptr;
  ASSERT_EQ(api().VxArFrame_acquireDepthImage(session_, frame_, &image), VXAR_SUCCESS);
  const Planes p = Read(image, 1);
  struct Intrinsics {
    double fx, fy, cx, cy;
  };
  const Intrinsics depthCamera{190.48125, 190.05032, 117.859085, 89.97056};
  // The colour camera's values scaled from 640 x 480 to 240 x 180: 500 * 240 / 640 = 187.5, and
  // the centre (320, 240) becomes (120, 90).
  const Intrinsics scaledColour{187.5, 187.5, 120, 90};
  // Millimetres along the optical axis (north) to what the ray through pixel (column, row) meets.
  const auto depthOf = [](const Intrinsics& k, int column, int row) {
    // The added 0.5 moves from the pixel's corner to its centre. Both results are slopes, metres
    // sideways or down per metre ahead.
    const double east = (column + 0.5 - k.cx) / k.fx, down = (row + 0.5 - k.cy) / k.fy;
    // Holds only where the ground is nearer than the wall. A pixel just below the horizon, such as
    // row 95, would meet the wall first, so pixels added to the list must lie clearly lower.
    if (down > 0) return 1000.0 / down;         // the ground, 1 m below
    // With east = slope * depth, depth = 10 + slope * depth / 2 solves to 10 / (1 - slope / 2).
    // Pixel (10, 20) has a slope of about -0.564 and so a depth of about 7.80 m.
    return 1000.0 * 10.0 / (1.0 - 0.5 * east);  // the wall: north = 10 + east / 2
  };
  struct Pixel {
    int column, row;
  };
  for (const Pixel px : {Pixel{10, 20}, Pixel{60, 50}, Pixel{118, 30}, Pixel{230, 10}, Pixel{10, 140},
                         Pixel{118, 160}, Pixel{230, 179}}) {
    uint16_t depth = 0;
    std::memcpy(&depth, p.data[0] + px.row * p.rowStride[0] + px.column * 2, 2);
    const double expected = depthOf(depthCamera, px.column, px.row);
    EXPECT_NEAR(depth, expected, 2.0)
        << "the depth camera's ray at column " << px.column << ", row " << px.row;
    // Guards the choice of pixels: the two predictions must differ by far more than the 2 mm
    // allowed above, or an image drawn with the scaled colour intrinsics could pass too.
    EXPECT_GT(std::abs(expected - depthOf(scaledColour, px.column, px.row)), 10.0)
        << "the pixel tells the two sets of intrinsics apart, column " << px.column << ", row " << px.row;
  }
  api().VxArImage_release(image);
}

TEST_F(ImageTest, MetadataAnswersItsTagsAndRefusesOthers) {
  Start();
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  VxArImageMetadata* metadata = nullptr;
  ASSERT_EQ(api().VxArFrame_acquireImageMetadata(session_, frame_, &metadata), VXAR_SUCCESS);
  const ACameraMetadata* ndk = nullptr;
  api().VxArImageMetadata_getNdkCameraMetadata(session_, metadata, &ndk);
  NdkCameraMetadata entry{};
  ASSERT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagLensAperture, &entry), Ok);
  EXPECT_EQ(entry.Type, Float);
  EXPECT_NE(entry.TypePadding[0] | entry.TypePadding[1] | entry.TypePadding[2], 0)
      << "like the NDK the padding after the type byte is not cleared, so readers must take the byte alone";
  EXPECT_EQ(entry.Count, 1);
  // Value is untyped, so the entry's type has to be checked before the cast.
  EXPECT_FLOAT_EQ(*static_cast<const float*>(entry.Value), 1.8f);
  ASSERT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagSensorSensitivity, &entry), Ok);
  EXPECT_EQ(entry.Type, Int32);
  EXPECT_GT(*static_cast<const int32_t*>(entry.Value), 0);
  ASSERT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagSensorExposureTime, &entry), Ok);
  EXPECT_EQ(entry.Type, Int64);
  // Exposure time is in nanoseconds, so this is 10 ms.
  EXPECT_EQ(*static_cast<const int64_t*>(entry.Value), 10'000'000);
  ASSERT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagColorCorrectionTransform, &entry), Ok);
  EXPECT_EQ(entry.Type, Rational);
  EXPECT_EQ(entry.Count, 9);
  // Index 4 is the middle of the 3 x 3 matrix, on its diagonal.
  EXPECT_EQ(static_cast<const NdkCameraMetadataRational*>(entry.Value)[4].Numerator, 1);
  ASSERT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagJpegGpsCoordinates, &entry), Ok);
  EXPECT_EQ(entry.Type, Double);
  EXPECT_EQ(entry.Count, 3);
  EXPECT_EQ(api().ACameraMetadata_getConstEntry(ndk, 0x10004, &entry), ErrorMetadataNotFound)
      << "a tag the metadata lacks answers -10004";

  int32_t count = 0;
  const uint32_t* tags = nullptr;
  ASSERT_EQ(api().ACameraMetadata_getAllTags(ndk, &count, &tags), Ok);
  // ASSERT, since the loop below reads tags up to this count.
  ASSERT_EQ(count, 6);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(api().ACameraMetadata_getConstEntry(ndk, tags[i], &entry), Ok)
        << "every listed tag is answered";
  // The forced status shows that an error from this call reaches the caller.
  VxStandin_InjectStatus("ACameraMetadata_getAllTags", ErrorUnknown);
  EXPECT_EQ(api().ACameraMetadata_getAllTags(ndk, &count, &tags), ErrorUnknown);
  // Released before the last read on purpose: ndk is now stale, and the next call must report that
  // instead of answering.
  api().VxArImageMetadata_release(metadata);
  EXPECT_EQ(api().ACameraMetadata_getConstEntry(ndk, kTagLensAperture, &entry), ErrorInvalidParameter)
      << "metadata of a released handle is refused";
  EXPECT_EQ(CallerFaults().staleHandles, 1) << "reading the metadata of a released handle is a caller fault";
  // The fault was provoked deliberately, so its count is cleared before the test ends.
  VxStandin_ClearCallerFaults();
}

}  // namespace
}  // namespace standin::trevane::test
