// Double-precision math family: exactness, index rules, texts and the matrix path used by pose conversions.
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <random>
#include <stdexcept>

#include "foundation/Matrix4x4d.h"
#include "foundation/Posed.h"
#include "foundation/Quaterniond.h"
#include "foundation/Vector2d.h"
#include "foundation/Vector3d.h"
#include "foundation/Vector4d.h"

namespace {

// Checks double-precision vectors, quaternions, matrices and poses against hand-worked values and
// round trips. Rotations feed matrices and poses, so the conventions fixed here (column-major
// storage, Euler order, yaw turning z onto x) carry through to the inverse and pose tests. Exact
// comparison is used where a result must match bit for bit, and a tolerance where trigonometry
// rounds. Random cases use fixed seeds, so a failure repeats on the next run.
void ExpectNear(const Vector3d& a, const Vector3d& b, double tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

void ExpectIdentity(const Matrix4x4d& m, double tolerance, const char* what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m(r, c), r == c ? 1.0 : 0.0, tolerance) << what << " at " << r << c;
  }
}

Quaterniond RandomRotation(std::mt19937& rng) {
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  // C++ leaves the order of argument evaluation open, so which draw lands on which axis may differ
  // between compilers; the tests accept any rotation.
  return Quaterniond::Euler(angle(rng), angle(rng), angle(rng));
}

}  // namespace

TEST(DoubleMath, MatrixIndexIsColumnMajorAndChecked) {
  Matrix4x4d m;
  // Each element holds its own flat index, row + 4 * column, so a read reveals the layout: (2, 3)
  // is 2 + 4 * 3 = 14.
  for (int i = 0; i < 16; ++i)
    m[i] = i;
  EXPECT_EQ(m.m10, 1.0) << "index 1 is row 1, column 0";
  EXPECT_EQ(m.m01, 4.0) << "index 4 is row 0, column 1";
  EXPECT_EQ(m(2, 3), 14.0);
  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // The getters report a row or column text of their own, while the setters report the element
  // index text. The cases share m, but nothing reads its values afterwards, so a setter may write
  // some elements before it throws.
  const Case cases[] = {
      {[&] { (void)m[16]; }, "Invalid matrixd index!"},
      {[&] { (void)m[-1]; }, "Invalid matrixd index!"},
      {[&] { (void)m.GetColumn(4); }, "Invalid column index!"},
      {[&] { (void)m.GetRow(-1); }, "Invalid row index!"},
      {[&] { m.SetRow(4, Vector4d::one); }, "Invalid matrixd index!"},
      {[&] { m.SetColumn(5, Vector4d::one); }, "Invalid matrixd index!"},
      {[] {
         Vector2d v;
         (void)v[2];
       },
       "Invalid Vector2d index!"},
      {[] {
         Vector3d v;
         (void)v[3];
       },
       "Invalid Vector3d index!"},
      {[] {
         Vector4d v;
         (void)v[4];
       },
       "Invalid Vector4d index!"},
      {[] {
         Quaterniond q;
         (void)q[-1];
       },
       "Invalid Quaterniond index!"},
      {[] { (void)Quaterniond::FromToRotation(Vector3d::up, Vector3d::right); }, "Not Available!"},
      {[] { (void)Matrix4x4d::LookAt(Vector3d::zero, Vector3d::one, Vector3d::up); }, "Not Available!"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      // Reached only when the call returns normally. The failure is not fatal, so the remaining
      // cases still run; an exception of a type other than out_of_range leaves the test and fails
      // it.
      ADD_FAILURE() << "expected an index error \"" << c.text << "\"";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
}

TEST(DoubleMath, ComparisonAndNormalisationAreExact) {
  EXPECT_FALSE(Vector3d(1, 2, 3) == Vector3d(1, 2, 3.0000000001)) << "equality has no tolerance";
  EXPECT_EQ(Vector3d(0, 0, 0).normalized(), Vector3d::zero);
  // Scaling by the length must work however short the vector is; a cut-off such as 1e-5 would
  // return zero here.
  EXPECT_EQ(Vector3d(1e-12, 0, 0).normalized(), Vector3d(1, 0, 0))
      << "no threshold below which a vector is zero";
  EXPECT_EQ(Vector2d(0, 0).normalized(), Vector2d::zero);
  EXPECT_TRUE(Vector3d(1, 2, 3).Equals(std::any(Vector3d(1, 2, 3))));
  EXPECT_THROW((void)Vector3d(1, 2, 3).Equals(std::any(Vector2d(1, 2))), std::bad_any_cast)
      << "an object of another type is a cast error, not false";
  EXPECT_EQ(Vector3d(1, 2, 3).GetHashCode(), Vector3d(1, 2, 3).GetHashCode());
  // 0.0 and -0.0 compare equal but differ in their sign bit, so hashing the raw bits would break
  // the rule that equal values share a hash.
  EXPECT_EQ(Vector3d(0.0, 0, 0).GetHashCode(), Vector3d(-0.0, 0, 0).GetHashCode())
      << "equal values hash alike";
}

TEST(DoubleMath, TextsAndTheCommaForm) {
  EXPECT_EQ(Vector3d(1.5, -2, 0).ToString(), "(1.5, -2, 0)");
  EXPECT_EQ(Vector2d(0.25, 3).ToString(), "(0.25, 3)");
  EXPECT_EQ(Quaterniond::identity.ToString(), "(0, 0, 0, 1)");
  EXPECT_EQ(Vector3d(1.5, -2, 0).ToString("F2"), "(1.50, -2.00, 0.00)");
  // Without brackets or spaces this is the form that fromStr reads back, so the two must change
  // together.
  EXPECT_EQ(Vector3d(1.5, -2, 0).ToStr(), "1.5,-2,0");
  EXPECT_EQ(Vector3d::fromStr("1.5,-2,0"), Vector3d(1.5, -2, 0));
  EXPECT_EQ(Vector3d::fromStr("500123.25,4000000.5,12"), Vector3d(500123.25, 4000000.5, 12));
  EXPECT_THROW(Vector3d::fromStr("1,2"), std::invalid_argument) << "a missing part raises";
  EXPECT_THROW(Vector3d::fromStr("1,x,2"), std::invalid_argument) << "a malformed part raises";
  // Tabs part the columns and newlines the rows. The identity is symmetric, so this text does not
  // tell rows from columns.
  EXPECT_EQ(Matrix4x4d::identity.ToString(), "1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0\t0\t0\t1");
}

TEST(DoubleMath, RotationConventions) {
  ExpectNear(Quaterniond::Euler(0, 90, 0) * Vector3d::forward, Vector3d::right, 1e-12,
             "yaw 90 turns z onto x");
  ExpectNear(Quaterniond::Euler(90, 0, 0) * Vector3d::forward, Vector3d::down, 1e-12,
             "pitch 90 turns z down");
  // Euler applies z, then x, then y.
  Quaterniond q = Quaterniond::Euler(10, 20, 30);
  // The rightmost factor acts on a vector first, so this product rolls by 30, pitches by 10 and
  // then yaws by 20.
  Quaterniond composed =
      Quaterniond::Euler(0, 20, 0) * Quaterniond::Euler(10, 0, 0) * Quaterniond::Euler(0, 0, 30);
  EXPECT_NEAR(Quaterniond::Angle(q, composed), 0.0, 1e-4) << "Euler is qy * qx * qz";
  ExpectNear(q.eulerAngles(), Vector3d(10, 20, 30), 1e-9, "Euler angles read back");
  // At a pitch of 90 degrees either way, yaw and roll turn about the same axis, so their split is
  // not unique; the expected answer puts both at 0. The pitch of -90 comes back as -90 + 360 =
  // 270.
  ExpectNear(Quaterniond::Euler(-90, 0, 0).eulerAngles(), Vector3d(270, 0, 0), 1e-9, "read back in 0..360");
  // The conjugate, not the reciprocal.
  Quaterniond nonUnit{1, 2, 3, 4};
  // A true reciprocal would also divide by the squared length, 1 + 4 + 9 + 16 = 30. Callers
  // therefore get a real inverse only from a unit quaternion.
  EXPECT_EQ(Quaterniond::Inverse(nonUnit), Quaterniond(-1, -2, -3, 4));
  // Look rotation of the axes of a rotation gives the rotation back.
  std::mt19937 rng(7);
  for (int i = 0; i < 50; ++i) {
    Quaterniond r = RandomRotation(rng);
    Quaterniond back = Quaterniond::LookRotation(r * Vector3d::forward, r * Vector3d::up);
    // Compared by angle and not by component, because q and -q are the same rotation and a round
    // trip may return either.
    EXPECT_NEAR(Quaterniond::Angle(r, back), 0.0, 1e-5) << "look rotation round trip";
    Quaterniond fromMatrix = Quaterniond::MatrixToQuaternion(Quaterniond::QuaternionToMatrix(r));
    EXPECT_NEAR(Quaterniond::Angle(r, fromMatrix), 0.0, 1e-5) << "matrix round trip";
  }
  double angle = 0;
  Vector3d axis;
  // The axis has length 2 on purpose: it must be normalised on the way in, or the angle and the
  // unit axis would not read back.
  Quaterniond::AngleAxis(60, Vector3d(0, 2, 0)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 60.0, 1e-9);
  ExpectNear(axis, Vector3d::up, 1e-12, "angle-axis axis");
  // Overwrites the results above. Without a turn no axis is defined, so a fixed one is reported.
  Quaterniond::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(axis, Vector3d::right) << "a zero angle reports the x axis";
}

TEST(DoubleMath, InverseOfPosesAtUtmScale) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> east(300000, 700000), north(1000000, 5000000);
  for (int i = 0; i < 100; ++i) {
    Matrix4x4d m = Matrix4x4d::TRS({east(rng), 30.0, north(rng)}, RandomRotation(rng), Vector3d::one);
    // Near 5,000,000 neighbouring doubles lie about 9.3e-10 apart, so the tolerance allows roughly
    // one such step in the translation column, where large products cancel.
    ExpectIdentity(m.inverse() * m, 1e-9, "inverse times matrix");
  }
  // Quarter turns put zeros on the diagonal; the inverse must still be exact.
  for (double yaw : {90.0, -90.0, 180.0}) {
    Matrix4x4d m = Matrix4x4d::TRS({500123.25, 12, 4000321.5}, Quaterniond::Euler(0, yaw, 0), Vector3d::one);
    Matrix4x4d product = m.inverse() * m;
    ExpectIdentity(product, 1e-9, "inverse of a quarter-turn pose");
  }
  Matrix4x4d p = Matrix4x4d::TRS({1, 2, 3}, Quaterniond::Euler(0, 90, 0), {2, 2, 2});
  // A rotation contributes 1 and the scale 2 * 2 * 2 = 8; the translation has no part in it.
  EXPECT_NEAR(p.determinant(), 8.0, 1e-12) << "determinant of a uniform scale by 2";
  EXPECT_EQ(p.transpose().transpose(), p);
  ExpectNear(p.MultiplyPoint(Vector3d::zero), Vector3d(1, 2, 3), 0, "translation is the last column");
  // Scale acts first, giving (0, 0, 2), then the yaw turns it to (2, 0, 0); the translation (1, 2,
  // 3) is left out for a direction.
  ExpectNear(p.MultiplyVector(Vector3d::forward), Vector3d(2, 0, 0), 1e-12,
             "rotation and scale of a direction");
}

TEST(DoubleMath, VectorOperationsTable) {
  struct Case {
    const char* name;
    Vector3d got;
    Vector3d want;
  };
  // SmoothDamp takes this by reference while the table is being built, so it has to exist before
  // the table.
  Vector3d velocity;
  // The results are computed as the table is filled; the loop below only compares. Project, for
  // example, gives (4 / 4) * (0, 2, 0), and Reflect gives (1, -1, 0) + 2 * (0, 1, 0) = (1, 1, 0).
  // The SmoothDamp step of 10 s dwarfs its smooth time of 0.1 s, so an overshoot would show.
  const Case cases[] = {
      {"Cross x*y=z", Vector3d::Cross(Vector3d::right, Vector3d::up), Vector3d::forward},
      {"Project onto zero", Vector3d::Project({1, 2, 3}, Vector3d::zero), Vector3d::zero},
      {"Project", Vector3d::Project({1, 2, 3}, {0, 2, 0}), {0, 2, 0}},
      {"ProjectOnPlane", Vector3d::ProjectOnPlane({1, 2, 3}, Vector3d::up), {1, 0, 3}},
      {"Reflect", Vector3d::Reflect({1, -1, 0}, Vector3d::up), {1, 1, 0}},
      {"MoveTowards short", Vector3d::MoveTowards(Vector3d::zero, {10, 0, 0}, 3), {3, 0, 0}},
      {"MoveTowards reach", Vector3d::MoveTowards(Vector3d::zero, {1, 0, 0}, 3), {1, 0, 0}},
      {"ClampMagnitude", Vector3d::ClampMagnitude({0, 10, 0}, 2), {0, 2, 0}},
      {"Lerp clamps", Vector3d::Lerp(Vector3d::zero, Vector3d::one, 2), Vector3d::one},
      {"LerpUnclamped", Vector3d::LerpUnclamped(Vector3d::zero, Vector3d::one, 2), {2, 2, 2}},
      {"Slerp quarter", Vector3d::Slerp(Vector3d::forward, Vector3d::right, 0.5),
       Vector3d(std::sqrt(0.5), 0, std::sqrt(0.5))},
      {"RotateTowards", Vector3d::RotateTowards(Vector3d::forward, Vector3d::right, std::acos(-1.0) / 2, 0),
       Vector3d::right},
      {"SmoothDamp stops at target",
       Vector3d::SmoothDamp({0.999999, 0, 0}, {1, 0, 0}, velocity, 0.1, 1e9, 10.0),
       {1, 0, 0}},
  };
  for (const auto& c : cases)
    ExpectNear(c.got, c.want, 1e-9, c.name);
  EXPECT_FLOAT_EQ(Vector3d::Angle(Vector3d::forward, Vector3d::right), 90.0f);
  Vector3d n{0, 0, 5}, t{1, 0, 1};
  // Both vectors change in place. n becomes (0, 0, 1), then t loses its part along n: (1, 0, 1) -
  // 1 * (0, 0, 1) = (1, 0, 0).
  Vector3d::OrthoNormalize(n, t);
  ExpectNear(n, Vector3d::forward, 1e-12, "normal normalised");
  ExpectNear(t, Vector3d::right, 1e-12, "tangent made perpendicular");
  Vector3d zeroNormal = Vector3d::zero, tangent = Vector3d::zero;
  Vector3d::OrthoNormalize(zeroNormal, tangent);
  EXPECT_EQ(zeroNormal, Vector3d::right) << "a zero normal becomes the x axis";
  // A zero tangent has no direction to keep, so any unit vector perpendicular to the normal is
  // accepted.
  EXPECT_NEAR(Vector3d::Dot(zeroNormal, tangent), 0.0, 1e-12);
  EXPECT_NEAR(tangent.magnitude(), 1.0, 1e-12);
}

TEST(DoubleMath, PosedAxesAndNarrowing) {
  Posed pose{{500000.5, 10, 4000000.25}, Quaterniond::Euler(0, 90, 0)};
  ExpectNear(pose.forward(), Vector3d::right, 1e-12, "forward of a yaw-90 pose");
  EXPECT_EQ(Posed::k_Identity.rotation, Quaterniond::identity);
  platform::engine::Vector3 narrow = pose.position;
  // Floats of this size are 1/32 apart, so the half survives the narrowing.
  EXPECT_FLOAT_EQ(narrow.x, 500000.5f);
  Vector3d wide = platform::engine::Vector3(1.5f, 2.5f, 3.5f);
  EXPECT_EQ(wide, Vector3d(1.5, 2.5, 3.5));
  platform::engine::Quaternion q =
      Matrix4x4d::TRS(Vector3d::zero, Quaterniond::Euler(0, 90, 0), Vector3d::one).rotation();
  // The sign is dropped because q and -q are the same rotation; the size is sin(45 degrees), half
  // the yaw.
  EXPECT_NEAR(std::abs(q.y), std::sqrt(0.5), 1e-6) << "single-precision rotation of the matrix";
}

TEST(DoubleMath, SingularMatrixInverseIsNonFinite) {
  // The zero y scale makes the determinant 0, so dividing by it yields infinities or NaN.
  Matrix4x4d singular = Matrix4x4d::Scale({1, 0, 1});
  Matrix4x4d inverse = singular.inverse();
  bool anyNonFinite = false;
  for (int i = 0; i < 16; ++i)
    anyNonFinite = anyNonFinite || !std::isfinite(inverse[i]);
  // Which elements are affected is left open; a caller has to test the result with isfinite, as no
  // exception warns it.
  EXPECT_TRUE(anyNonFinite) << "a truly singular matrix still gives a non-finite result, without an error";
}
