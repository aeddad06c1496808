// Quaternion behaviour: matrix round trips, vector rotation, interpolation, from-to and angle-axis.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"

namespace platform::engine {
namespace {

// Tests quaternions in two ways: properties that must hold for hundreds of random rotations, and
// tables of chosen cases with known answers. The fixture supplies the random rotations and
// vectors, and the matrix type serves as an independent reference for rotating and composing.
// Since q and -q describe the same rotation, results are mostly compared by the angle between them
// or by how they turn a vector, not component by component. Angles are in degrees throughout.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Each test gets its own fixture and so its own generator starting at the same seed, which makes a
// failing iteration repeatable.
class MathQuaternionRandom : public ::testing::Test {
 protected:
  // Either sign of a rotation is equally likely to come out, so callers must not expect w to be
  // positive.
  Quaternion NextRotation() {
    // Uniform over rotations: a normalised 4D Gaussian.
    std::normal_distribution<float> n(0.0f, 1.0f);
    return Quaternion(n(rng_), n(rng_), n(rng_), n(rng_)).normalized();
  }
  Vector3 NextVector(float range = 10.0f) {
    std::uniform_real_distribution<float> u(-range, range);
    return {u(rng_), u(rng_), u(rng_)};
  }
  std::mt19937 rng_{42};
};

TEST_F(MathQuaternionRandom, MatrixRoundTripKeepsRotation) {
  for (int i = 0; i < 500; ++i) {
    const Quaternion q = NextRotation();
    const Quaternion back = Matrix4x4::Rotate(q).rotation();
    EXPECT_LE(Quaternion::Angle(q, back), 2e-3f) << "Matrix4x4::Rotate(q).rotation() must give q back";
    // The absolute value accepts back as either q or -q, since the conversion through a matrix
    // loses the sign.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(q, back)), 1.0f, 1e-5f);
  }
}

TEST_F(MathQuaternionRandom, RotatingAVectorMatchesTheMatrix) {
  for (int i = 0; i < 500; ++i) {
    const Quaternion q = NextRotation();
    const Vector3 v = NextVector();
    ExpectNear(q * v, Matrix4x4::Rotate(q).MultiplyVector(v), 1e-4f, "q * v must equal Rotate(q) * v");
    // Comparing with the matrix alone would miss an error shared by both paths, such as an
    // unwanted scale. The length check catches that.
    EXPECT_NEAR((q * v).magnitude(), v.magnitude(), 1e-4f) << "rotation must keep lengths";
  }
}

TEST_F(MathQuaternionRandom, ProductComposesRightToLeftLikeMatrices) {
  for (int i = 0; i < 200; ++i) {
    const Quaternion a = NextRotation(), b = NextRotation();
    const Vector3 v = NextVector();
    // The right side never multiplies two quaternions, so it shows the order independently of the
    // product being tested.
    ExpectNear((a * b) * v, a * (b * v), 1e-4f, "(a * b) * v must rotate by b first, then a");
    ExpectNear(Matrix4x4::Rotate(a * b).MultiplyVector(v),
               (Matrix4x4::Rotate(a) * Matrix4x4::Rotate(b)).MultiplyVector(v), 1e-4f,
               "Rotate(a * b) must equal Rotate(a) * Rotate(b)");
  }
}

TEST_F(MathQuaternionRandom, InverseUndoesTheRotation) {
  for (int i = 0; i < 200; ++i) {
    const Quaternion q = NextRotation();
    EXPECT_LE(Quaternion::Angle(q * Quaternion::Inverse(q), Quaternion::identity()), 1e-2f)
        << "q * Inverse(q) must be identity";
  }
  const Quaternion scaled(0, 0, 2, 0);  // not unit: the inverse still composes to identity
  // The inverse must divide the conjugate by the squared length: (0, 0, -2, 0) / 4 = (0, 0, -0.5,
  // 0), and the product has w = 1. The conjugate alone would give w = 4.
  EXPECT_EQ(scaled * Quaternion::Inverse(scaled), Quaternion::identity());
  // The squared length is 0 here, so the general formula would divide by zero.
  EXPECT_EQ(Quaternion::Inverse(Quaternion(0, 0, 0, 0)), Quaternion::identity())
      << "the inverse of a zero quaternion must be a usable identity, not NaN";
}

TEST_F(MathQuaternionRandom, SlerpHitsEndpointsAndHalvesTheAngle) {
  for (int i = 0; i < 200; ++i) {
    const Quaternion a = NextRotation(), b = NextRotation();
    EXPECT_LE(Quaternion::Angle(Quaternion::Slerp(a, b, 0.0f), a), 1e-2f) << "Slerp(a, b, 0) must be a";
    EXPECT_LE(Quaternion::Angle(Quaternion::Slerp(a, b, 1.0f), b), 1e-2f) << "Slerp(a, b, 1) must be b";
    EXPECT_LE(Quaternion::Angle(Quaternion::Slerp(a, b, -3.0f), a), 1e-2f) << "Slerp must clamp t below 0";
    EXPECT_LE(Quaternion::Angle(Quaternion::Slerp(a, b, 7.0f), b), 1e-2f) << "Slerp must clamp t above 1";
    const float total = Quaternion::Angle(a, b);
    const Quaternion mid = Quaternion::Slerp(a, b, 0.5f);
    // Checked from both ends: a midpoint off the arc could be at the right angle from a and still
    // be wrong for b.
    EXPECT_NEAR(Quaternion::Angle(a, mid), total * 0.5f, 2e-2f)
        << "Slerp must move at constant angular speed";
    EXPECT_NEAR(Quaternion::Angle(mid, b), total * 0.5f, 2e-2f);
    const Quaternion lerped = Quaternion::Lerp(a, b, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(lerped, lerped), 1.0f, 1e-5f) << "Lerp must return a unit quaternion";
    // This agreement is special to t = 0.5, where by symmetry the normalised average lies in the
    // middle of the arc. At other values Lerp and Slerp differ, so do not extend the check to
    // them.
    EXPECT_LE(Quaternion::Angle(lerped, mid), 1e-2f) << "Lerp and Slerp agree at the midpoint";
  }
}

TEST(MathQuaternion, SlerpTakesTheShorterArc) {
  const Quaternion a = Quaternion::identity();
  const Quaternion b = Quaternion::AngleAxis(90, Vector3::up());
  // Negating all four components leaves the rotation unchanged but places it on the far side of
  // the 4D sphere. Interpolation has to notice the negative dot product and flip one end, or it
  // would sweep 270 degrees instead of 90.
  const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, negB, 0.5f)), 45.0f, 1e-3f)
      << "Slerp towards -b must turn the short way (45 degrees at the midpoint, not 135)";
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Lerp(a, negB, 0.5f)), 45.0f, 1e-3f)
      << "Lerp towards -b must turn the short way";
}

TEST(MathQuaternion, FromToRotationTurnsFromOntoTo) {
  struct Case {
    Vector3 from, to;
  };
  // The opposite pairs are the hard ones: their cross product is zero, so it gives no axis and a
  // perpendicular one must be chosen. Equal directions also have a zero cross product but need no
  // turn. Several inputs are not unit length, so only direction may matter.
  const std::vector<Case> cases = {
      {Vector3::right(), Vector3::up()},
      {Vector3::forward(), {1, 1, 1}},
      {{2, 0, 0}, {0, 0, 5}},
      {Vector3::right(), Vector3::left()},
      {Vector3::up(), Vector3::down()},
      {{0, 0, 3}, {0, 0, -1}},
      {{1, 2, 3}, {1, 2, 3}},
      {{0.3f, -1, 2}, {-4, 0.1f, 0.2f}},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << "FromToRotation must return a unit quaternion";
    ExpectNear(q * c.from.normalized(), c.to.normalized(), 1e-5f, "FromToRotation must turn from onto to");
    // No rotation can carry from onto to with less than the angle between them, so equality proves
    // the turn is minimal.
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::identity()), Vector3::Angle(c.from, c.to), 1e-2f)
        << "FromToRotation must be the shortest turn";
  }
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity())
      << "a zero direction gives no rotation";
}

TEST(MathQuaternion, AngleAxisAndBack) {
  struct Case {
    float angle;
    Vector3 axis;
  };
  // The 270 degree case must come back as 270 about +x and not as the equivalent 90 about -x. At
  // 0.01 degrees w rounds to exactly 1 in float, so the axis can only come from the tiny vector
  // part. The axis (0, 3, 4) must return as (0, 0.6, 0.8).
  const std::vector<Case> cases = {
      {90, Vector3::up()},     {30, {1, 1, 0}},    {180, Vector3::forward()},
      {270, Vector3::right()}, {1e-2f, {0, 3, 4}},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::AngleAxis(c.angle, c.axis);
    float angle = 0;
    Vector3 axis;
    q.ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-2f) << "ToAngleAxis must return the angle AngleAxis was given";
    ExpectNear(axis, c.axis.normalized(), 1e-3f, "ToAngleAxis must return the unit axis");
  }
  // Starting at -1 shows that the identity case really writes an angle of 0.
  float angle = -1;
  Vector3 axis;
  Quaternion::identity().ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, Vector3::right()) << "identity reports angle 0 about x";
  EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::zero()), Quaternion::identity())
      << "a zero axis gives identity";
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right(), 1e-6f,
             "AngleAxis turns clockwise about the axis seen from its tip in a left-handed frame");
}

TEST(MathQuaternion, AngleIsAccurateForSmallAndLargeTurns) {
  // The 0.01 degree entry rules out taking the arc cosine of the dot product: that dot rounds to 1
  // and would give 0, outside the 1e-3 tolerance.
  const std::vector<float> angles = {0.0f, 0.01f, 0.1f, 1.0f, 45.0f, 179.0f, 180.0f, 200.0f};
  for (float deg : angles) {
    // A turn of 200 degrees one way is 160 the other way, and Angle reports the smaller.
    const float expected = deg > 180.0f ? 360.0f - deg : deg;
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::AngleAxis(deg, {1, 2, 3})), expected,
                1e-3f)
        << "Angle must measure the turn between rotations in degrees, within [0, 180]";
  }
}

TEST(MathQuaternion, RotateTowardsStepsByAtMostTheGivenAngle) {
  const Quaternion from = Quaternion::identity();
  const Quaternion to = Quaternion::Euler(0, 90, 0);
  EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 30)), 30.0f, 1e-3f);
  // Only 90 degrees remain, so a step of 120 must land on the target itself.
  EXPECT_EQ(Quaternion::RotateTowards(from, to, 120), to) << "RotateTowards must not overshoot";
}

TEST(MathQuaternion, NormalizeOfZeroIsIdentity) {
  EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
  // The length is 5 (3-4-5), so the result is (0, 0, 0.6, 0.8).
  const Quaternion n = Quaternion(0, 0, 3, 4).normalized();
  EXPECT_NEAR(n.z, 0.6f, 1e-6f);
  EXPECT_NEAR(n.w, 0.8f, 1e-6f);
}

}  // namespace
}  // namespace platform::engine
