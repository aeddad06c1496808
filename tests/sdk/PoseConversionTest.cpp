// The native pose record <-> system pose conversion (mirror of z, rotation rebuilt from the matrix columns),
// the double pose record, and the native array marshalling every adapter uses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "platform/engine/Vector4.h"
#include "sdk/ARCameraMetadataRational.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKPoseData.h"
#include "sdk/NDKPoseDoubleData.h"

namespace sdk_test {
namespace {

using OrvaneARInternal::MarshalingHelper;
using OrvaneARInternal::NDKPoseData;
using OrvaneARSDK::Pose;
using platform::engine::Quaternion;
using platform::engine::Vector3;
using platform::engine::Vector4;

// Sine and cosine of 45 degrees. A quaternion holds half the turn's angle, so (0, 0, kS, kS) is 90
// degrees about z and (kS, 0, 0, kS) is 90 degrees about x.
constexpr float kS = 0.70710678f;

// |q1 . q2| == 1: the same rotation whatever the sign of the whole quaternion.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, const char* what) {
  // For two unit quaternions the dot product is the cosine of half the angle between the
  // rotations, and q against -q gives -1, hence the fabs below. The tolerance of 1e-5 on that
  // cosine lets through about half a degree. Lengths enter the product too: a quaternion of length
  // 2 against its own unit form gives 2 and fails.
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f)
      << what << ": got (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << "), want (" << b.x << ", "
      << b.y << ", " << b.z << ", " << b.w << ") up to sign";
}

// The quaternion comes first, in the order x, y, z, w, and the translation after it. The seven
// arguments are plain floats, so a swapped order compiles without complaint.
NDKPoseData Record(float qx, float qy, float qz, float qw, float tx, float ty, float tz) {
  return NDKPoseData(platform::native::NDKPoseData{qx, qy, qz, qw, tx, ty, tz});
}

struct ConversionCase {
  const char* name;
  // The input. The two fields after it are the expected result, with the rotation compared up to
  // the sign of the whole quaternion.
  NDKPoseData record;
  Vector3 position;
  Quaternion rotation;
};

TEST(PoseConversionTest, NativeRecordsConvertToTheMirroredEnginePose) {
  // Mirroring z turns a rotation R into S R S with S = diag(1, 1, -1), which negates the
  // quaternion's x and y and keeps z and w. Turns about z therefore survive, and turns about x or
  // y reverse. For the half turn about y this gives (0, -1, 0, 0), the same rotation as the (0, 1,
  // 0, 0) listed here.
  const ConversionCase cases[] = {
      {"translation only", Record(0, 0, 0, 1, 1, 2, 3), {1, 2, -3}, {0, 0, 0, 1}},
      {"90 deg about z stays", Record(0, 0, kS, kS, 0, 0, 0), {0, 0, 0}, {0, 0, kS, kS}},
      {"90 deg about x becomes -90 deg", Record(kS, 0, 0, kS, 0, 0, 0), {0, 0, 0}, {-kS, 0, 0, kS}},
      {"90 deg about y becomes -90 deg", Record(0, kS, 0, kS, 0, 0, 0), {0, 0, 0}, {0, -kS, 0, kS}},
      {"negated quaternion, same rotation", Record(0, 0, -kS, -kS, 4, 5, 6), {4, 5, -6}, {0, 0, kS, kS}},
      {"180 deg about y", Record(0, 1, 0, 0, 0, 0, -1), {0, 0, 1}, {0, 1, 0, 0}},
      {"general rotation: (-x, -y, z, w)",
       Record(0.1f, 0.2f, 0.3f, 0.9273618f, -7, 0.5f, 2),
       {-7, 0.5f, -2},
       {-0.1f, -0.2f, 0.3f, 0.9273618f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pose pose = c.record.ToVessaPose();
    EXPECT_NEAR(pose.position.x, c.position.x, 1e-5f) << "translation x is kept";
    EXPECT_NEAR(pose.position.y, c.position.y, 1e-5f) << "translation y is kept";
    EXPECT_NEAR(pose.position.z, c.position.z, 1e-5f) << "translation z changes sign";
    ExpectSameRotation(pose.rotation, c.rotation, "the rotation is the mirrored rotation");
    // Measured apart from the comparison above, which would also accept a length slightly off 1
    // paired with a small angle error.
    const float norm = std::sqrt(pose.rotation.x * pose.rotation.x + pose.rotation.y * pose.rotation.y +
                                 pose.rotation.z * pose.rotation.z + pose.rotation.w * pose.rotation.w);
    EXPECT_NEAR(norm, 1.0f, 1e-6f) << "the engine pose always carries a unit rotation";

    // Going back must negate z a second time: 3 becomes -3 and then 3 again. Rotations are
    // compared in both directions by the random round trip below.
    const NDKPoseData back(pose);
    EXPECT_NEAR(back.Tx, c.record.Tx, 1e-5f);
    EXPECT_NEAR(back.Ty, c.record.Ty, 1e-5f);
    EXPECT_NEAR(back.Tz, c.record.Tz, 1e-5f) << "converting back restores the record's translation";
  }
}

TEST(PoseConversionTest, ANonUnitQuaternionIsTakenAsItComesAndYieldsAUnitRotation) {
  // The lengths are about 2.83, 0.42 and 0. For the first two records just the length of the
  // result is checked, not which rotation comes out.
  for (const NDKPoseData& record :
       {Record(0, 0, 2, 2, 0, 0, 0), Record(0.3f, 0, 0, 0.3f, 1, 1, 1), Record(0, 0, 0, 0, 1, 2, 3)}) {
    SCOPED_TRACE(record.ToString());
    const Quaternion r = record.ToVessaPose().rotation;
    EXPECT_NEAR(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w, 1.0f, 1e-5f)
        << "the rotation is rebuilt from the matrix columns, so it is always a unit quaternion";
  }
  // A zero quaternion makes an identity rotation matrix.
  ExpectSameRotation(Record(0, 0, 0, 0, 1, 2, 3).ToVessaPose().rotation, Quaternion(0, 0, 0, 1),
                     "zero quaternion");
}

TEST(PoseConversionTest, RoundTripOverRandomRotationsAgreesWithTheClosedForm) {
  // The fixed seed repeats the same generator sequence on each run, so a failing record can be
  // reproduced. The trace prints that record.
  std::mt19937 random(20261218);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::uniform_real_distribution<float> metres(-500.0f, 500.0f);
  for (int i = 0; i < 2000; ++i) {
    // Four independent normal draws, scaled to length 1, are spread evenly over all rotations.
    // Uniform draws in a cube would favour its corners.
    float q[4] = {gauss(random), gauss(random), gauss(random), gauss(random)};
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (float& v : q)
      v /= n;
    // The three translation draws may be evaluated in any order. Nothing depends on it, because
    // the checks read the values back from the record.
    const NDKPoseData record = Record(q[0], q[1], q[2], q[3], metres(random), metres(random), metres(random));
    SCOPED_TRACE(record.ToString());

    const Pose pose = record.ToVessaPose();
    ExpectSameRotation(pose.rotation, Quaternion(-q[0], -q[1], q[2], q[3]), "closed form of the mirror");
    // Near 500 a float's steps are about 3e-5 wide, so the 1e-5 used for the small fixed cases
    // would demand exact equality here.
    EXPECT_NEAR(pose.position.z, -record.Tz, 1e-3f);

    // The mirrored rotation acts on mirrored vectors as the engine's rotation does on the originals.
    const Quaternion engine(q[0], q[1], q[2], q[3]);
    // No component is zero and all differ in size, so a swapped axis or a wrong sign shows up in
    // the result.
    const Vector3 v(0.3f, -1.2f, 0.8f);
    const Vector3 rotated = engine * v;
    const Vector3 mirrored = pose.rotation * Vector3(v.x, v.y, -v.z);
    EXPECT_NEAR(mirrored.x, rotated.x, 1e-4f);
    EXPECT_NEAR(mirrored.y, rotated.y, 1e-4f);
    EXPECT_NEAR(mirrored.z, -rotated.z, 1e-4f) << "S R S^-1 applied to S v must equal S (R v)";

    const NDKPoseData back(pose);
    // The sign of the quaternion may flip on the way through the matrix, so the components are not
    // compared one by one.
    ExpectSameRotation(Quaternion(back.Qx, back.Qy, back.Qz, back.Qw), engine, "there and back");
    EXPECT_NEAR(back.Tx, record.Tx, 1e-3f);
    EXPECT_NEAR(back.Ty, record.Ty, 1e-3f);
    EXPECT_NEAR(back.Tz, record.Tz, 1e-3f);
  }
}

TEST(PoseConversionTest, RecordTextPrintsTranslationThenWxyz) {
  // The whole string is compared, separators included. The fractions 0.5, 0.25 and 0.125 are exact
  // in binary, so they print without rounding noise.
  EXPECT_EQ(Record(0.5f, 0.25f, 0.125f, 1, 1, 2, 3).ToString(),
            "tx:1, ty:2, tz3, qw1, qx0.5, qy0.25, qz0.125");
}

TEST(PoseConversionTest, DoubleRecordKeepsItsValuesWithoutAChangeOfFrame) {
  OrvaneARInternal::NDKPoseDoubleData record;
  // The squares of these four add up to 0.95. Reading back exactly the same numbers shows that the
  // double path does not normalise, and Tz stays 3 where the float conversion gives -3.
  record.Qx = 0.1, record.Qy = 0.2, record.Qz = 0.3, record.Qw = 0.9;
  record.Tx = 1, record.Ty = 2, record.Tz = 3;
  const OrvaneARSDK::PoseDouble pose = record.ToPoseDouble();
  EXPECT_EQ(pose.position, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(pose.rotation, (std::vector<double>{0.1, 0.2, 0.3, 0.9}));
}

TEST(MarshalingHelperTest, ReadsElementsWithTheSizeOfTheirType) {
  // The same eight floats are read with two strides. As 4-vectors, element 1 starts at the fifth
  // float, which is 4; as 3-vectors it starts at the fourth, which is 0.5.
  const float xyzc[] = {1, 2, 3, 0.5f, 4, 5, 6, 0.25f};
  const Vector4 second = MarshalingHelper::GetValueOfUnmanagedArrayElement<Vector4>(xyzc, 1);
  EXPECT_EQ(second.x, 4);
  EXPECT_EQ(second.w, 0.25f) << "a 4-vector element is 16 bytes";
  const auto triples = MarshalingHelper::GetArrayOfUnmanagedArrayElement<Vector3>(xyzc, 2);
  ASSERT_EQ(triples.size(), 2u);
  EXPECT_EQ(triples[1].x, 0.5f) << "a 3-vector element is 12 bytes";
  // A rational is two 32-bit integers, so element 1 begins at the third value.
  const int32_t rationals[] = {1, 2, 3, 4};
  const auto r =
      MarshalingHelper::GetValueOfUnmanagedArrayElement<OrvaneARSDK::ARCameraMetadataRational>(rationals, 1);
  EXPECT_EQ(r.Numerator, 3);
  EXPECT_EQ(r.Denominator, 4);
  // The negative value also shows that all 8 bytes are read: the low half alone would not widen to
  // -9 in an unsigned read.
  const int64_t longs[] = {7, -9};
  EXPECT_EQ(MarshalingHelper::GetValueOfUnmanagedArrayElement<int64_t>(longs, 1), -9);
}

TEST(MarshalingHelperTest, EmptyAndMissingArraysAndAppending) {
  const int32_t values[] = {5, 6, 7};
  EXPECT_TRUE(MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(values, 0).empty());
  EXPECT_TRUE(MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(nullptr, 3).empty())
      << "a null address gives an empty array, not a missing one";
  // A negative length is an error when an array is returned, whereas the append below quietly
  // ignores it.
  EXPECT_THROW(MarshalingHelper::GetArrayOfUnmanagedArrayElement<int32_t>(values, -1), std::length_error);

  // The list starts non-empty so that replacing its contents could not pass for appending.
  std::vector<int32_t> list{1};
  MarshalingHelper::AppendUnManagedArray2List(values, 3, &list);
  EXPECT_EQ(list, (std::vector<int32_t>{1, 5, 6, 7})) << "what the list held stays in front";
  MarshalingHelper::AppendUnManagedArray2List(values, 0, &list);
  MarshalingHelper::AppendUnManagedArray2List(values, -2, &list);
  MarshalingHelper::AppendUnManagedArray2List<int32_t>(nullptr, 3, &list);
  EXPECT_EQ(list.size(), 4u) << "nothing is appended for a length <= 0 or a null address";
  // There is nothing to compare afterwards; the call just has to return without touching the null
  // list.
  MarshalingHelper::AppendUnManagedArray2List<int32_t>(values, 3, nullptr);  // a missing list: nothing
}

}  // namespace
}  // namespace sdk_test
