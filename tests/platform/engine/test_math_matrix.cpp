// Matrix4x4: column-vector layout, TRS and inverse, projections in the OpenGL clip convention, LookAt,
// determinant and rotation/scale extraction.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/engine/Matrix4x4.h"

namespace platform::engine {
namespace {

// Tests the 4x4 matrix by comparing it with results obtained another way: quaternion and vector
// arithmetic, hand-worked points, or a second way to build the same matrix. The fixture draws
// random position, rotation and scale triples, the tests build matrices from them, and the two
// helpers compare the outcome element by element within a tolerance. Projections are checked by
// sending known view-space points through and reading the result after the divide by w. View space
// for the projections looks along -z, whereas LookAt faces +z.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

void ExpectIdentity(const Matrix4x4& m, float tol, const std::string& what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m(r, c), r == c ? 1.0f : 0.0f, tol) << what << " at (" << r << ", " << c << ")";
  }
}

// Keeps the parts a matrix was built from, so a test can compare what it extracts with what went
// in.
struct Trs {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale;
};

// The test framework constructs a new fixture object for each test, so the generator restarts from
// its seed and no test's numbers depend on which tests ran before it.
class MathMatrixTrs : public ::testing::Test {
 protected:
  // Magnitudes stay at 0.1 or above, so no axis collapses and the matrix can always be inverted.
  // With negative scales allowed, each axis flips on its own with probability 0.3, so mirrored
  // matrices occur too.
  Trs Next(bool allowNegativeScale) {
    std::uniform_real_distribution<float> pos(-100.0f, 100.0f);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    std::uniform_real_distribution<float> scale(0.1f, 5.0f);
    std::bernoulli_distribution flip(allowNegativeScale ? 0.3 : 0.0);
    auto s = [&] { return scale(rng_) * (flip(rng_) ? -1.0f : 1.0f); };
    return {{pos(rng_), pos(rng_), pos(rng_)},
            Quaternion::Euler(angle(rng_), angle(rng_), angle(rng_)),
            {s(), s(), s()}};
  }
  Vector3 NextPoint() {
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    return {u(rng_), u(rng_), u(rng_)};
  }
  std::mt19937 rng_{3};
};

TEST(MathMatrix, StorageIsColumnMajorWithTranslationInLastColumn) {
  const Matrix4x4 t = Matrix4x4::Translate({1, 2, 3});
  EXPECT_EQ(t.m03, 1.0f);
  EXPECT_EQ(t.m13, 2.0f);
  EXPECT_EQ(t.m23, 3.0f);
  // The index is column * 4 + row, here 3 * 4 + 0 = 12.
  EXPECT_EQ(t[12], 1.0f) << "column-major: element (0, 3) is at index 12";
  EXPECT_EQ(t.data()[13], 2.0f);
  EXPECT_EQ(t(2, 3), 3.0f);
  EXPECT_EQ(t.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 1));
  EXPECT_EQ(Matrix4x4(), Matrix4x4::identity()) << "a default matrix is the identity";
  // A tolerance of 0 is possible because these small whole numbers are exact in float.
  ExpectNear(t.MultiplyPoint3x4({1, 1, 1}), {2, 3, 4}, 0, "points are translated");
  ExpectNear(t.MultiplyVector({1, 1, 1}), {1, 1, 1}, 0, "directions are not translated");
}

TEST_F(MathMatrixTrs, TrsAppliesScaleThenRotationThenTranslation) {
  for (int i = 0; i < 300; ++i) {
    const Trs t = Next(true);
    const Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
    const Vector3 p = NextPoint();
    // Computed without any matrix, so a mistake in TRS cannot hide in the expected value.
    const Vector3 expected = t.position + t.rotation * Vector3::Scale(t.scale, p);
    ExpectNear(m.MultiplyPoint3x4(p), expected, 1e-3f, "TRS(p, r, s) * x must be p + r * (s * x)");
    // The last row of an affine matrix is (0, 0, 0, 1), so w is 1 and the divide in MultiplyPoint
    // changes nothing.
    ExpectNear(m.MultiplyPoint(p), expected, 1e-3f,
               "MultiplyPoint of an affine matrix equals MultiplyPoint3x4");
    const Matrix4x4 composed =
        Matrix4x4::Translate(t.position) * Matrix4x4::Rotate(t.rotation) * Matrix4x4::Scale(t.scale);
    for (int k = 0; k < 16; ++k)
      EXPECT_NEAR(m[k], composed[k], 1e-4f) << "TRS must equal T * R * S";
  }
}

TEST_F(MathMatrixTrs, InverseOfTrsComposesToIdentity) {
  for (int i = 0; i < 300; ++i) {
    const Trs t = Next(true);
    const Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
    const Matrix4x4 inv = m.inverse();
    ExpectIdentity(m * inv, 1e-4f, "M * M^-1 must be the identity");
    ExpectIdentity(inv * m, 1e-4f, "M^-1 * M must be the identity");
    const Vector3 p = NextPoint();
    ExpectNear(inv.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-3f, "the inverse must map points back");
  }
}

TEST_F(MathMatrixTrs, DeterminantRotationAndScaleComeBackOut) {
  for (int i = 0; i < 300; ++i) {
    // Only positive scales can be recovered. A scale of (-1, -1, 1) equals a half turn about z, so
    // with signs allowed the same matrix would have several valid splits into rotation and scale.
    const Trs t = Next(false);
    const Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
    // The product of the scales ranges from about 0.001 to 125, so the tolerance grows with it.
    // The small constant covers rounding at the low end.
    EXPECT_NEAR(m.determinant(), t.scale.x * t.scale.y * t.scale.z,
                1e-3f * std::fabs(t.scale.x * t.scale.y * t.scale.z) + 1e-5f)
        << "the determinant of TRS is the product of the scales";
    // Compares by angle because q and -q are the same rotation but differ in every non-zero
    // component.
    EXPECT_LE(Quaternion::Angle(m.rotation(), t.rotation), 2e-3f)
        << "rotation() must recover R from T * R * S";
    ExpectNear(m.lossyScale(), t.scale, 1e-4f, "lossyScale() must recover a positive scale");
    ExpectNear(m.GetPosition(), t.position, 0, "GetPosition() is the translation");
    EXPECT_TRUE(m.ValidTRS());
  }
}

TEST_F(MathMatrixTrs, TransposeSwapsRowsAndColumns) {
  const Trs t = Next(true);
  const Matrix4x4 m = Matrix4x4::TRS(t.position, t.rotation, t.scale);
  const Matrix4x4 tr = m.transpose();
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(tr(r, c), m(c, r));
  }
  // This holds for the rotation alone. The scale in m would break it, so the matrix is rebuilt
  // from the quaternion.
  ExpectIdentity(Matrix4x4::Rotate(t.rotation) * Matrix4x4::Rotate(t.rotation).transpose(), 1e-5f,
                 "a rotation's transpose is its inverse");
}

TEST(MathMatrix, SingularInverseIsZero) {
  const Matrix4x4 flat = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(flat.determinant(), 0.0f);
  EXPECT_EQ(flat.inverse(), Matrix4x4::zero()) << "a singular matrix has no inverse: zero, not NaN";
  EXPECT_FALSE(flat.ValidTRS());
  // A tiny but regular scale still inverts.
  const Matrix4x4 small = Matrix4x4::Scale({1e-3f, 1e-3f, 1e-3f});
  // The determinant here is only about 1e-9, so a singularity check with a coarse absolute cutoff
  // would wrongly return zero.
  ExpectIdentity(small * small.inverse(), 1e-4f, "a small uniform scale is not singular");
}

TEST(MathMatrix, PerspectiveMapsNearAndFarToMinusOneAndOne) {
  struct Case {
    float fov, aspect, zNear, zFar;
  };
  const std::vector<Case> cases = {{60, 16.0f / 9.0f, 0.3f, 1000}, {90, 1, 0.01f, 100}, {45, 0.75f, 1, 2}};
  for (const auto& c : cases) {
    const Matrix4x4 p = Matrix4x4::Perspective(c.fov, c.aspect, c.zNear, c.zFar);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -c.zNear}).z, -1.0f, 1e-4f) << "view depth -near must map to NDC z -1";
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -c.zFar}).z, 1.0f, 1e-3f) << "view depth -far must map to NDC z +1";
    // Halfway in depth is not halfway in NDC. With near 1 and far 2, depth 1.5 maps to 3 - 4 /
    // 1.5, about 0.33, so the test only asks for a value strictly between the ends.
    const float mid = -(c.zNear + c.zFar) * 0.5f;
    const float ndcMid = p.MultiplyPoint({0, 0, mid}).z;
    EXPECT_GT(ndcMid, -1.0f);
    EXPECT_LT(ndcMid, 1.0f);
    // The frustum's top and right edges at some depth map to y = 1 and x = 1.
    const float depth = c.zNear * 3.0f;
    // With a 90 degree field of view the tangent is 1 and the half height equals the depth. In the
    // case with far = 2 the depth is 3, beyond the far plane, which does not disturb the x and y
    // checks.
    const float halfHeight = depth * std::tan(c.fov * Mathf::Deg2Rad * 0.5f);
    // The expected z comes from the matrix itself, so this line tests only x and y.
    ExpectNear(p.MultiplyPoint({0, halfHeight, -depth}), {0, 1, p.MultiplyPoint({0, 0, -depth}).z}, 1e-4f,
               "the top edge of the vertical field of view maps to y = 1");
    EXPECT_NEAR(p.MultiplyPoint({halfHeight * c.aspect, 0, -depth}).x, 1.0f, 1e-4f)
        << "the right edge (aspect times the half height) maps to x = 1";
    const Vector4 clip = p * Vector4(1, 2, -depth, 1);
    EXPECT_NEAR(clip.w, depth, 1e-5f) << "clip w is the distance in front of the camera";
    const Vector3 viewPoint(0.3f, -0.2f, -depth);
    const Vector3 back = p.inverse().MultiplyPoint(p.MultiplyPoint(viewPoint));
    // The tolerance scales with depth because the rounding error of the round trip grows with the
    // size of the point.
    EXPECT_NEAR((back - viewPoint).magnitude(), 0.0f, 1e-4f * depth) << "the projection's inverse unprojects";
  }
}

TEST(MathMatrix, OrthoMapsTheBoxToTheUnitCube) {
  // The arguments are left, right, bottom, top, near, far. Near and far are positive distances, so
  // the box lies between z = -0.5 and z = -10, with its centre at -5.25.
  const Matrix4x4 o = Matrix4x4::Ortho(-2, 4, -1, 3, 0.5f, 10);
  ExpectNear(o.MultiplyPoint({-2, -1, -0.5f}), {-1, -1, -1}, 1e-5f, "left-bottom-near maps to (-1, -1, -1)");
  ExpectNear(o.MultiplyPoint({4, 3, -10}), {1, 1, 1}, 1e-5f, "right-top-far maps to (1, 1, 1)");
  ExpectNear(o.MultiplyPoint({1, 1, -5.25f}), {0, 0, 0}, 1e-5f, "the box centre maps to the origin");
}

TEST(MathMatrix, FrustumMatchesSymmetricPerspective) {
  const float n = 0.5f, f = 50.0f, fov = 60.0f, aspect = 1.5f;
  const float top = n * std::tan(fov * Mathf::Deg2Rad * 0.5f), right = top * aspect;
  const Matrix4x4 a = Matrix4x4::Frustum(-right, right, -top, top, n, f);
  const Matrix4x4 b = Matrix4x4::Perspective(fov, aspect, n, f);
  // Both matrices come from the same 60 degree field of view, one through explicit edges on the
  // near plane, so a change to either builder alone shows up here.
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(a[k], b[k], 1e-5f) << "Frustum and Perspective must agree";
}

TEST(MathMatrix, LookAtPlacesAnObjectFacingTheTarget) {
  // The offset is (3, 0, -4): level, so up is unaffected, and 5 long, which gives the (0, 0, 5)
  // expected from the inverse.
  const Vector3 from(1, 2, 3), to(4, 2, -1);
  const Matrix4x4 m = Matrix4x4::LookAt(from, to, Vector3::up());
  ExpectNear(m.GetPosition(), from, 0, "LookAt puts the object at from");
  ExpectNear(m.MultiplyVector(Vector3::forward()), (to - from).normalized(), 1e-5f,
             "its +z faces the target");
  ExpectNear(m.MultiplyVector(Vector3::up()), Vector3::up(), 1e-5f, "its up stays up for a level target");
  // Perspective expects visible points at negative z, so this view matrix needs its z axis flipped
  // before the two can be combined.
  ExpectNear(m.inverse().MultiplyPoint3x4(to), {0, 0, 5}, 1e-4f,
             "inverted it is a view matrix: to is ahead on +z");
  EXPECT_TRUE(Matrix4x4::LookAt(from, from, Vector3::up()).rotation() == Quaternion::identity())
      << "LookAt of coincident points has no rotation";
}

TEST(MathMatrix, ProductAppliesRightOperandFirst) {
  const Matrix4x4 t = Matrix4x4::Translate({10, 0, 0});
  const Matrix4x4 r = Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0));
  // Forward turns to (1, 0, 0) and then shifts to (11, 0, 0). In the other order it shifts to (10,
  // 0, 1) first, and the turn carries that to (1, 0, -10).
  ExpectNear((t * r).MultiplyPoint3x4(Vector3::forward()), {11, 0, 0}, 1e-5f,
             "T * R rotates then translates");
  ExpectNear((r * t).MultiplyPoint3x4(Vector3::forward()), {1, 0, -10}, 1e-5f,
             "R * T translates then rotates");
}

}  // namespace
}  // namespace platform::engine
