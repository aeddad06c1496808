// The conventions the rest of the system relies on: left-handed y-up z-forward axes, Euler order z-x-y with
// 0..360 read-back, LookRotation on a zero vector, angles of near-zero vectors, normalisation threshold.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
namespace {

// Compares each component with a tolerance chosen by the caller, for results that carry more
// rounding than the fixed tolerance of vector equality allows, such as angles in degrees.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tol, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

// Same rotation (q and -q alike), within tolDeg degrees.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolDeg, const std::string& what) {
  EXPECT_LE(Quaternion::Angle(a, b), tolDeg) << what;
}

TEST(MathConventions, AxesAreLeftHandedYUpZForward) {
  // By components, (1,0,0) x (0,1,0) is (0,0,1), which is forward here. Tests further down use the
  // same product to tell on which side a vector lies.
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward())
      << "x cross y must be +z (forward) in the engine frame";
  // Exact-looking comparison works because vector equality tolerates small differences: a 90
  // degree turn in floats leaves tiny remainders where the ideal result has zeros.
  EXPECT_EQ(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right())
      << "a positive turn about y must swing forward to the right (clockwise seen from above)";
  EXPECT_EQ(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down())
      << "a positive turn about x must pitch forward down";
  EXPECT_EQ(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up())
      << "a positive turn about z must roll right to up";
}

struct EulerOrderCase {
  Vector3 euler;
  Vector3 input;
  Vector3 expected;
};

TEST(MathConventions, EulerAppliesZThenXThenY) {
  // Each row turns about two axes and uses an input that gives another result in the wrong order.
  // In the first row, yaw before pitch would take forward to right, and the pitch would then leave
  // it there, instead of giving down.
  const std::vector<EulerOrderCase> cases = {
      // x before y: forward pitches down, then the yaw leaves down unchanged.
      {{90, 90, 0}, Vector3::forward(), Vector3::down()},
      // z before y: up rolls to left, then the yaw takes left to forward.
      {{0, 90, 90}, Vector3::up(), Vector3::forward()},
      // z before x: right rolls to up, then the pitch takes up to forward.
      {{90, 0, 90}, Vector3::right(), Vector3::forward()},
  };
  for (const auto& c : cases) {
    ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-5f, "Euler must apply z, then x, then y");
  }
  // A fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> angle(-360.0f, 360.0f);
  for (int i = 0; i < 200; ++i) {
    const float x = angle(rng), y = angle(rng), z = angle(rng);
    // In a product the rightmost rotation acts on the vector first, so z stands last here although
    // it is applied first.
    const Quaternion composed = Quaternion::AngleAxis(y, Vector3::up()) *
                                Quaternion::AngleAxis(x, Vector3::right()) *
                                Quaternion::AngleAxis(z, Vector3::forward());
    ExpectSameRotation(Quaternion::Euler(x, y, z), composed, 1e-3f, "Euler(x, y, z) must equal qy * qx * qz");
  }
}

struct EulerReadBackCase {
  Vector3 in;
  Vector3 expected;
};

TEST(MathConventions, EulerAnglesReadBackIn0To360) {
  // The last rows with numbers: at x = 90 the z turn is taken off y, 30 - 20 = 10, and at x = 270
  // it is added, 30 + 20 = 50; z reads back as 0 in both. Elsewhere whole turns are removed, so
  // 370 gives 10 and -45 gives 315.
  const std::vector<EulerReadBackCase> cases = {
      {{10, 20, 30}, {10, 20, 30}},
      {{-90, 0, 0}, {270, 0, 0}},
      {{0, -45, 0}, {0, 315, 0}},
      {{0, 0, -10}, {0, 0, 350}},
      {{370, 0, 0}, {10, 0, 0}},
      {{0, 720, 0}, {0, 0, 0}},
      {{45, 135, 300}, {45, 135, 300}},
      // Pitch beyond 90 reads back as the equivalent pitch below 90 with y and z turned half round.
      {{100, 0, 0}, {80, 180, 180}},
      // Gimbal lock: z folds into y (z turns about -y at x = 90, about +y at x = 270).
      {{90, 30, 0}, {90, 30, 0}},
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
  };
  for (const auto& c : cases) {
    const Vector3 e = Quaternion::Euler(c.in).eulerAngles();
    const std::string what = "Euler(" + std::to_string(c.in.x) + ", " + std::to_string(c.in.y) + ", " +
                             std::to_string(c.in.z) + ").eulerAngles() must read back in 0..360";
    ExpectNear(e, c.expected, 2e-3f, what);
  }
}

TEST(MathConventions, EulerAnglesRoundTripOverRandomRotations) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> angle(-720.0f, 720.0f);
  for (int i = 0; i < 500; ++i) {
    // The order in which the three arguments are drawn is left to the compiler. It does not
    // matter, because the rotation is compared with its own reading and not with the drawn angles.
    const Quaternion q = Quaternion::Euler(angle(rng), angle(rng), angle(rng));
    const Vector3 e = q.eulerAngles();
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(e[k], 0.0f) << "eulerAngles components must be in [0, 360)";
      // The upper bound is strict, and rounding can break it: adding 360 to a tiny negative angle
      // such as -1e-6 gives exactly 360 in float, which must be reported as 0.
      EXPECT_LT(e[k], 360.0f) << "eulerAngles components must be in [0, 360)";
    }
    // The rotations are compared, not the angles, since a pitch beyond 90 reads back as a
    // different triple for the same rotation.
    ExpectSameRotation(Quaternion::Euler(e), q, 2e-3f, "Euler(q.eulerAngles()) must give q back");
  }
}

TEST(MathConventions, EulerAnglesStayExactNearGimbalLock) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> angle(0.0f, 360.0f);
  // The pitches close in on 90 and 270 from both sides. There the y and z turns act about almost
  // the same line, so many pairs of y and z describe nearly one rotation, and a small error in
  // separating them must not show in the rebuilt rotation.
  for (float pitch : {89.9f, 89.99f, 89.999f, 89.9999f, 90.0f, 90.0001f, 90.01f, 269.99f, 270.0f, 270.001f}) {
    for (int i = 0; i < 50; ++i) {
      const Quaternion q = Quaternion::Euler(pitch, angle(rng), angle(rng));
      ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q, 2e-3f,
                         "eulerAngles must stay a faithful reading close to x = 90 / 270");
    }
  }
}

class LogCapture {
 public:
  explicit LogCapture(EngineLog& log) : log_(log) {
    // The lambda writes through this object's address, so the id is kept for the destructor to end
    // the subscription. The log must outlive the capture. Messages are kept without their type.
    id_ = log_.Subscribe(
        [this](const std::string& message, const std::string&, LogType) { messages.push_back(message); });
  }
  ~LogCapture() { log_.Unsubscribe(id_); }
  std::vector<std::string> messages;

 private:
  EngineLog& log_;
  int id_;
};

TEST(MathConventions, LookRotationOfZeroVectorIsIdentityAndLogs) {
  // With an engine alive the message is expected in that engine's log. The engine is declared
  // first so that the capture unsubscribes before the log goes away.
  Engine engine;
  LogCapture log(engine.log());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity())
      << "LookRotation of a zero vector must return identity";
  ASSERT_EQ(log.messages.size(), 1u) << "LookRotation of a zero vector must log once";
  EXPECT_EQ(log.messages[0], "Look rotation viewing vector is zero");

  // The vector is not exactly zero: a length of 1e-7 is already too short to give a direction. The
  // empty result leaves the choice of a fallback to the caller.
  EXPECT_FALSE(Quaternion::TryLookRotation(Vector3(1e-7f, 0, 0)).has_value())
      << "TryLookRotation must report a (near-)zero vector instead of inventing a rotation";
  Quaternion kept = Quaternion::Euler(10, 20, 30);
  kept.SetLookRotation(Vector3::zero());
  EXPECT_EQ(kept, Quaternion::Euler(10, 20, 30))
      << "SetLookRotation of a zero vector must keep the old rotation";
  // Still the one message from the first call, so neither of the two calls since then has added
  // another.
  EXPECT_EQ(log.messages.size(), 1u) << "the keep-the-old-rotation variants must not log";
}

TEST(MathConventions, LookRotationWithoutAnEngineLogsToTheGlobalLog) {
  // A precondition of this test: with a current engine the message would not be looked for in the
  // global log. It fails at once if an engine is still current here.
  ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
  LogCapture log(EngineLog::Global());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
  ASSERT_EQ(log.messages.size(), 1u) << "with no engine the zero-vector message goes to the global log";
  EXPECT_EQ(log.messages[0], "Look rotation viewing vector is zero");
}

struct LookCase {
  Vector3 forward;
  Vector3 up;
};

TEST(MathConventions, LookRotationPointsForwardAndKeepsUp) {
  ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity(), 1e-4f,
                     "looking along +z with up +y is no rotation");
  ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0), 1e-3f,
                     "looking right is a 90 degree yaw");
  // The forward vectors are mostly not of unit length, so the function has to normalise for
  // itself. The second row points almost straight down, close to the case where up gives no usable
  // direction, and the fourth is a half turn.
  const std::vector<LookCase> cases = {
      {{1, 2, 3}, Vector3::up()},
      {{0, -1, 0.01f}, Vector3::up()},
      {{-4, 0.5f, -2}, {0.3f, 1, 0.2f}},
      {{0, 0, -1}, Vector3::up()},
      {{1, 0, 0}, {0, 0, 1}},
      // up parallel to forward: still a rotation whose forward is the requested one.
      {{0, 1, 0}, Vector3::up()},
      {{0, -2, 0}, Vector3::up()},
  };
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    // The product of a quaternion with itself is its squared length, so a value of 1 means unit
    // length.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f) << "LookRotation must return a unit quaternion";
    ExpectNear(q * Vector3::forward(), c.forward.normalized(), 1e-5f,
               "LookRotation must turn +z onto forward");
    const Vector3 upOut = q * Vector3::up();
    EXPECT_NEAR(Vector3::Dot(upOut, c.forward.normalized()), 0.0f, 1e-5f)
        << "rotated up must stay perpendicular";
    // With up parallel to forward the cross product is zero, no side is preferred and these two
    // checks are skipped. The row (0, -1, 0.01) still takes part: its cross product has length
    // 0.01, squared 1e-4, well above the limit.
    if (Vector3::Cross(c.up, c.forward).sqrMagnitude() > 1e-6f) {
      EXPECT_GT(Vector3::Dot(upOut, c.up), 0.0f) << "rotated up must lean towards the requested up";
      // The cross product is at right angles to the plane through forward and up, so a zero dot
      // product with it means that the rotated up has no sideways tilt.
      EXPECT_NEAR(Vector3::Dot(upOut, Vector3::Cross(c.forward, c.up)), 0.0f, 1e-5f)
          << "rotated up must lie in the plane of forward and the requested up";
    }
  }
}

TEST(MathConventions, AngleIsDegreesAndZeroForNearZeroVectors) {
  struct Case {
    Vector3 a, b;
    float expected;
  };
  // The small-angle row expects 0.001 rad x 57.2958 = 0.0573 degrees. The short vectors bracket
  // the cut-off: two of length 1e-3 at right angles still give 90, while lengths of 1e-9 and 1e-7
  // give 0.
  const std::vector<Case> cases = {
      {Vector3::right(), Vector3::up(), 90.0f},
      {Vector3::right(), Vector3::left(), 180.0f},
      {{1, 1, 0}, {3, 3, 0}, 0.0f},
      {{1, 0, 0}, {1, 1, 0}, 45.0f},
      {{1, 0, 0}, {1, 1e-3f, 0}, 0.0572958f},
      {Vector3::zero(), Vector3::up(), 0.0f},
      {{1e-9f, 0, 0}, {0, 1e-7f, 0}, 0.0f},
      {{1e-3f, 0, 0}, {0, 1e-3f, 0}, 90.0f},
      {{1e-9f, 0, 0}, {0, 1e-9f, 0}, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.expected, 1e-3f)
        << "Angle must be in degrees, and 0 when a vector is near zero";
  }
  // The sign follows the cross product of the two vectors against the axis: forward x right is +y,
  // along the given axis, so the angle is positive. Turning to the left reverses the product and
  // the sign.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f)
      << "turning forward to right about +y is a positive angle in a left-handed frame";
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(MathConventions, NormalizedIsZeroAtOrBelowMagnitude1eMinus5) {
  struct Case {
    Vector3 v;
    Vector3 expected;
  };
  // Lengths 9e-6 and 2e-5 lie on either side of the threshold: the first gives zero, the second a
  // full unit vector. The last row has length 5, so 3 and 4 become 0.6 and 0.8.
  const std::vector<Case> cases = {
      {Vector3::zero(), Vector3::zero()},  {{1e-6f, 0, 0}, Vector3::zero()}, {{0, 9e-6f, 0}, Vector3::zero()},
      {{0, 0, 2e-5f}, Vector3::forward()}, {{3, 0, 4}, {0.6f, 0, 0.8f}},
  };
  for (const auto& c : cases) {
    // The tolerance is finer than the threshold on purpose of the 9e-6 row: a vector handed back
    // unchanged would be off by 9e-6 and fail.
    ExpectNear(c.v.normalized(), c.expected, 1e-6f, "normalized must be unit, or zero below magnitude 1e-5");
  }
}

TEST(MathConventions, VectorEqualityToleratesRoundingOnly) {
  // Differences of 5e-6 and 2e-5 lie on either side of the limit of 1e-5. The comparisons of
  // rotated vectors with EXPECT_EQ in this suite depend on this tolerance and would become fragile
  // if it were made exact.
  EXPECT_EQ(Vector3(1, 2, 3), Vector3(1 + 5e-6f, 2, 3)) << "vectors closer than 1e-5 compare equal";
  EXPECT_NE(Vector3(1, 2, 3), Vector3(1 + 2e-5f, 2, 3)) << "vectors 2e-5 apart must compare unequal";
}

}  // namespace
}  // namespace platform::engine
