// The sun light: the solar-position table, the once-a-second update of the light (rotation and shadows)
// on a fake local clock with a fixed GPS position, and the running mean of light estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/VireSwitch.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Light.h"
#include "world/LightControl.h"

namespace {

using platform::engine::FakeWallClock;
using platform::engine::Quaternion;
using platform::engine::SceneObject;
using platform::engine::WallClock;
using platform::render::Light;
using platform::render::LightShadows;

TEST(LightControlSun, PositionTable) {
  struct Case {
    const char* name;
    float year, month, day, hour, minute, longitude, latitude;
    float elevation, azimuth;
  };
  // Several rows change one input of the first, so a failure points to one term: 2020 instead of
  // 2019 leaves the elevation at 83.43 and moves the azimuth from 176.99 to 176.66. A negative
  // elevation is a sun below the horizon.
  const Case cases[] = {
      {"noon 21 June at (120, 30)", 2019, 6, 21, 12, 0, 120, 30, 83.43f, 176.99f},
      {"05:30 the same day", 2019, 6, 21, 5, 30, 120, 30, 5.18f, 65.86f},
      {"22:00 the same day", 2019, 6, 21, 22, 0, 120, 30, -29.10f, 327.90f},
      {"15:00: afternoon sun in the west", 2019, 6, 21, 15, 0, 120, 30, 49.86f, 271.60f},
      {"longitude 120.9: same hour angle, other t", 2019, 6, 21, 12, 0, 120.9f, 30, 83.43f, 176.99f},
      {"leap year month constant", 2020, 6, 21, 12, 0, 120, 30, 83.43f, 176.66f},
      {"January month constant", 2019, 1, 15, 12, 0, 120, 30, 38.76f, 177.38f},
      {"no GPS fix: (0, 0)", 2019, 6, 21, 12, 0, 0, 0, -27.66f, 63.31f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float h = 0, d = 0;
    // The last two arguments are results, passed by reference: h receives the elevation and d the
    // azimuth, both in degrees.
    LightControl::CalCulateSun(c.year, c.month, c.day, c.hour, c.minute, c.longitude, c.latitude, h, d);
    // 0.05 degrees covers the table's two decimals, yet still separates the leap year's azimuth,
    // which differs by 0.33.
    EXPECT_NEAR(h, c.elevation, 0.05f) << "elevation of the published solar-position formula";
    EXPECT_NEAR(d, c.azimuth, 0.05f) << "azimuth clockwise from north";
  }
}

TEST(LightControlSun, AzimuthNeverNaNFromRounding) {
  // Sweep days, minutes and latitudes: the acos argument is clamped, so rounding never gives NaN.
  int nan = 0;
  // Steps of 7.3 from -89 give 25 latitudes, the last about 86.2, so neither pole is reached. With
  // 10 days and 60 minutes that makes 15000 positions.
  for (float lat = -89.0f; lat <= 89.0f; lat += 7.3f)
    for (float day = 1; day <= 28; day += 3)
      for (float minute = 0; minute < 60; minute += 1) {
        float h = 0, d = 0;
        LightControl::CalCulateSun(2019, 6, day, 12, minute, 120, lat, h, d);
        // Infinities are counted as well as NaN. The total is checked once after the loops, so a
        // broken formula gives one message, not thousands.
        if (!std::isfinite(h) || !std::isfinite(d)) ++nan;
      }
  EXPECT_EQ(nan, 0) << "the sun's position stays finite away from the exact zenith";
}

class LightControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FixGps changes switch data that outlives a single test, so Init runs both before and after
    // each one.
    VireSwitch::Init();
    clock_ = std::make_shared<FakeWallClock>(WallClock::TicksFromDate(2019, 6, 21, 4, 0), 8 * 60, "CST");
    // The clock in use is global; the former one is kept so that TearDown can put it back.
    previous_ = WallClock::SetCurrent(clock_);
    auto sun = SceneObject::Create("Sun");
    light_ = &sun->AddComponent<Light>();
    light_->type = platform::render::LightType::Directional;
    // Differs from the 0.8 that a mean of 1 produces, so the estimates test can tell the scene's
    // value from a computed one.
    light_->shadowStrength = 0.5f;
    control_ = &sun->AddComponent<LightControl>();
  }
  void TearDown() override {
    WallClock::SetCurrent(previous_);
    VireSwitch::Init();
  }
  // Writes the fixed position before the provider component is created, so the provider finds it
  // in place from its start. A test that leaves this call out runs without a fix.
  void FixGps(double longitude, double latitude) {
    auto& s = VireSwitch::switchData();
    s.fixGps = 1;
    s.fixLongitude = longitude;
    s.fixLatitude = latitude;
    SceneObject::Create("VxApi")->AddComponent<Virelia::VxApi::VxApiProvider>();
  }
  // Runs frames until the next computation has happened (the timer starts at 0: the first frame computes).
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      engine_.RunFrame();
  }
  // Compares whole rotations and not single Euler angles, because one rotation can be written in
  // several ways, above all when the light points straight up at -90.
  float AngleTo(float elevation, float azimuth) const {
    return Quaternion::Angle(control_->transform().rotation(), Quaternion::Euler(elevation, azimuth, 0));
  }

  platform::engine::Engine engine_;
  std::shared_ptr<FakeWallClock> clock_;
  std::shared_ptr<WallClock> previous_;
  // light_ and control_ are borrowed: both components belong to the Sun object in the scene.
  Light* light_ = nullptr;
  LightControl* control_ = nullptr;
};

TEST_F(LightControlTest, TurnsTheLightOnceASecond) {
  ASSERT_EQ(LightControl::Instance(), control_) << "published when it wakes";
  FixGps(120.0, 30.0);
  // The elevation here is the light's, not the sun's: the table above gives 5.18 at 05:30 and
  // -29.10 at 22:00, which become 30 and -90, while the azimuth is kept.
  struct Step {
    int hour, minute;
    float elevation, azimuth;
    LightShadows shadows;
  };
  const Step steps[] = {
      {12, 0, 83.43f, 176.99f, LightShadows::Soft},  // high sun
      {5, 30, 30.0f, 65.86f, LightShadows::Soft},    // low sun lifted to 30 degrees
      {22, 0, -90.0f, 327.90f, LightShadows::None},  // night: straight up, no shadows
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.hour) + ":" + std::to_string(s.minute));
    clock_->SetLocal(2019, 6, 21, s.hour, s.minute);
    // Enough frames to let a full second pass, plus two to spare, so a computation with the new
    // time is certain: at 0.02 s a frame this is 50 + 2 = 52.
    Frames(static_cast<int>(std::ceil(1.0 / engine_.clock().simulatedFrameTime())) + 2);
    EXPECT_EQ(control_->m_Hour, static_cast<float>(s.hour)) << "the date fields hold the latest computation";
    EXPECT_FLOAT_EQ(control_->m_Longitude, 120.0f) << "the position comes from the newest GPS fix";
    EXPECT_LT(AngleTo(s.elevation, s.azimuth), 0.2f) << "the light turns to (elevation, azimuth, 0)";
    EXPECT_EQ(light_->shadows, s.shadows);
  }
}

TEST_F(LightControlTest, NoGpsFixUsesZeroPositionAndTimerWaits) {
  clock_->SetLocal(2019, 6, 21, 12, 0);
  Frames(1);
  EXPECT_FLOAT_EQ(control_->m_Longitude, 0.0f) << "without a fix the sun is computed for (0, 0)";
  EXPECT_EQ(light_->shadows, LightShadows::None) << "at (0, 0) the sun is below the horizon then";
  // The computation in the first frame has set the timer again, so it now lies above 0 and at most
  // at one second.
  EXPECT_GT(control_->m_SunLightTimer, 0.0f);
  EXPECT_LE(control_->m_SunLightTimer, 1.0f);
  // The wall clock jumps an hour, but the timer runs on frame time, so two frames do not bring a
  // new computation and the hour stays 12.
  clock_->SetLocal(2019, 6, 21, 13, 0);
  Frames(2);
  EXPECT_EQ(control_->m_Hour, 12.0f) << "no new computation before a second has passed";
}

TEST_F(LightControlTest, EstimatesKeepARunningMeanOfTheLastHundred) {
  EXPECT_FLOAT_EQ(light_->shadowStrength, 0.5f) << "the scene's strength stays until the first estimate";
  // These zeros must have dropped out of the list by the end; if they still counted, the mean
  // would be 100 / 150, about 0.67, instead of 1.
  for (int i = 0; i < 50; ++i)
    control_->PushGlobalLightEstimation(0.0f);
  for (int i = 0; i < 100; ++i)
    control_->PushGlobalLightEstimation(1.0f);
  EXPECT_EQ(control_->m_GlobalLightEstimationList.size(), 100u);
  EXPECT_FLOAT_EQ(control_->m_GlobalLightEstimation(), 1.0f)
      << "after 150 estimates the mean covers the last 100";
  EXPECT_FLOAT_EQ(light_->shadowStrength, 0.8f) << "shadow strength = mean * 0.8";
  // One more estimate pushes out just the oldest: 99 ones and a zero give 99 / 100 = 0.99.
  control_->PushGlobalLightEstimation(0.0f);
  EXPECT_FLOAT_EQ(control_->m_GlobalLightEstimation(), 0.99f);
}

}  // namespace
