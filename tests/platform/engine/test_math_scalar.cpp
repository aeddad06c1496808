// Mathf helpers, vector utilities beyond the conventions, and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>
#include <vector>

#include "platform/engine/Bounds.h"
#include "platform/engine/Color.h"
#include "platform/engine/Color32.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Plane.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector4.h"

namespace platform::engine {
namespace {

// Everything is a plain value that can be memcpy'd, stored in arrays and sent between threads.
static_assert(std::is_trivially_copyable_v<Vector2> && std::is_trivially_copyable_v<Vector3> &&
              std::is_trivially_copyable_v<Vector4> && std::is_trivially_copyable_v<Quaternion> &&
              std::is_trivially_copyable_v<Matrix4x4> && std::is_trivially_copyable_v<Color> &&
              std::is_trivially_copyable_v<Color32> && std::is_trivially_copyable_v<Rect> &&
              std::is_trivially_copyable_v<Ray> && std::is_trivially_copyable_v<Bounds> &&
              std::is_trivially_copyable_v<Plane>);
// The sizes rule out padding and extra members, so a matrix is exactly 16 consecutive floats and a
// quaternion 4.
static_assert(sizeof(Matrix4x4) == 16 * sizeof(float) && sizeof(Quaternion) == 4 * sizeof(float));
static_assert(Vector3(1, 2, 3) + Vector3(1, 1, 1) == Vector3(2, 3, 4), "vector arithmetic is constexpr");

TEST(MathScalar, WrapsAndMovesAngles) {
  struct Case {
    float a, b, expected;
  };
  // A plain floating-point remainder keeps the sign and would give -10 for the second case. Repeat
  // has to shift negative values up by one length, giving 350.
  for (const auto& c :
       std::vector<Case>{{370, 360, 10}, {-10, 360, 350}, {720, 360, 0}, {5, 3, 2}, {-0.5f, 1, 0.5f}}) {
    EXPECT_NEAR(Mathf::Repeat(c.a, c.b), c.expected, 1e-4f) << "Repeat wraps into [0, length)";
  }
  // Exactly half a turn stays positive, while 190 becomes -170. Going from 1080 to 90 first drops
  // three whole turns and leaves 90.
  for (const auto& c :
       std::vector<Case>{{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 190, -170}, {1080, 90, 90}}) {
    EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f) << "DeltaAngle is the short signed way round";
  }
  // The result is 350 + 20 * 0.5 = 360. It is not wrapped back to 0, so callers that need [0, 360)
  // must wrap it themselves.
  EXPECT_NEAR(Mathf::LerpAngle(350, 10, 0.5f), 360.0f, 1e-4f) << "LerpAngle goes the short way";
  EXPECT_NEAR(Mathf::MoveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
  EXPECT_EQ(Mathf::MoveTowards(0, 10, 30), 10.0f) << "MoveTowards never overshoots";
  // The step is a magnitude: it is subtracted when the target lies below the current value.
  EXPECT_EQ(Mathf::MoveTowards(5, -5, 2), 3.0f);
  // The value climbs from 0 to 2 and then comes back down, so 3 lands on 1.
  EXPECT_NEAR(Mathf::PingPong(3, 2), 1.0f, 1e-6f);
}

TEST(MathScalar, ClampsAndInterpolates) {
  EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
  // Choosing int from the two bounds would cut 0.5 down to 0. All-int calls must still return int,
  // which the next line checks at compile time.
  EXPECT_EQ(Mathf::Clamp(0.5f, 0, 1), 0.5f) << "mixed arguments clamp in the common type, not as ints";
  static_assert(std::is_same_v<decltype(Mathf::Clamp(1, 0, 3)), int>);
  EXPECT_EQ(Mathf::Lerp(10, 20, 1.5f), 20.0f) << "Lerp clamps t";
  EXPECT_EQ(Mathf::LerpUnclamped(10, 20, 1.5f), 25.0f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 25), 1.0f) << "InverseLerp clamps to [0, 1]";
  // The general formula would compute 0 / 0 here.
  EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f) << "InverseLerp of an empty range is 0, not NaN";
  EXPECT_NEAR(Mathf::Deg2Rad * 180.0f, Mathf::PI, 1e-6f);
  EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180.0f, 1e-4f);
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  // Neighbouring floats near one million are 0.0625 apart, so 0.5 is only eight steps. The same
  // gap near 1 would be a clear difference.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f)) << "Approximately is relative";
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
}

TEST(MathScalar, SmoothDampConvergesWithoutOvershoot) {
  // SmoothDamp keeps its state in velocity, which it updates through the reference. It must start
  // at 0 and be passed back on each call, with one variable per animated value.
  float value = 0.0f, velocity = 0.0f;
  float previous = value;
  // The loop covers 120 / 30 = 4 seconds, more than 13 times the smooth time of 0.3.
  for (int i = 0; i < 120; ++i) {
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 30.0f);
    EXPECT_LE(value, 10.0f) << "SmoothDamp must not overshoot the target";
    EXPECT_GE(value, previous) << "SmoothDamp must move monotonically towards the target";
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-2f) << "SmoothDamp reaches the target after a few smooth times";
  float limited = 0.0f, v2 = 0.0f;
  // The fifth argument is the time step and the sixth the speed limit, so one call may move at
  // most 1 * 0.1 = 0.1 although the target is 100 away.
  limited = Mathf::SmoothDamp(limited, 100.0f, v2, 1.0f, 0.1f, 1.0f);
  EXPECT_LE(limited, 0.1f + 1e-4f) << "maxSpeed caps the movement per second";
  Vector3 pos, vel;
  for (int i = 0; i < 200; ++i)
    pos = Vector3::SmoothDamp(pos, {3, -4, 0}, vel, 0.2f, 1.0f / 30.0f);
  EXPECT_EQ(pos, Vector3(3, -4, 0));
  Vector2 p2, v2d;
  for (int i = 0; i < 200; ++i)
    p2 = Vector2::SmoothDamp(p2, {3, -4}, v2d, 0.2f, 1.0f / 30.0f);
  EXPECT_EQ(p2, Vector2(3, -4));
}

TEST(MathVector3, ProjectionsClampsAndSteps) {
  // The normal has length 2, so Project must divide by its squared length: (4 * 2) / 4 = 2, times
  // the normal gives y = 4. Without the division y would be 16.
  EXPECT_EQ(Vector3::Project({3, 4, 5}, {0, 2, 0}), Vector3(0, 4, 0))
      << "Project keeps the part along the normal";
  EXPECT_EQ(Vector3::Project({3, 4, 5}, Vector3::zero()), Vector3::zero());
  EXPECT_EQ(Vector3::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), Vector3(3, 0, 5)) << "ProjectOnPlane drops it";
  EXPECT_EQ(Vector3::ClampMagnitude({0, 0, 10}, 2), Vector3(0, 0, 2));
  EXPECT_EQ(Vector3::ClampMagnitude({0, 0, 1}, 2), Vector3(0, 0, 1));
  // The target is 5 away, so a step of 2.5 stops halfway.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 2.5f), Vector3(0, 1.5f, 2));
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0, 3, 4}, 10), Vector3(0, 3, 4));
  EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
  EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 10, 10}, 2), Vector3(10, 10, 10)) << "Lerp clamps t";
  EXPECT_NEAR(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f, 1e-6f);
  EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up()), Vector3(1, 1, 0));
  // The length halfway between 2 and 4 is 3 and the direction is (1, 0, 1) / sqrt(2), so each
  // component is 3 / sqrt(2) = sqrt(4.5).
  EXPECT_EQ(Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f), Vector3(std::sqrt(4.5f), 0, std::sqrt(4.5f)))
      << "Slerp interpolates direction along the arc and length linearly";
  // The angle is in radians here, while Quaternion::RotateTowards takes degrees. The last argument
  // limits the change in length, and 0 is enough because both vectors have length 1.
  EXPECT_EQ(Vector3::RotateTowards(Vector3::forward(), Vector3::right(), Mathf::PI / 4, 0),
            Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f)));
  Vector3 n(0, 3, 0), t(1, 1, 0);
  // Both vectors are changed in place. n is only scaled to unit length, then t loses its part
  // along n: (1, 1, 0) minus (0, 1, 0) leaves (1, 0, 0).
  Vector3::OrthoNormalize(n, t);
  EXPECT_EQ(n, Vector3::up());
  EXPECT_EQ(t, Vector3::right());
  EXPECT_EQ(Vector3(Vector2(1, 2), 3), Vector3(1, 2, 3));
  EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1).xyz(), Vector3(1, 2, 3));
}

TEST(MathVector2, AnglesAndSteps) {
  EXPECT_NEAR(Vector2::Angle({1, 0}, {0, 1}), 90.0f, 1e-4f);
  EXPECT_EQ(Vector2::Angle({0, 0}, {0, 1}), 0.0f) << "Angle of a zero vector is 0";
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f) << "counter-clockwise is positive";
  EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
  // A vector this short is treated as having no direction, so the result is zero although the
  // input is not.
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero());
  EXPECT_EQ(Vector2::MoveTowards({0, 0}, {3, 4}, 1), Vector2(0.6f, 0.8f));
  EXPECT_EQ(Vector2::ClampMagnitude({3, 4}, 1), Vector2(0.6f, 0.8f));
}

TEST(MathColor, ConversionsRoundTrip) {
  // 0.5 * 255 = 127.5, which rounds up to 128. Truncating would give 127.
  EXPECT_EQ(Color32(Color(1, 0.5f, 0, 1)), Color32(255, 128, 0, 255)) << "channels round to the nearest byte";
  EXPECT_EQ(Color32(Color(2, -1, std::numeric_limits<float>::quiet_NaN(), 0.25f)), Color32(255, 0, 0, 64))
      << "out-of-range channels clamp and NaN becomes 0";
  // Steps of 17 visit 16 values and include both ends, 0 and 255.
  for (int v = 0; v < 256; v += 17) {
    const auto b = static_cast<std::uint8_t>(v);
    EXPECT_EQ(Color32(Color32(b, b, b, b).toColor()), Color32(b, b, b, b))
        << "byte -> float -> byte is lossless";
  }
  // Gray has no saturation and so no meaningful hue, yet the conversion back must still reproduce
  // it.
  const std::vector<Color> colours = {Color::red(), {0.2f, 0.6f, 0.4f}, {0.9f, 0.1f, 0.8f}, Color::gray()};
  for (const Color& c : colours) {
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(c.r, c.g, c.b, 1)) << "RGB -> HSV -> RGB must round-trip";
  }
  float h, s, v;
  Color::RGBToHSV(Color::blue(), h, s, v);
  // Hue is a fraction of a full circle: blue sits at 240 of 360 degrees.
  EXPECT_NEAR(h, 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(Color(0.5f, 0.5f, 0.5f).linear().gamma(), Color(0.5f, 0.5f, 0.5f)) << "linear and gamma invert";
  // The round trip above would also pass if both conversions did nothing. This value pins the sRGB
  // curve: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.214.
  EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).linear().r, 0.214f, 1e-3f);
}

TEST(MathText, ToStringUsesFixedDecimals) {
  EXPECT_EQ(Vector3(1, -2.5f, 1.0f / 3.0f).ToString(), "(1.00, -2.50, 0.33)")
      << "vectors print with 2 decimals";
  EXPECT_EQ(Vector2(0.125f, 2).ToString(3), "(0.125, 2.000)");
  EXPECT_EQ(Quaternion::identity().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
  EXPECT_EQ(Color(1, 0.5f, 0, 1).ToString(), "RGBA(1.000, 0.500, 0.000, 1.000)");
  EXPECT_EQ(Color32(1, 2, 3, 255).ToString(), "RGBA(1, 2, 3, 255)");
  EXPECT_EQ(Rect(1, 2, 3, 4).ToString(0), "(x:1, y:2, width:3, height:4)");
  // Tabs separate the columns and each row ends in a newline, including the last. The translation
  // appears at the row ends, although in memory it is stored together at indices 12 to 14.
  EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}).ToString(0), "1\t0\t0\t1\n0\t1\t0\t2\n0\t0\t1\t3\n0\t0\t0\t1\n")
      << "matrices print row by row";
  // The stream operator does not share the 2-decimal default of Vector3::ToString, so text from
  // the two must not be compared directly.
  std::ostringstream os;
  os << Vector3(1, 2, 3);
  EXPECT_EQ(os.str(), "(1.00000, 2.00000, 3.00000)") << "streams (and test messages) use 5 decimals";
}

}  // namespace
}  // namespace platform::engine
