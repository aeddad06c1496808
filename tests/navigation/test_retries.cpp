// The retry rules of a request series on an injected clock: errors 16 and 17 share one time stamp and go out
// at most every 5 s, every failed attempt is followed by the next after a pause of a second, and the series
// ends with error 19 once its attempts and pauses took more than 60 s in sum; a new series starts its own.
#include <gtest/gtest.h>

#include "foundation/CloudServiceApi.h"
#include "platform/io/HttpClient.h"
#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

using standins::cloud::kit::KitFailure;

const Vector3d kCourt{351200.0, 3456770.0, 5.5};
const Vector3d kHallDoor{351200.0, 3456816.0, 4.0};
constexpr std::int64_t kSecond = 10'000'000;  // ticks
constexpr std::int64_t kFrame = kSecond / 30;
using Json = nlohmann::ordered_json;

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

  // Requests of the business stand-in to one of its paths.
  std::size_t Requests(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : business_.kit().requests())
      n += r.path == path;
    return n;
  }
  std::size_t SignatureRequests() { return Requests(CloudServiceApi::kSignaturePath); }
  std::size_t TransferRequests() { return Requests(CloudServiceApi::kTransferPath); }

  struct Stamped {
    int code;
    std::int64_t ticks;
  };
  std::int64_t ticks_ = 0;  // a clock that starts at 0, as the engine's does
  std::vector<Stamped> stamped_;
};

TEST_F(Retries, AFailingServiceIsAskedAboutOnceASecondAndTheSeriesEndsAtSixtySeconds) {
  // Frames of 1/30 s; every failure answered at the next frame. Errors go out at most every 5 s, the
  // attempts follow each other after a pause of a second, and the series ends with error 19 once it has
  // run 60 s (pauses included).
  struct Case {
    const char* name;
    bool cloud;
    std::function<void()> fail;
    std::function<std::size_t()> attempts;  // requests that reached the failing service
    int code;                               // the error of each failure
  };
  const Case cases[] = {
      {"every route signature refused", true,
       [&] {
         business_.SetSignatureAnswer(Json{{"retCode", "1"}, {"retMsg", "refused"}});
       },
       [&] { return SignatureRequests(); }, 16},
      {"every transfer answered 500", true,
       [&] {
         business_.kit().InjectFailure(CloudServiceApi::kTransferPath,
                                       KitFailure{.status = 500, .times = -1});
       },
       [&] { return TransferRequests(); }, 17},
      {"every route request answered 500", false,
       [&] { route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = -1}); },
       [&] { return route_->kit().requestCount(); }, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VireSwitch::switchData().cloudService = c.cloud ? 2 : 0;
    c.fail();
    stamped_.clear();
    host_->hub().clear();
    const std::int64_t start = ticks_;
    manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
    Play(kFrame, 30 * 70, [&] { return CountError(19) > 0; });
    ASSERT_EQ(CountError(19), 1) << "the series ends with error 19";
    const std::int64_t end = stamped_.back().ticks - start;
    EXPECT_GE(end, 60 * kSecond) << "not before it has run 60 s";
    EXPECT_LE(end, 62 * kSecond) << "at the 60 s mark";
    EXPECT_FALSE(NavigationManager::m_IsNavigating);
    EXPECT_EQ(manager_->m_StartIndex, -1);
    const std::size_t attempts = c.attempts();
    EXPECT_GE(attempts, 50u) << "the service is asked again after each failure";
    EXPECT_LE(attempts, 62u) << "about once a second, never once a frame";
    std::int64_t last = -1;
    int errors = 0;
    for (const Stamped& e : stamped_) {
      if (e.code == 19) continue;
      EXPECT_EQ(e.code, c.code);
      ++errors;
      if (last >= 0) {
        EXPECT_GT(e.ticks - last, 5 * kSecond) << "errors 16 and 17 more than 5 s apart";
      }
      last = e.ticks;
    }
    EXPECT_EQ(stamped_.front().code, c.code) << "the first failure is reported at once";
    EXPECT_LE(stamped_.front().ticks - start, kSecond);
    EXPECT_GE(errors, 10) << "over 60 s of failures the host hears of them every 5 s";
    EXPECT_LE(errors, 13);
    Play(kFrame, 60);
    EXPECT_EQ(c.attempts(), attempts) << "no attempt after error 19";
    business_.SetSignatureAnswer(std::nullopt);
    business_.kit().ClearFailures();
    route_->kit().ClearFailures();
    manager_->CancleNavigation();
  }
}

TEST_F(Retries, NetworkAndHttpErrorsShareOneTimeStamp) {
  // A network failure (connection dropped), then HTTP failures about 2 s apart (each waits a second before
  // it is tried again): the HTTP errors within 5 s of the network error are not sent, the one 6 s after it
  // is.
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.dropConnection = true});
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 503, .times = 3});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond, 60, [&] { return manager_->m_PosList.has_value(); });
  ASSERT_TRUE(manager_->m_PosList) << "the fifth attempt brings the route";
  EXPECT_EQ(route_->kit().requestCount(), 5u);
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

TEST_F(Retries, TheSeriesAfterOneThatRanOutHasItsWholeTime) {
  // The first navigation's series runs out (error 19); the next navigation's first failure is tried again
  // and brings the route, as the start of any series would.
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = -1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond / 2, 400, [&] { return CountError(19) > 0; });
  ASSERT_EQ(CountError(19), 1);
  ASSERT_GT(manager_->TotalRequestTime, 60000.0f);
  route_->kit().ClearFailures();
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = 1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  Play(kSecond / 2, 40, [&] { return manager_->m_PosList.has_value(); });
  EXPECT_TRUE(manager_->m_PosList) << "the retry after the new series' first failure brings the route";
  EXPECT_EQ(CountError(19), 1) << "a new series does not inherit the time of the one before";
  EXPECT_LT(manager_->TotalRequestTime, 5000.0f);
}

}  // namespace
}  // namespace navtest
