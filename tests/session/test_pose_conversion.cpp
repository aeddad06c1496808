// Pose conversions between the SLAM, UTM and scene frames: the alignment at UTM scale, the failure path for
// poses that give no finite transform, the scene pose per screen orientation, the calibrated path and the
// YUV dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/render/ImageCodec.h"
#include "tests/session/SessionFixture.h"

namespace session_test {
namespace {

using platform::engine::Quaternion;
using platform::engine::ScreenOrientation;
using platform::engine::Vector3;

// Both parts are stored as given, with no normalising here, so callers pass unit quaternions. A
// NaN also goes straight in, which the non-finite test relies on.
OrvaneARSDK::Pose SlamPose(Vector3 position, Quaternion rotation) {
  OrvaneARSDK::Pose p;
  p.position = position;
  p.rotation = rotation;
  return p;
}

// Same rotation: q and -q are one rotation.
double RotationGap(const Quaterniond& a, const Quaterniond& b) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations, so
  // the result is about angle² / 8. A limit of 1e-12 therefore allows roughly 2.8e-6 rad. Inputs
  // of another length would shift the result, so both must be normalised.
  return 1.0 - std::abs(Quaterniond::Dot(a, b));
}

// Lets the tests write rough components and still get a rotation: (0.1, -0.6, 0.2, 0.7) has a
// squared length of 0.90 and is divided by about 0.949. Four zeros would divide by zero and give
// NaN.
Quaterniond Unit(double x, double y, double z, double w) {
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  return {x / n, y / n, z / n, w / n};
}

class PoseConversionTest : public SessionFixture {};

// The alignment has to satisfy Tga * P = V, with P the SLAM camera matrix and V the cloud pose
// matrix. Making P the identity leaves Tga = V, so the result can be compared with a plain TRS
// without relying on the inverse.
TEST_F(PoseConversionTest, IdentitySlamPoseMakesTheTransformTheCloudPose) {
  const Posed g{{351200.37, 3456780.81, 5.5}, Unit(0.1, -0.6, 0.2, 0.7)};
  const Matrix4x4d p = VireConversion::SlamCameraMatrix(OrvaneARSDK::Pose::identity());
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(p[i], Matrix4x4d::identity[i], 1e-15)
        << "an identity SLAM pose is the identity camera matrix";

  const Matrix4x4d tga = VireConversion::calculateSlam2VpsTransform(OrvaneARSDK::Pose::identity(), g);
  const Matrix4x4d v = Matrix4x4d::TRS(g.position, g.rotation, Vector3d::one);
  for (int i = 0; i < 16; ++i) {
    // Doubles near the northing 3456780.81 are about 4.7e-10 apart, so 1e-9 leaves only around two
    // steps of rounding. The stored matrix below is compared exactly because it must be the same
    // values, not a second computation.
    EXPECT_NEAR(tga[i], v[i], 1e-9) << "with P = identity the SLAM-to-UTM transform is TRS of the cloud pose";
    EXPECT_EQ(VireConversion::Tga[i], tga[i]) << "the returned matrix is a copy of the stored Tga";
  }
  EXPECT_TRUE(LoggedStartingWith("VireConversion calculateSlam2VpsTransform: Tca:  1 0 0 ", LogType::Log))
      << "the alignment logs its three matrices, row by row";
}

// One SLAM pose and the cloud pose of the same moment; a second SLAM pose must land where the same rigid
// SLAM-to-UTM transform takes it.
struct RoundTripCase {
  // Shown by SCOPED_TRACE, so that a failure inside the shared loop tells which case it belongs
  // to.
  const char* name;
  Vector3 slamPosition;
  Quaternion slamRotation;
  // Double precision is needed here: floats near a northing of 3.4 million are 0.25 m apart, far
  // coarser than the 1e-6 the test demands.
  Posed cloud;
};

TEST_F(PoseConversionTest, RoundTripReturnsTheCloudPoseAtUtmScale) {
  const RoundTripCase cases[] = {
      {"tilted",
       {1.5f, 1.2f, -3.0f},
       Quaternion::Euler(10, 35, 5),
       {{351200.37, 3456780.81, 5.5}, Unit(0.7, 0.05, -0.1, 0.7)}},
      {"far walk",
       {-250.25f, 3.5f, 812.75f},
       Quaternion::Euler(-5, 200, 2),
       {{351890.12, 3457391.66, 12.25}, Unit(0.66, -0.26, 0.26, 0.66)}},
      // m00 of the camera matrix is exactly 0: elimination without row exchange divides by it.
      {"zero first pivot",
       {2.0f, 0.5f, -1.0f},
       Quaternion(0.5f, 0.5f, 0.5f, 0.5f),
       {{351201.0, 3456781.0, 4.0}, Unit(0.5, -0.5, 0.5, 0.5)}},
      {"quarter turn east",
       {0.25f, 1.4f, 0.75f},
       Quaternion::Euler(0, 90, 0),
       {{351300.5, 3456700.25, 6.0}, Quaterniond::identity}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = SlamPose(c.slamPosition, c.slamRotation);
    // The result is kept in the static Tga, which both SlamPose2VpsPose calls below read. Each
    // case must therefore align before it converts, and each alignment replaces that of the case
    // before.
    VireConversion::calculateSlam2VpsTransform(s, c.cloud);
    ASSERT_TRUE(VireConversion::IsFinite(VireConversion::Tga))
        << "a rigid SLAM pose gives a finite transform";

    bool failed = false;
    const Posed back = VireConversion::SlamPose2VpsPose(s, [&](bool ok) { failed = !ok; });
    EXPECT_FALSE(failed) << "the callback is only called on an error";
    EXPECT_NEAR(back.position.x, c.cloud.position.x, 1e-6) << "the aligned pose returns to the cloud pose";
    EXPECT_NEAR(back.position.y, c.cloud.position.y, 1e-6);
    EXPECT_NEAR(back.position.z, c.cloud.position.z, 1e-6);
    EXPECT_LT(RotationGap(back.rotation, c.cloud.rotation), 1e-12);

    // One metre forward along the SLAM camera's view axis is one metre from the cloud position.
    const Vector3 forward = c.slamRotation * Vector3{0, 0, 1};
    // The sum is rounded to single precision. Near 812.75 floats are about 6e-5 apart, so the step
    // is not exactly one metre.
    const auto moved = SlamPose(c.slamPosition + forward, c.slamRotation);
    const Posed g2 = VireConversion::SlamPose2VpsPose(moved);
    // Measures the step from the rounded positions instead of assuming 1.0, since that rounding
    // alone could exceed the 1e-6 tolerance. A rigid transform must keep whatever length was
    // really passed in.
    const double walked = Vector3d::Distance(Vector3d(moved.position), Vector3d(s.position));
    EXPECT_NEAR(Vector3d::Distance(g2.position, c.cloud.position), walked, 1e-6) << "the transform is rigid";
    EXPECT_LT(RotationGap(g2.rotation, c.cloud.rotation), 1e-12) << "a pure translation keeps the rotation";
  }
}

TEST_F(PoseConversionTest, ZeroFirstPivotIsInvertedExactly) {
  const auto s = SlamPose({2.0f, 0.5f, -1.0f}, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
  const Matrix4x4d p = VireConversion::SlamCameraMatrix(s);
  // For the quaternion (0.5, 0.5, 0.5, 0.5), m00 = 1 - 2 * (0.25 + 0.25) = 0. The check stops the
  // test if the camera matrix ever loses this property, because the product below would then no
  // longer cover the hard case.
  ASSERT_NEAR(p.m00, 0.0, 1e-15) << "the case needs a camera matrix whose first pivot is zero";
  const Matrix4x4d product = p * VireConversion::RigidInverse(p);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(product[i], Matrix4x4d::identity[i], 1e-12) << "P times its closed-form inverse is identity";
}

TEST_F(PoseConversionTest, NonFinitePoseIsAConversionFailure) {
  const Posed g{{351200.0, 3456780.0, 5.0}, Quaterniond::identity};
  // A good alignment comes first, so that there is a stored value to preserve, and so that the
  // later conversion fails because of its pose and not because of the matrix.
  VireConversion::calculateSlam2VpsTransform(OrvaneARSDK::Pose::identity(), g);
  const Matrix4x4d before = VireConversion::Tga;

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One NaN coordinate is enough: it spreads through the matrix products even though the rotation
  // is a valid identity.
  const auto broken = SlamPose({nan, 0, 0}, Quaternion(0, 0, 0, 1));
  EXPECT_THROW(VireConversion::calculateSlam2VpsTransform(broken, g), std::domain_error)
      << "an alignment that gives no finite transform must fail, not store NaN";
  // NaN never equals itself, so this comparison would also fail if the broken alignment had left a
  // NaN in the stored matrix.
  EXPECT_EQ(VireConversion::Tga, before) << "a failed alignment keeps the previous one";

  int calls = 0;
  // Starts as true so that only a callback passing false can satisfy the check below.
  bool reported = true;
  const Posed out = VireConversion::SlamPose2VpsPose(broken, [&](bool ok) {
    ++calls;
    reported = ok;
  });
  EXPECT_EQ(calls, 1) << "a non-finite converted pose reports failure once";
  EXPECT_FALSE(reported);
  // The identity is also a legal pose, so the returned value alone does not reveal the failure; a
  // caller that must know has to pass a callback.
  EXPECT_EQ(out, Posed::identity()) << "the failure answers the identity pose";
  EXPECT_TRUE(LoggedStartingWith("VireConversion SlamPose2VpsPose: Tga:  ", LogType::Error));

  // Without a callback the failure is only logged.
  EXPECT_EQ(VireConversion::SlamPose2VpsPose(broken), Posed::identity());
}

// Depends on Tga still being all zero, so no alignment made by another test in the same process
// may remain when this one starts. Zeros are finite, which is why the failure path is not taken
// and the caller gets no signal that the origin is only a placeholder.
TEST_F(PoseConversionTest, BeforeTheFirstAlignmentThePoseIsAtTheOrigin) {
  bool called = false;
  const Posed out = VireConversion::SlamPose2VpsPose(SlamPose({3, 1, 2}, Quaternion::Euler(0, 30, 0)),
                                                     [&](bool) { called = true; });
  EXPECT_EQ(out.position, Vector3d::zero) << "an all-zero Tga maps every pose to the origin";
  EXPECT_EQ(out.rotation, Quaterniond::identity) << "zero axes read back as the identity rotation";
  EXPECT_FALSE(called) << "no alignment yet is not an error";
}

struct OrientationCase {
  ScreenOrientation orientation;
  Vector3 up;  // scene axis the camera's up axis points along
};

TEST_F(PoseConversionTest, ScenePoseForEachScreenOrientation) {
  // The numbers subtract to short values: 351200 - 351210.5 = -10.5 for x and 3456780 - 3456790.25
  // = -10.25 for z, while the height 7.5 passes through unchanged. Both offsets are whole numbers
  // that a float holds exactly.
  const Posed g{{351210.5, 3456790.25, 7.5}, Quaterniond::identity};
  const platform::engine::Vector2 offset{351200.0f, 3456780.0f};
  const OrientationCase cases[] = {
      {ScreenOrientation::LandscapeLeft, {0, 0, 1}},
      {ScreenOrientation::Portrait, {1, 0, 0}},
      {ScreenOrientation::LandscapeRight, {0, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::engine::ToString(c.orientation));
    engine_->screen().SetOrientation(c.orientation);
    const OrvaneARSDK::Pose scene = VireConversion::VpsPose2VessaPose(g, offset);
    // (offset.x - x, z, offset.y - y), the offset widened from single precision.
    EXPECT_NEAR(scene.position.x, -10.5f, 1e-3f) << "scene x is offset.x - easting";
    EXPECT_NEAR(scene.position.y, 7.5f, 1e-6f) << "scene y is the height";
    EXPECT_NEAR(scene.position.z, -10.25f, 1e-3f) << "scene z is offset.y - northing";
    // With forward fixed on +y in every case, only the up axis can differ: portrait is a quarter
    // turn from landscape left, and landscape right is a half turn from it.
    const Vector3 forward = scene.rotation * Vector3{0, 0, 1};
    const Vector3 up = scene.rotation * Vector3{0, 1, 0};
    EXPECT_LT(Vector3::Distance(forward, {0, 1, 0}), 1e-6f) << "an identity UTM camera looks along scene +y";
    EXPECT_LT(Vector3::Distance(up, c.up), 1e-6f)
        << "the orientation only turns the camera about its view axis";
  }

  engine_->screen().SetOrientation(ScreenOrientation::PortraitUpsideDown);
  const OrvaneARSDK::Pose none = VireConversion::VpsPose2VessaPose(g, offset);
  EXPECT_EQ(none.position, Vector3(0, 0, 0)) << "an unhandled orientation answers the origin";

  // Under automatic rotation the display's actual orientation decides.
  engine_->screen().SetDeviceOrientation(platform::engine::DeviceOrientation::LandscapeLeft);
  // The expected x is the same -10.5 as in the fixed landscape-left case. Had automatic rotation
  // been treated like the unhandled orientation above, x would be 0.
  engine_->screen().SetOrientation(ScreenOrientation::AutoRotation);
  const OrvaneARSDK::Pose automatic = VireConversion::VpsPose2VessaPose(g, offset);
  EXPECT_NEAR(automatic.position.x, -10.5f, 1e-3f)
      << "automatic rotation in landscape left places the camera";
}

TEST_F(PoseConversionTest, CalibratedPathReturnsTheSlamPose) {
  const auto s = SlamPose({1.25f, 1.5f, -2.0f}, Quaternion::Euler(5, 40, -3));
  const Posed g{{351200.37, 3456780.81, 5.5}, Unit(0.2, 0.3, -0.1, 0.9)};
  int calls = 0;
  // This direction stores its own transform, tsg = x * vInverse, which VpsPose2SlamPose uses
  // further down. Multiplying it by the matrix of g cancels vInverse, and with it the large UTM
  // coordinates.
  VireConversion::calculateVps2SlamTransform(
      s, g, [&](const Matrix4x4d& x, const Matrix4x4d& vInverse, const Matrix4x4d& tsg) {
        ++calls;
        const Matrix4x4d expected = x * vInverse;
        for (int i = 0; i < 16; ++i)
          EXPECT_NEAR(tsg[i], expected[i], 1e-6);
      });
  // The matrix comparison sits inside the callback, so without this count a callback that never
  // ran would pass unnoticed.
  EXPECT_EQ(calls, 1) << "the callback sees the three matrices once";
  const Matrix4x4d calibrationProduct = VireConversion::kCalibration * VireConversion::Tcb;
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(calibrationProduct[i], Matrix4x4d::identity[i], 1e-12) << "Tcb is the calibration's inverse";

  const OrvaneARSDK::Pose back = VireConversion::VpsPose2SlamPose(g);
  EXPECT_LT(Vector3::Distance(back.position, s.position), 1e-4f)
      << "the UTM pose of the calibration returns to its SLAM pose";
  // The absolute value accepts either sign of the quaternion. The margin of 1e-5 is wider than in
  // the double-precision tests because SLAM poses are floats; it corresponds to about half a
  // degree.
  EXPECT_GT(std::abs(Quaternion::Dot(back.rotation, s.rotation)), 1.0f - 1e-5f);
}

// A w x h I420 picture with one Y value per pixel and one U and V value for every 2 x 2 block.
std::vector<std::uint8_t> I420(int w, int h, const std::vector<std::uint8_t>& y, std::uint8_t u,
                               std::uint8_t v) {
  // The planes follow each other as Y, U, V. A 2 x 2 picture has 4 + 1 + 1 = 6 bytes, the length
  // the tests pass on. y must hold w * h values, and both sizes must be even because w / 2 and h /
  // 2 drop a remainder.
  std::vector<std::uint8_t> out = y;
  out.insert(out.end(), static_cast<std::size_t>(w / 2) * (h / 2), u);
  out.insert(out.end(), static_cast<std::size_t>(w / 2) * (h / 2), v);
  return out;
}

TEST_F(PoseConversionTest, YuvToRgb) {
  EXPECT_FALSE(VireConversion::ConvertYUV420ToRGB88(2, 2, nullptr, 6).has_value()) << "no pixels, no array";

  const auto grey = I420(2, 2, {128, 128, 128, 128}, 128, 128);
  const auto rgbGrey = VireConversion::ConvertYUV420ToRGB88(2, 2, grey.data(), 6);
  ASSERT_TRUE(rgbGrey.has_value());
  EXPECT_EQ(*rgbGrey, std::vector<std::uint8_t>(12, 128)) << "Y 128 with neutral chroma is grey 128";

  // R = 100 - 78 * 1.37705 (below 0), G = 100 + 78 * 0.698001 - 72 * 0.337633, B = 100 + 72 * 1.732446.
  const auto colour = I420(2, 2, {100, 100, 100, 100}, 200, 50);
  // U 200 and V 50 lie 72 above and 78 below the neutral 128. The sums are about -7.4, 130.1 and
  // 224.7: red shows the clamp at 0, and blue shows truncation, since rounding would give 225.
  const auto rgb = VireConversion::ConvertYUV420ToRGB88(2, 2, colour.data(), 6);
  ASSERT_TRUE(rgb.has_value());
  EXPECT_EQ((std::vector<std::uint8_t>{(*rgb)[0], (*rgb)[1], (*rgb)[2]}),
            (std::vector<std::uint8_t>{0, 130, 224}))
      << "sums are truncated toward zero and clamped to 0..255";
}

TEST_F(PoseConversionTest, YuvDumpIsMirroredPng) {
  const auto folder = std::filesystem::temp_directory_path() / ("vessa_yuv_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  engine_->resources().SetPersistentDataPath(folder);
  // Neutral chroma makes each channel equal to Y, so reading red alone identifies the source
  // pixel. Four different values make a mirrored or swapped axis visible.
  const auto picture = I420(2, 2, {10, 60, 110, 160}, 128, 128);
  VireConversion::_OnImageAvailable(2, 2, picture.data(), 6);

  std::ifstream in(folder / "YUV2RGB.png", std::ios::binary);
  ASSERT_TRUE(in) << "the dump is written to the data folder";
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
  const auto decoded = platform::render::ImageCodec::Decode(png);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->width(), 2);
  const std::uint8_t ys[2][2] = {{10, 60}, {110, 160}};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 2; ++k) {
      // Source column 0 is read at x = 1 and column 1 at x = 0, so the top row 10, 60 is stored as
      // 60, 10. Rows keep their order.
      const auto px = decoded->Read(1 - k, i);
      EXPECT_NEAR(px[0] * 255.0f, ys[i][k], 1.0f)
          << "row " << i << ", column " << k << " goes to x = w - 1 - k";
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace session_test
