// The retry rules of a request series on an injected clock: errors 16 and 17 share one time stamp and go out
// at most every 5 s, every failed attempt is followed by the next at once, and the series ends with error 19
// once its attempts took more than 60 s in sum.
#include <gtest/gtest.h>

#include "platform/io/HttpClient.h"
#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

using standins::cloud::kit::KitFailure;

const Vector3d kCourt{351200.0, 3456770.0, 5.5};
const Vector3d kHallDoor{351200.0, 3456816.0, 4.0};
constexpr std::int64_t kSecond = 10'000'000;  // ticks

class Retries : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    LocalMode();
    PlaceUser(kCourt);
    manager_->SetTickSource([this] { return ticks_; });
  }

  // Frames, each `step` ticks long on the injected clock, until `done` or `frames` frames; the errors seen
  // after each frame are stamped with the clock then.
  void Play(
      std::int64_t step, int frames, const std::function<bool()>& done = [] { return false; }) {
    for (int i = 0; i < frames && !done(); ++i) {
      ticks_ += step;
      Frame();
      // Each attempt is answered before the next frame, as the main job's settling does.
      Settle();
      const auto errors = NavigationErrors();
      for (std::size_t k = stamped_.size(); k < errors.size(); ++k)
        stamped_.push_back({errors[k], ticks_});
    }
  }

  struct Stamped {
    int code;
    std::int64_t ticks;
  };
  std::int64_t ticks_ = 0;  // a clock that starts at 0, as the engine's does
  std::vector<Stamped> stamped_;
};

TEST_F(Retries, ErrorsOfOneSeriesGoOutAtMostEveryFiveSecondsAndTheSeriesEndsPastSixtySeconds) {
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = -1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond / 2, 4000, [&] { return CountError(19) > 0; });
  ASSERT_EQ(CountError(19), 1) << "the series ends once its attempts took more than 60 s";
  EXPECT_FALSE(NavigationManager::m_IsNavigating);
  EXPECT_EQ(manager_->m_StartIndex, -1);
  EXPECT_GT(manager_->TotalRequestTime, 60000.0f);
  ASSERT_FALSE(stamped_.empty());
  EXPECT_EQ(stamped_.front().code, 17) << "the first HTTP failure is reported at once";
  EXPECT_LE(stamped_.front().ticks, kSecond) << "a clock starting at 0 does not swallow the first error";
  std::int64_t last = -1;
  int seventeens = 0;
  for (const Stamped& s : stamped_) {
    if (s.code != 17) continue;
    ++seventeens;
    if (last >= 0) {
      EXPECT_GT(s.ticks - last, 5 * kSecond) << "errors 17 more than 5 s apart";
    }
    last = s.ticks;
  }
  EXPECT_GE(seventeens, 10) << "over 60 s of failures the host hears of them every 5 s";
  EXPECT_LE(seventeens, 13);
  const std::size_t attempts = route_->kit().requestCount();
  EXPECT_GT(attempts, 100u) << "every failure is followed by the next attempt at once";
  RunFor(0.3);
  EXPECT_EQ(route_->kit().requestCount(), attempts) << "no attempt after error 19";
}

TEST_F(Retries, NetworkAndHttpErrorsShareOneTimeStamp) {
  // A network failure (connection dropped), then HTTP failures a second apart: the HTTP errors within 5 s of
  // the network error are not sent, the one 6 s after it is.
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.dropConnection = true});
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 503, .times = 6});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond, 60, [&] { return manager_->m_PosList.has_value(); });
  ASSERT_TRUE(manager_->m_PosList) << "the eighth attempt brings the route";
  EXPECT_EQ(route_->kit().requestCount(), 8u);
  EXPECT_EQ(NavigationErrors(), (std::vector<int>{16, 17}))
      << "16 at once, 17 only once more than 5 s have passed since it";
  ASSERT_EQ(stamped_.size(), 2u);
  EXPECT_GT(stamped_[1].ticks - stamped_[0].ticks, 5 * kSecond);
}

TEST_F(Retries, ANewSeriesStartsItsOwnTiming) {
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = 2});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond / 10, 200, [&] { return manager_->m_PosList.has_value(); });
  ASSERT_TRUE(manager_->m_PosList);
  EXPECT_EQ(CountError(17), 1) << "two failures within 5 s: one error";
  manager_->CancleNavigation();
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = 1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond / 10, 200, [&] { return manager_->m_PosList.has_value(); });
  ASSERT_TRUE(manager_->m_PosList);
  EXPECT_EQ(CountError(17), 2) << "the new series reports its first failure at once";
}

}  // namespace
}  // namespace navtest
