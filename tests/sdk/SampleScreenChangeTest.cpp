// The sample controllers' relay to the app's screen-change notifier: wired in by the app foundation when it
// is part of the program, forwarding subscriptions both ways; unwired, a subscription is refused with id 0.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/DeviceChanged.h"
#include "sdk/SampleScreenChange.h"

namespace sdk_test {
namespace {

using Common::DeviceChanged;
using Common::SampleScreenChange;

// Restores the process-wide wiring after a test has replaced it. Subscribe hands the notifier's
// own id back to the caller, and that same id later reaches Unsubscribe, so the relay needs no id
// table of its own.
void RewireToTheAppNotifier() {
  SampleScreenChange::Wire(
      [](SampleScreenChange::Handler handler) {
        return DeviceChanged::OnDeviceChange.Subscribe(std::move(handler));
      },
      [](int id) { DeviceChanged::OnDeviceChange.Unsubscribe(id); });
}

TEST(SampleScreenChangeTest, ASubscriptionFollowsTheAppNotifierUntilItIsDropped) {
  ASSERT_TRUE(SampleScreenChange::IsWired())
      << "the app's notifier is wired in when its code is in the program";
  std::vector<std::pair<int, int>> seen;
  const int id =
      SampleScreenChange::Subscribe([&seen](int width, int height) { seen.emplace_back(width, height); });
  ASSERT_NE(id, 0) << "a wired relay answers the notifier's subscription id";

  DeviceChanged::OnDeviceChange.Raise(1920, 1080);
  SampleScreenChange::Unsubscribe(id);
  // The second raise swaps width and height, so a handler that was still attached would add {1080,
  // 1920} and the comparison below would fail.
  DeviceChanged::OnDeviceChange.Raise(1080, 1920);

  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1920, 1080}}))
      << "a sample handler sees the screen changes between its subscription and its removal, and no other";
}

TEST(SampleScreenChangeTest, WithoutTheAppNotifierASubscriptionIsRefused) {
  SampleScreenChange::Wire({}, {});
  bool called = false;
  const int id = SampleScreenChange::Subscribe([&called](int, int) { called = true; });
  // The refused id 0 is passed back while the relay is still unwired, so dropping it must be
  // harmless as well.
  SampleScreenChange::Unsubscribe(id);
  const bool wired = SampleScreenChange::IsWired();
  // The wired flag is read before this call and checked after it. Rewiring here lets the raise
  // below go to a notifier that the relay is connected to again, and leaves the wiring in place
  // for tests that run later.
  RewireToTheAppNotifier();

  EXPECT_FALSE(wired);
  EXPECT_EQ(id, 0) << "an unwired relay keeps no handler and says so with id 0";
  DeviceChanged::OnDeviceChange.Raise(640, 480);
  EXPECT_FALSE(called) << "a refused handler is not handed to the notifier later";
}

}  // namespace
}  // namespace sdk_test
