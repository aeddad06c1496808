// A navigation ended and started again while the first one's answer is pending: the new request goes out at
// once, the old series stops retrying and its answer is dropped whole; with no newer navigation the old
// answer still shows its notice and draws nothing.
#include <gtest/gtest.h>

#include "platform/io/HttpClient.h"
#include "tests/navigation/NavFixture.h"

namespace navtest {
namespace {

using standins::cloud::kit::KitFailure;

const Vector3d kCourt{351200.0, 3456770.0, 5.5};
const Vector3d kHallDoor{351200.0, 3456816.0, 4.0};
const Vector3d kToilet{351226.0, 3456812.0, 4.0};

class Superseded : public NavTest {
 protected:
  void SetUp() override {
    NavTest::SetUp();
    LocalMode();
    PlaceUser(kCourt);
  }
  // The end and the new start the host sends.
  void EndAndStartAgain() {
    manager_->CancleNavigation();
    manager_->DoNavigation(kToilet.x, kToilet.y, kToilet.z, "Toilet");
  }
};

TEST_F(Superseded, EndThenStartWhileTheFirstAnswerIsPendingDropsTheOldAnswer) {
  enum class When { FirstAttempt, Retry, AfterTheAnswer };
  for (When when : {When::FirstAttempt, When::Retry, When::AfterTheAnswer}) {
    SCOPED_TRACE(static_cast<int>(when));
    route_->kit().ClearFailures();
    manager_->CancleNavigation();
    RunUntil([&] { return platform::io::HttpClient::PendingInProcess() == 0; });
    route_->kit().ClearRequests();
    const std::size_t before = route_->receivedCount();
    if (when == When::Retry)
      route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.status = 500, .times = 1});
    // The hall's answer (first or retried) is held 0.5 s.
    route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.delaySeconds = 0.5, .times = 1});
    manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
    if (when == When::Retry) {
      // Frames without waiting for the answers: the retry must still be in flight when the host acts.
      for (int i = 0; i < 500 && route_->kit().requestCount() < 2; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ASSERT_EQ(route_->kit().requestCount(), 2u) << "the retry is in flight";
    } else if (when == When::AfterTheAnswer) {
      ASSERT_TRUE(RunUntil([&] { return manager_->m_PosList.has_value(); }));
    } else {
      ASSERT_TRUE(route_->kit().WaitForRequests(1, std::chrono::seconds(5)));
    }
    const std::size_t sent = route_->kit().requestCount();
    EndAndStartAgain();
    EXPECT_TRUE(NavigationManager::m_IsNavigating);
    EXPECT_TRUE(route_->kit().WaitForRequests(sent + 1, std::chrono::seconds(5)))
        << "the new navigation's request goes out at once";
    ASSERT_TRUE(RunUntil([&] {
      return manager_->m_PosList.has_value() && platform::io::HttpClient::PendingInProcess() == 0;
    }));
    RunFor(0.7);
    ASSERT_TRUE(manager_->m_PosList) << "the new route stays";
    EXPECT_EQ(manager_->m_UtmPosList.back().x, kToilet.x) << "the old answer is never drawn for the new one";
    EXPECT_EQ(manager_->m_CurrentDestinationName, "Toilet");
    EXPECT_EQ(route_->kit().requestCount(), sent + 1) << "the superseded series makes no further attempt";
    EXPECT_EQ(route_->receivedCount() - before, 2u) << "the hall's answered attempt and the toilet's";
  }
}

TEST_F(Superseded, AnEndWithoutANewStartStillShowsTheNoticeAndDrawsNothing) {
  route_->kit().InjectFailure(RouteService::kRoutePath, KitFailure{.delaySeconds = 0.3, .times = 1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(route_->kit().WaitForRequests(1, std::chrono::seconds(5)));
  manager_->CancleNavigation();
  EXPECT_FALSE(manager_->m_IsGettingNavigationInfo) << "the end clears the request flag";
  ASSERT_TRUE(RunUntil([&] { return Logged("Obtain the navigation information"); }))
      << "the late answer still gives its notice";
  EXPECT_FALSE(manager_->m_PosList) << "but nothing is drawn while no navigation is active";
  EXPECT_TRUE(Logged("WARN! m_IsNavigating is false, cannot show"));
}

TEST_F(Superseded, RetriesOfAnEndedNavigationStop) {
  route_->kit().InjectFailure(RouteService::kRoutePath,
                              KitFailure{.status = 500, .delaySeconds = 0.3, .times = -1});
  manager_->DoNavigation(kHallDoor.x, kHallDoor.y, kHallDoor.z, "Hall");
  ASSERT_TRUE(route_->kit().WaitForRequests(1, std::chrono::seconds(5)));
  manager_->CancleNavigation();
  RunUntil([&] { return platform::io::HttpClient::PendingInProcess() == 0; });
  RunFor(0.5);
  EXPECT_EQ(route_->kit().requestCount(), 1u) << "the failed attempt is not followed by another";
}

}  // namespace
}  // namespace navtest
