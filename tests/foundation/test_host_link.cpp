// The host link: opening at the first return to the foreground, one host command per frame, the position
// report every frame, and the navigation progress listener with its walking-time estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/ConcurrentQueue.h"
#include "foundation/VxApiProvider.h"
#include "platform/engine/Screen.h"
#include "tests/foundation/HostLinkFixture.h"

namespace hostlink {
namespace {

using platform::engine::ScreenOrientation;
using platform::host::HostKind;

// The link comes up in two stages. The first frame after AddLink runs the start steps, which fetch
// the service objects. The hub, the proxy and "vessaStart" follow at the first resume.
TEST_F(HostLinkTest, StartFetchesTheServiceObjectsAndTheFirstResumeOpensTheLink) {
  StartHost();
  AddLink();
  Frame();
  EXPECT_TRUE(AndroidBridge::AppEnvironment()) << "the start fetches the app environment";
  EXPECT_TRUE(AndroidBridge::SharedDataManager());
  EXPECT_TRUE(AndroidBridge::AppConfig());
  EXPECT_TRUE(AndroidBridge::AccountManager());
  EXPECT_TRUE(AndroidBridge::StativaToolsManager());
  EXPECT_FALSE(AndroidBridge::AndroidVessaMessageHub()) << "the link waits for a return to the foreground";
  EXPECT_TRUE(host_->Messages().empty()) << "the start's test message is skipped while no hub is held";

  // The proxy must be registered before the host hears "vessaStart".
  bool proxyRegisteredAtStart = false;
  host_->AddMessageListener([&](const HostMessage& m) {
    // The listener looks for the callback while "vessaStart" is being sent. A host that answers
    // that message at once needs the proxy in place, and a check after the frame could not show
    // the order.
    if (m.method == "vessaStart") proxyRegisteredAtStart = host_->driver().callback() != nullptr;
  });
  // False means "not paused", so this is the return to the foreground. No earlier pause is needed
  // for it to count.
  engine_.lifecycle().SimulatePause(false);
  Frame();
  ASSERT_TRUE(AndroidBridge::AndroidVessaMessageHub());
  EXPECT_TRUE(AndroidBridge::AndroidVessaBridge());
  ASSERT_EQ(Messages("vessaStart").size(), 1u) << "opening the link tells the host the system started";
  EXPECT_TRUE(proxyRegisteredAtStart) << "the callback proxy is registered before \"vessaStart\"";
  EXPECT_EQ(host_->driver().callback()->interfaceName(),
            "com.orvane.ostaro.ui.main.vessa.AndroidVessaBridge$AndroidCallback");
  EXPECT_TRUE(Logged("vessaStart "));

  // Pausing and resuming again change nothing: the link is opened once.
  engine_.lifecycle().SimulatePause(true);
  engine_.lifecycle().SimulatePause(false);
  Frame();
  EXPECT_EQ(Messages("vessaStart").size(), 1u) << "a linked app never opens the link again";
}

TEST_F(HostLinkTest, AResumeBeforeTheHubIsAvailableIsRetriedAtTheNextResume) {
  StartHost();
  AddLink();
  Frame();
  // The failure is set after the start frame, so the service objects are fetched normally and only
  // the opening of the link meets it.
  host_->SetFailing("getMsgHub", true);
  engine_.lifecycle().SimulatePause(false);
  Frame();
  EXPECT_FALSE(AndroidBridge::AndroidVessaMessageHub());
  EXPECT_TRUE(LoggedStartingWith("APITest OnApplicationPause error: ", LogType::Error))
      << "a failure while opening the link is caught and logged as an error";
  // The hub is fetched before the host is told anything, so a failed attempt leaves no half-open
  // link and the next resume can start over.
  EXPECT_TRUE(Messages("vessaStart").empty());

  host_->SetFailing("getMsgHub", false);
  engine_.lifecycle().SimulatePause(true);
  engine_.lifecycle().SimulatePause(false);
  Frame();
  EXPECT_TRUE(AndroidBridge::AndroidVessaMessageHub()) << "the second resume opens the link";
  EXPECT_EQ(Messages("vessaStart").size(), 1u);

  // The earlier resumes logged the opening line, so the log is emptied first. Otherwise the check
  // that the line is absent would find the old one.
  ClearLog();
  engine_.lifecycle().SimulatePause(false);
  Frame();
  EXPECT_EQ(Messages("vessaStart").size(), 1u) << "a third resume does nothing but log";
  EXPECT_TRUE(Logged("APITest OnApplicationPause paused: False"));
  EXPECT_FALSE(Logged("APITest opening the host link"));
}

TEST_F(HostLinkTest, TheStartTestMessageGoesOutWhenAHubIsAlreadyHeld) {
  StartHost();
  // The hub is put in place before the link component exists, because the start steps test for it
  // when they run in the next frame.
  AndroidBridge::SetAndroidVessaMessageHub(host_->Activity()->call("getMsgHub").asObject());
  AddLink();
  Frame();
  const auto messages = Messages("navigateMessage");
  ASSERT_EQ(messages.size(), 1u);
  // The expected number is 5.6f converted to double. A plain 5.6 is a different double and would
  // not compare equal.
  EXPECT_EQ(messages[0].args, (HostArgs{HostValue::Double(5.599999904632568), HostValue::Text("5h2min"),
                                        HostValue::Int(2), HostValue::Text("xxxxxx")}))
      << "5.6 as a single-precision value widened, \"5h2min\", direction 2 as an int";
}

TEST_F(HostLinkTest, AFailingHostCallEndsTheStartStepsAndKeepsWhatWasFetched) {
  StartHost();
  // The start steps run in the order environment, shared data, configuration, accounts, tools.
  // Failing the third one shows both sides: two objects are kept and two are never fetched.
  host_->SetFailing("getAppConfig", true);
  AddLink();
  Frame();
  EXPECT_TRUE(AndroidBridge::AppEnvironment());
  EXPECT_TRUE(AndroidBridge::SharedDataManager());
  EXPECT_FALSE(AndroidBridge::AppConfig());
  EXPECT_FALSE(AndroidBridge::AccountManager()) << "the steps after the failing call do not run";
  EXPECT_FALSE(AndroidBridge::StativaToolsManager());
}

TEST_F(HostLinkTest, CommandsThatArriveTogetherRunOnePerFrameInArrivalOrder) {
  StartHost();
  OpenLink();
  auto& screen = engine_.screen();
  // The three commands lead from portrait to landscape, auto-rotation and portrait again. Each
  // step differs from the one before, so every frame's result shows which command has just run.
  screen.SetOrientation(ScreenOrientation::Portrait);
  Command("switchScreenRotation", {HostValue::Int(2)});
  Command("switchScreenRotation", {HostValue::Int(0)});
  Command("switchScreenRotation", {HostValue::Int(1)});
  SyncHost();
  ASSERT_EQ(host_->DeliveredCommands().size(), 3u) << "the host delivered the three commands in one frame";
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 3u) << "the proxy only queues them";
  EXPECT_EQ(screen.orientation(), ScreenOrientation::Portrait) << "nothing runs on the host thread";

  engine_.RunFrame();
  EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeLeft)
      << "the first frame runs the first command";
  engine_.RunFrame();
  EXPECT_EQ(screen.orientation(), ScreenOrientation::AutoRotation) << "the second frame runs the second";
  engine_.RunFrame();
  EXPECT_EQ(screen.orientation(), ScreenOrientation::Portrait) << "the third frame runs the third";
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u);
}

TEST_F(HostLinkTest, AFailingCommandIsNotRetriedAndCostsThatFramesPositionReport) {
  StartHost();
  // Without a provider no position is sent at all, and the missing message below would prove
  // nothing.
  SceneObject::Create("Trevane")->AddComponent<Virelia::VxApi::VxApiProvider>();
  OpenLink();
  // The frames run so far may already have sent positions, so the test compares with this count,
  // not with zero.
  const auto before = Messages("getVessaLocation").size();
  // This goes straight into the queue, past the proxy, to get a command that is certain to throw.
  APITest::ExecuteOnMainThread.Enqueue([] { throw std::runtime_error("command failed"); });
  Frame();
  EXPECT_EQ(Messages("getVessaLocation").size(), before) << "a failing command ends that frame's step";
  EXPECT_TRUE(LoggedStartingWith("", LogType::Exception)) << "the engine logs the failure";
  // The command is taken out of the queue before it runs. If it were removed afterwards, the
  // exception would leave it there to fail again in every frame.
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u) << "the failed command is gone";
  Frame();
  // Commands run before the position report within one update, so the exception cost the last
  // frame its report. With the queue empty again, this frame sends one.
  EXPECT_EQ(Messages("getVessaLocation").size(), before + 1) << "the next frame reports again";
}

TEST_F(HostLinkTest, ThePositionGoesToTheHostEveryFrameAsFourDoubles) {
  StartHost();
  OpenLink();
  Frames(3);
  EXPECT_TRUE(Messages("getVessaLocation").empty()) << "no provider, no position message";

  auto& provider = SceneObject::Create("Trevane")->AddComponent<Virelia::VxApi::VxApiProvider>();
  Frame();  // the provider starts (publishes itself) in this frame, after the link's update
  // The count is taken after the provider's first frame, so the four frames below are measured
  // from a point where it is already published.
  const auto startCount = Messages("getVessaLocation").size();
  Frames(4);
  auto messages = Messages("getVessaLocation");
  ASSERT_EQ(messages.size(), startCount + 4) << "one message every frame, whether the fix changed or not";
  EXPECT_EQ(messages.back().args, (HostArgs{0.0, 0.0, 0.0, 500.0}))
      << "before any fix: the start values, accuracy 500 widened to a double";

  // The switch replaces longitude, latitude and accuracy with fixed values. The altitude has no
  // switch here and is set on the provider's last location.
  VireSwitch::switchData().fixGps = 1;
  VireSwitch::switchData().fixLongitude = 121.4737;
  VireSwitch::switchData().fixLatitude = 31.2304;
  VireSwitch::switchData().fixAccuracy = 4.7f;
  provider.mLastGpsLocation.mAltitude = 4.25;
  Frame();
  messages = Messages("getVessaLocation");
  const auto& args = messages.back().args;
  ASSERT_EQ(args.size(), 4u);
  for (const auto& a : args)
    EXPECT_EQ(a.kind(), HostKind::Double) << "longitude, latitude, altitude and accuracy are doubles";
  EXPECT_EQ(args[0].asDouble(), 121.4737);
  EXPECT_EQ(args[1].asDouble(), 31.2304);
  EXPECT_EQ(args[2].asDouble(), 4.25);
  // 4.7f widens to about 4.6999998, so comparing with the double 4.7 would fail.
  EXPECT_EQ(args[3].asDouble(), static_cast<double>(4.7f)) << "the single-precision accuracy, widened";
  EXPECT_EQ(messages.back().threadName, "") << "sent from the main thread";
}

// --- Navigation progress listener ---

NavigationStatus Report(const std::string& distance, const std::string& dirction = "1",
                        const std::string& tips = "", bool arrive = false) {
  // Distance and direction are strings, as the listener receives them, and it parses them itself.
  // That is what lets other tests pass empty or malformed text. The defaults describe a route
  // still under way.
  NavigationStatus s;
  s.isArrive = arrive;
  s.dirction = dirction;
  s.distance = distance;
  s.tips = tips;
  return s;
}

TEST_F(HostLinkTest, WalkingTimeTextFromTheDefaultSpeed) {
  StartHost();
  OpenLink();
  host_->hub().clear();  // the start's test message
  struct Case {
    const char* distance;
    const char* time;  // at 0.8 m/s
  };
  // The time is distance divided by speed, with every unit truncated: 3000 m / 0.8 m/s = 3750 s,
  // shown as 1 hour 2 minutes with the last 30 s dropped. Seconds appear only below a minute. The
  // rows 47, 48.4 and 2880.4 lie just beside the points where the format changes.
  const Case cases[] = {
      {"100", " 2分钟"},          // 125 s
      {"3000", " 1小时2分钟"},    // 3750 s
      {"3", " 3秒"},              // 3.75 s, truncated
      {"47", " 58秒"},            // 58.75 s: under a minute
      {"48.4", " 1分钟"},         // 60.5 s
      {"2880.4", " 1小时0分钟"},  // 3600.5 s: an hour and no minute
      {"0", " 0秒"},
  };
  for (const auto& c : cases) {
    // Thirty frames of 1/30 s make one second, beyond the 0.5 s limit for a speed sample. Every
    // row therefore uses the default speed and is not affected by the row before it.
    Frames(30);  // a second apart: no speed sample
    APITest::UpdateNavigationInfo(Report(c.distance, "3", "20米后"));
    const auto messages = Messages("navigateMessage");
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().args,
              (HostArgs{HostValue::Double(std::stod(c.distance)), HostValue::Text(c.time), HostValue::Int(3),
                        HostValue::Text("20米后")}))
        << "distance " << c.distance << " m at the default speed";
  }
  EXPECT_TRUE(APITest::speedQueue.empty()) << "reports a second apart add no sample";
}

TEST_F(HostLinkTest, SpeedSamplesFromQuickReports) {
  StartHost();
  OpenLink();
  host_->hub().clear();  // the start's test message
  // Six frames of 1/30 s: 0.2 s of real time between reports.
  auto report = [&](const char* distance) {
    Frames(6);
    APITest::UpdateNavigationInfo(Report(distance));
  };
  // The first report has no earlier distance to compare with, so it adds no sample; the second one
  // gives the first.
  report("101");
  report("100.6");
  ASSERT_EQ(APITest::speedQueue.size(), 1u);
  EXPECT_NEAR(APITest::speedQueue.back(), 2.0, 1e-5) << "0.4 m in 0.2 s";
  // With a single sample the mean is 2 m/s, and 100.6 / 2 = 50.3 s is truncated to 50.
  EXPECT_EQ(Messages("navigateMessage").back().args[1], HostValue::Text(" 50秒"))
      << "the mean of the samples gives the time: 100.6 m at 2 m/s";

  report("100");
  report("100.5");
  // The distance grew by 0.5 m, which would be -2.5 m/s. A negative speed would spoil the mean, so
  // 0.8 is stored instead.
  EXPECT_NEAR(APITest::speedQueue.back(), 0.8, 1e-12) << "moving away counts as the default speed";
  report("97");
  // Unlimited, the sample would be 3.5 / 0.2 = 17.5 m/s.
  EXPECT_NEAR(APITest::speedQueue.back(), 10.0, 1e-12) << "3.5 m in 0.2 s is held at 10 m/s";

  // Four samples exist already, and these reports add twelve more. Without the limit the queue
  // would hold 16.
  for (int i = 0; i < 12; ++i)
    report("90");
  EXPECT_EQ(APITest::speedQueue.size(), 10u) << "at most ten samples are kept";

  Frames(18);  // 0.6 s
  // The whole content is copied, not just its size. The queue is full, so an added sample would
  // push out an old one and leave the size at ten.
  const auto samples = APITest::speedQueue;
  APITest::UpdateNavigationInfo(Report("80"));
  EXPECT_EQ(APITest::speedQueue, samples) << "reports further apart than 0.5 s add no sample";
}

TEST_F(HostLinkTest, ArrivalSendsOnlyNavigationCompleteAndAnEmptyDirectionIsStraight) {
  StartHost();
  OpenLink();
  host_->hub().clear();  // the start's test message
  // Only an empty direction gets the replacement value 1; other text that is not a number raises,
  // as the test for malformed reports shows.
  APITest::UpdateNavigationInfo(Report("12.5", "", "13米"));
  ASSERT_EQ(Messages("navigateMessage").size(), 1u);
  EXPECT_EQ(Messages("navigateMessage")[0].args[2], HostValue::Int(1)) << "an empty dirction sends 1";

  Frames(30);
  // The arrival carries a direction of its own, yet no "navigateMessage" goes out with it, so the
  // count below stays at 1.
  APITest::UpdateNavigationInfo(Report("0", "9", "", true));
  EXPECT_EQ(Messages("navigationComplete").size(), 1u);
  EXPECT_EQ(Messages("navigateMessage").size(), 1u) << "an arrival sends only \"navigationComplete\"";
}

TEST_F(HostLinkTest, AReportThatIsNotANumberRaisesAndSendsNothing) {
  StartHost();
  OpenLink();
  host_->hub().clear();  // the start's test message
  EXPECT_THROW(APITest::UpdateNavigationInfo(Report("abc")), std::invalid_argument);
  // Here the distance is valid and the direction is not. The untouched lastDistance below shows
  // that both are parsed before the estimate is changed.
  EXPECT_THROW(APITest::UpdateNavigationInfo(Report("12", "left")), std::invalid_argument);
  // An empty distance raises, unlike an empty direction, because there is no default distance.
  EXPECT_THROW(APITest::UpdateNavigationInfo(Report("")), std::invalid_argument);
  EXPECT_TRUE(Messages("navigateMessage").empty()) << "nothing is sent for a malformed report";
  // -1.0 is the value held before any report has been accepted.
  EXPECT_EQ(APITest::lastDistance, -1.0) << "a malformed report leaves the estimate untouched";
}

TEST_F(HostLinkTest, TheNavigationManagerReportsThroughTheLinksListener) {
  StartHost();
  OpenLink();
  host_->hub().clear();  // the start's test message
  NavigationManager* manager = NavigationManager::Instance();
  ASSERT_TRUE(manager->navigationListener) << "Init registers the host link's listener";
  // Calling the stored listener, not APITest directly, checks the connection that the manager
  // uses. At the default speed, 8 m / 0.8 m/s gives the 10 seconds expected below.
  manager->navigationListener(Report("8", "2", "8米后"));
  const auto messages = Messages("navigateMessage");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].args[1], HostValue::Text(" 10秒"));
  EXPECT_EQ(messages[0].args[3], HostValue::Text("8米后"));
}

}  // namespace
}  // namespace hostlink

namespace hostlink {
namespace {

TEST(HostCommandQueue, ManyHostThreadsLoseNothingAndKeepEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20000;
  ConcurrentQueue<std::pair<int, int>> queue;  // (thread, sequence)
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop variable changes while the threads
    // run. The queue is shared by reference and must outlive them.
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i)
        queue.Enqueue({t, i});
    });
  }
  // next[t] holds the sequence number expected from thread t. Order is checked per thread, since
  // items from different threads may mix freely.
  std::vector<int> next(kThreads, 0);
  int taken = 0;
  bool ordered = true;
  // The consumer takes while the producers are still pushing, as the main thread does.
  while (taken < kThreads * kPerThread) {
    // An empty result is normal here, because the consumer can be faster than the producers. It
    // gives up its time slice and tries again until all 4 * 20000 = 80000 items are taken.
    if (auto item = queue.TryDequeue()) {
      // Once false, the flag stays false, so a single item out of order is still seen after the
      // loop.
      ordered = ordered && item->second == next[item->first];
      next[item->first] = item->second + 1;
      ++taken;
    } else {
      std::this_thread::yield();
    }
  }
  // The threads must be joined before their vector is destroyed, since destroying a running
  // std::thread ends the program. After the join no producer can add an item, so the checks for an
  // empty queue are final.
  for (auto& p : producers)
    p.join();
  EXPECT_TRUE(ordered) << "each host thread's commands come out in the order it queued them";
  EXPECT_FALSE(queue.TryDequeue().has_value()) << "nothing is taken twice";
  EXPECT_EQ(queue.Count(), 0u);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(next[t], kPerThread) << "every command of thread " << t << " arrives";
}

TEST(HostCommandQueue, ClearDropsWhatIsQueuedAndTheQueueKeepsWorking) {
  ConcurrentQueue<std::string> queue;
  queue.Enqueue("a");
  queue.Enqueue("b");
  // Two items are waiting, so Clear has to drop more than the front one. The next item out must
  // then be "c", with neither "a" nor "b" ahead of it.
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  queue.Enqueue("c");
  auto item = queue.TryDequeue();
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(*item, "c");
}

}  // namespace
}  // namespace hostlink
