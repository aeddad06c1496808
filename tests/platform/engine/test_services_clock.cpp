// EngineClock stepping and fixed steps; WallClock calendar, zones and injection.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

#include "platform/engine/EngineClock.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/RealWallClock.h"
#include "platform/engine/WallClock.h"

using namespace platform::engine;

TEST(EngineClockTest, SimulatedFramesAdvanceByTheFixedFrameTime) {
  EngineClock clock;
  EXPECT_EQ(clock.frameCount(), 0);
  EXPECT_EQ(clock.time(), 0.0);
  // 90 frames of 1/30 s add up to 3 s. The count goes up by one per AdvanceFrame, starting from 0
  // before the first.
  for (int i = 1; i <= 90; ++i) {
    clock.AdvanceFrame();
    EXPECT_EQ(clock.frameCount(), i);
    EXPECT_FLOAT_EQ(clock.deltaTime(), 1.0f / 30.0f) << "simulated frames last 1/30 s by default";
  }
  EXPECT_NEAR(clock.time(), 3.0, 1e-9) << "time is the sum of the frame deltas";
  EXPECT_NEAR(clock.unscaledTime(), 3.0, 1e-9);
  EXPECT_NEAR(clock.realtimeSinceStartup(), 3.0, 1e-9) << "simulated real time advances with the frames only";
}

TEST(EngineClockTest, FixedStepsDuePerFrameCatchUpWithTime) {
  struct Case {
    double frame, fixed;
    std::vector<int> pattern;  // steps due in the first frames
    int frames, total;
  };
  // In the first row time reaches 0.033, 0.067 and 0.1 s, by which 1, 3 and 5 steps of 0.02 s have
  // ended, so 1, 2 and 2 are due. In the last row the second step falls exactly on frame 5 (0.1 s)
  // and must count there despite rounding.
  const Case cases[] = {
      {1.0 / 30.0, 0.02, {1, 2, 2, 1, 2, 2}, 30, 50},  // 1/30 s frames, 50 Hz physics
      {1.0 / 30.0, 1.0 / 30.0, {1, 1, 1}, 300, 300},   // one step a frame, no drift over 10 s
      {0.02, 0.05, {0, 0, 1, 0, 1}, 50, 20},           // steps slower than frames
  };
  for (const auto& c : cases) {
    EngineClock clock(ClockMode::Simulated, c.frame);
    clock.SetFixedDeltaTime(c.fixed);
    std::vector<int> due;
    for (int i = 0; i < c.frames; ++i) {
      // The return value and fixedStepsDue() are the same number, so a runner may use either.
      const int n = clock.AdvanceFrame();
      EXPECT_EQ(n, clock.fixedStepsDue());
      due.push_back(n);
    }
    EXPECT_EQ(std::vector<int>(due.begin(), due.begin() + c.pattern.size()), c.pattern)
        << "frame " << c.frame << " fixed " << c.fixed << ": steps due follow time";
    // The totals are the simulated time divided by the step: 30 frames make 1 s and 50 steps, 300
    // make 10 s and 300 steps, and 50 frames of 0.02 s make 1 s and 20 steps.
    EXPECT_EQ(std::accumulate(due.begin(), due.end(), 0), c.total)
        << "frame " << c.frame << " fixed " << c.fixed << ": no step lost or gained to rounding";
  }
}

TEST(EngineClockTest, InsideAFixedStepDeltaAndTimeAreTheStepsOwn) {
  EngineClock clock;  // 1/30 s frames, 0.02 s steps
  // One step, ending at 0.02, falls due in this frame and is deliberately not run. It is not
  // carried over, which is why the first step time recorded below is 0.04.
  clock.AdvanceFrame();
  clock.AdvanceFrame();  // time 0.0667: steps ending at 0.04 and 0.06 are due
  ASSERT_EQ(clock.fixedStepsDue(), 2);
  std::vector<double> stepTimes;
  for (int i = 0; i < clock.fixedStepsDue(); ++i) {
    // Between Begin and End the clock reports the step's own end time and length. Each Begin must
    // be paired with an End, which brings the frame's values back once the steps are done.
    clock.BeginFixedStep();
    EXPECT_FLOAT_EQ(clock.deltaTime(), 0.02f) << "deltaTime inside a fixed step is fixedDeltaTime";
    stepTimes.push_back(clock.time());
    clock.EndFixedStep();
  }
  EXPECT_NEAR(stepTimes[0], 0.04, 1e-9);
  EXPECT_NEAR(stepTimes[1], 0.06, 1e-9);
  EXPECT_FLOAT_EQ(clock.deltaTime(), 1.0f / 30.0f) << "after the steps deltaTime is the frame's again";
  EXPECT_NEAR(clock.time(), 2.0 / 30.0, 1e-9);
}

TEST(EngineClockTest, SkippedStepBracketsDoNotPileUp) {
  EngineClock clock;
  int total = 0;
  for (int i = 0; i < 30; ++i)
    total += clock.AdvanceFrame();  // runner never brackets the steps
  // The total matches 30 frames of 1/30 s with 0.02 s steps. If steps that were not run were added
  // to the next frame, the sum would grow past 50.
  EXPECT_EQ(total, 50) << "steps due are counted from the previous frame's due steps, not from steps run";
}

TEST(EngineClockTest, TimeScaleScalesTimeButNotRealTime) {
  EngineClock clock;
  clock.SetTimeScale(0.5);
  clock.AdvanceFrame();
  EXPECT_FLOAT_EQ(clock.deltaTime(), 0.5f / 30.0f);
  EXPECT_FLOAT_EQ(clock.unscaledDeltaTime(), 1.0f / 30.0f);
  // The one frame at half scale left time at about 0.0167 s, below the first step at 0.02 s. With
  // time frozen there, none of the next 30 frames can reach a step.
  clock.SetTimeScale(0);
  int steps = 0;
  for (int i = 0; i < 30; ++i)
    steps += clock.AdvanceFrame();
  EXPECT_EQ(steps, 0) << "a frozen clock has no fixed steps";
  EXPECT_NEAR(clock.time(), 0.5 / 30.0, 1e-9) << "time stands still at timeScale 0";
  // One frame at half scale and 30 at zero scale still count as 31 full frames of real time.
  EXPECT_NEAR(clock.realtimeSinceStartup(), 31.0 / 30.0, 1e-9) << "real time goes on at timeScale 0";
  // Zero is a valid scale but a negative one throws, so time can stop and not run backwards. A
  // fixed step of zero is refused because no number of such steps could ever catch up with time.
  EXPECT_THROW(clock.SetTimeScale(-1), std::invalid_argument);
  EXPECT_THROW(clock.SetFixedDeltaTime(0), std::invalid_argument);
}

TEST(EngineClockTest, RealTimeModeMeasuresFramesAndCapsStalls) {
  double now = 100.0;
  EngineClock clock(ClockMode::Realtime);
  // The lambda reads now by reference, so changing the variable moves the clock. The starting
  // value of 100 does not show up in the first delta, as only differences count.
  clock.SetRealTimeSource([&] { return now; });
  // (The few microseconds of steady time before the source was injected carry over: tolerance 1e-3.)
  now += 0.05;
  clock.AdvanceFrame();
  EXPECT_NEAR(clock.deltaTime(), 0.05, 1e-3);
  now += 5.0;  // a stall
  clock.AdvanceFrame();
  // The cap limits what the frame adds to game time. The whole 5 s still count as real time, which
  // the next check relies on: 0.05 + 5 + 0.25 = 5.3.
  EXPECT_FLOAT_EQ(clock.deltaTime(), clock.maximumDeltaTime()) << "one frame counts at most maximumDeltaTime";
  now += 0.25;
  // No frame is advanced after the last 0.25 s, yet they are included.
  EXPECT_NEAR(clock.realtimeSinceStartup(), 5.3, 1e-3) << "real time since startup is read live";
  // The real time gathered so far becomes the starting point, and the simulated frame adds its
  // 1/30 s on top.
  clock.SetMode(ClockMode::Simulated);
  clock.AdvanceFrame();
  EXPECT_NEAR(clock.realtimeSinceStartup(), 5.3 + 1.0 / 30.0, 1e-3) << "switching mode keeps real time";
}

// --- WallClock ---------------------------------------------------------------------------------------

TEST(WallClockTest, CalendarTicksMatchTheDotNetBase) {
  // Ticks start at 0 on 1 January of year 1, so the Unix epoch is a positive offset from there.
  EXPECT_EQ(WallClock::TicksFromDate(1, 1, 1), 0);
  EXPECT_EQ(WallClock::TicksFromDate(1970, 1, 1), WallClock::kUnixEpochTicks);
  struct Case {
    int y, mo, d, h, mi, s, ms, dow, doy;
  };
  // The last two numbers are the weekday, with Sunday as 0, and the day of the year counted from
  // 1. For 29 February 2024 that is Thursday, 4, and 31 + 29 = 60. 2000 divides by 400 and is a
  // leap year, so 1 March is day 61.
  const Case cases[] = {
      {2024, 2, 29, 23, 59, 59, 999, 4, 60},  // leap day, last millisecond
      {1969, 12, 31, 12, 0, 0, 5, 3, 365},    // before the Unix epoch
      {2000, 3, 1, 0, 0, 0, 0, 3, 61},        // after a leap century day
      {1, 1, 1, 0, 0, 0, 0, 1, 1},            // the base: a Monday
  };
  for (const auto& c : cases) {
    const int64_t ticks = WallClock::TicksFromDate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    const LocalDateTime t = WallClock::Breakdown(ticks);
    EXPECT_EQ(t.year, c.y);
    EXPECT_EQ(t.month, c.mo);
    EXPECT_EQ(t.day, c.d);
    EXPECT_EQ(t.hour, c.h);
    EXPECT_EQ(t.minute, c.mi);
    EXPECT_EQ(t.second, c.s);
    EXPECT_EQ(t.millisecond, c.ms) << "breakdown must invert TicksFromDate for " << t.ToString();
    EXPECT_EQ(t.dayOfWeek, c.dow) << t.ToString();
    EXPECT_EQ(t.dayOfYear, c.doy) << t.ToString();
  }
  EXPECT_EQ(WallClock::Breakdown(WallClock::TicksFromDate(2026, 7, 4, 9, 5, 3, 7)).ToString(),
            "2026-07-04 09:05:03.007");
}

TEST(WallClockTest, FakeClockGivesLocalTimeInItsZoneAndUnixMillis) {
  // The ticks given are UTC. Adding 8 hours to 16:30 crosses midnight, so the local date is one
  // day later than the UTC date.
  auto fake = std::make_shared<FakeWallClock>(WallClock::TicksFromDate(2026, 3, 1, 16, 30), 8 * 60, "CST");
  const LocalDateTime now = fake->Now();
  EXPECT_EQ(now.ToString(), "2026-03-02 00:30:00.000") << "local time is UTC plus the zone offset";
  EXPECT_EQ(now.utcOffsetMinutes, 480);
  EXPECT_EQ(now.zoneName, "CST");
  EXPECT_EQ(fake->UtcNow().ToString(), "2026-03-01 16:30:00.000");

  // A tick is 100 ns, so 10,000 of them make a millisecond.
  const int64_t unixMs = (WallClock::TicksFromDate(2026, 3, 1, 16, 30) - WallClock::kUnixEpochTicks) / 10'000;
  EXPECT_EQ(fake->MillisecondsSinceUnixEpochFromLocal(fake->NowTicks()), unixMs)
      << "a local now minus the local form of the epoch is Unix time in milliseconds";

  fake->AdvanceMilliseconds(1234);
  EXPECT_EQ(fake->Now().ToString(), "2026-03-02 00:30:01.234");
  // Takes local time, so the fake has to subtract its zone offset to get the UTC it stands at.
  fake->SetLocal(2025, 12, 31, 23, 59, 59, 500);
  EXPECT_EQ(fake->Now().ToString(), "2025-12-31 23:59:59.500") << "SetLocal sets local time in the zone";

  // A zone whose offset on 1970-01-01 differs from today's: the epoch's local form uses the old rule.
  fake->SetEpochOffsetMinutes(7 * 60);
  EXPECT_EQ(fake->LocalUnixEpochTicks(),
            WallClock::kUnixEpochTicks + 7 * 60 * 60 * WallClock::kTicksPerSecond);
  // Now is shifted by 8 hours but the epoch by only 7, so the difference comes out one hour
  // (3,600,000 ms) above true Unix time. Callers that subtract local times get this extra hour.
  EXPECT_EQ(fake->MillisecondsSinceUnixEpochFromLocal(fake->NowTicks()),
            (fake->UtcNowTicks() - WallClock::kUnixEpochTicks) / 10'000 + 60 * 60 * 1000);

  fake->SetAutoAdvance(WallClock::kTicksPerMillisecond);
  // The two readings are separate statements, which fixes their order and makes b the later one.
  const int64_t a = fake->UtcNowTicks();
  const int64_t b = fake->UtcNowTicks();
  EXPECT_EQ(b - a, WallClock::kTicksPerMillisecond) << "an auto-advancing fake moves on each reading";
}

TEST(WallClockTest, TruncationTowardZeroBeforeTheEpoch) {
  FakeWallClock fake(WallClock::kUnixEpochTicks - 15'000);  // 1.5 ms before the epoch, UTC
  // -15,000 ticks are -1.5 ms, which truncates to -1; rounding down would give -2. The fake has no
  // zone offset here, so local and UTC ticks agree.
  EXPECT_EQ(fake.MillisecondsSinceUnixEpochFromLocal(fake.NowTicks()), -1)
      << "milliseconds truncate toward zero";
}

TEST(WallClockTest, CurrentIsReplaceableAndRestoredToReal) {
  auto fake = std::make_shared<FakeWallClock>(WallClock::TicksFromDate(2030, 1, 2, 3, 4, 5, 6));
  // The current clock is shared by the whole process. SetCurrent hands back the one it replaces,
  // and it has to be put back, or later tests would run in 2030.
  auto previous = WallClock::SetCurrent(fake);
  EXPECT_EQ(WallClock::Current()->Now().ToString(), "2030-01-02 03:04:05.006")
      << "the installed clock is current";
  WallClock::SetCurrent(previous);
  EXPECT_NE(WallClock::Current(), fake);
  WallClock::SetCurrent(nullptr);
  ASSERT_NE(dynamic_cast<RealWallClock*>(WallClock::Current().get()), nullptr)
      << "nullptr restores the real clock";
  const int64_t real = WallClock::Current()->UtcNowTicks();
  EXPECT_GT(real, WallClock::TicksFromDate(2020, 1, 1)) << "the real clock reads the machine's time";
  const int offset = WallClock::Current()->utcOffsetMinutes();
  EXPECT_EQ(WallClock::Current()->NowTicks() / WallClock::kTicksPerSecond,
            (real + offset * 60 * WallClock::kTicksPerSecond) / WallClock::kTicksPerSecond)
      << "real local ticks are UTC plus the machine zone's offset";
}
