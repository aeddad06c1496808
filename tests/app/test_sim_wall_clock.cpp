// The visit's local clock: the scenario's start instant plus the scenario time in the scenario's zone, read
// by the app through the process-wide wall clock while the scope lives; the zone key of the scenario file.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app/SimScenario.h"
#include "app/SimWallClock.h"

namespace {

using platform::engine::WallClock;
using vessa::app::SimScenario;
using vessa::app::SimWallClock;

TEST(SimWallClock, FollowsTheVisitInItsZoneWhileInstalled) {
  const auto before = WallClock::Current();
  {
    // 2026-01-01 02:59:25 UTC, shown at UTC+08:00.
    SimWallClock::Scope scope(std::make_shared<SimWallClock>(1767225600000LL + 10765000LL, 480));
    EXPECT_EQ(WallClock::Current().get(), &scope.clock()) << "the app reads the visit's clock";
    scope.clock().SetScenarioSeconds(26.0);
    const auto now = WallClock::Current()->Now();
    EXPECT_EQ(now.hour, 10);
    EXPECT_EQ(now.minute, 59);
    EXPECT_EQ(now.second, 51) << "start + 26 s";
    EXPECT_EQ(now.utcOffsetMinutes, 480);
    EXPECT_EQ(WallClock::Current()->zoneName(), "UTC+08:00");
    scope.clock().SetScenarioSeconds(35.5);
    EXPECT_EQ(WallClock::Current()->Now().hour, 11);
    EXPECT_EQ(WallClock::Current()->Now().millisecond, 500);
  }
  EXPECT_EQ(WallClock::Current(), before) << "the previous clock is back after the visit";
}

TEST(SimWallClock, TheScenarioNamesItsZone) {
  EXPECT_EQ(SimScenario::FromText("{}").utcOffsetMinutes, 0) << "UTC by default";
  EXPECT_EQ(SimScenario::FromText(R"({"site": {"utcOffsetMinutes": -300}})").utcOffsetMinutes, -300);
  for (const char* bad : {R"({"site": {"utcOffsetMinutes": 1000}})", R"({"site": {"utcOffsetMinutes": 1.5}})",
                          R"({"site": {"utcOffsetMinutes": "8"}})"}) {
    try {
      SimScenario::FromText(bad, "visit.json");
      ADD_FAILURE() << "refused: " << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("site.utcOffsetMinutes"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
