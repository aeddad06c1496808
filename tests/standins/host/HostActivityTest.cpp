// The activity and the service objects it hands out, reached through the player class by name.
#include <gmock/gmock.h>

#include "platform/host/HostError.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostNoSuchMethodError;
using platform::host::HostRaisedError;

// Fetches the activity from the player class's static field and calls its getters, and the objects
// behind them, by method name. Each test starts a host app whose scenario sets some values and
// leaves the others at their defaults. Methods are matched by argument types too, so a wrong type
// raises HostNoSuchMethodError, while a scripted failure raises HostRaisedError. The login test
// depends on scenario time, and the last one on the process-wide registry.
TEST_F(HostAppTest, ActivityHandsOutTheHostServices) {
  StartHost(
      R"({"host": {"environment": {"terminalType": "VSS-TEST", "apkUuid": "uuid-1"}, "apiKey": "k-1"}})");
  const HostValue activity = Activity();
  ASSERT_FALSE(activity.isNull()) << "the player publishes the activity in currentActivity";
  for (const char* getter : {"getAppEnvironment", "getSharedDataManager", "getAppConfig", "getAccountManager",
                             "getStativaToolsManager", "getMsgHub", "getBridge"}) {
    SCOPED_TRACE(getter);
    const HostValue obj = activity.call(getter);
    EXPECT_EQ(obj.kind(), platform::host::HostKind::Object);
    EXPECT_EQ(activity.call(getter), obj) << "the activity hands out the same object each time";
  }
  const HostValue env = activity.call("getAppEnvironment");
  // The names come from HostActivity's own list, so a getter added there is checked here without a
  // change to this test.
  for (const auto& getter : HostActivity::EnvironmentGetters()) {
    EXPECT_EQ(env.call(getter).kind(), platform::host::HostKind::Text) << getter << " answers a text";
  }
  EXPECT_EQ(env.call("getTerminalType").asText(), "VSS-TEST") << "the device model comes from the scenario";
  EXPECT_EQ(env.call("getApkUuid").asText(), "uuid-1");
  EXPECT_EQ(env.call("getLang").asText(), "zh-CN") << "unlisted getters answer the defaults";
  EXPECT_NE(env.call("getRequestId").asText(), env.call("getRequestId").asText())
      << "a new request id per call";
  EXPECT_TRUE(env.call("isInServiceArea").asBool());
  EXPECT_EQ(activity.call("getAppConfig").call("getApiKey").asText(), "k-1");

  activity.call("getStativaToolsManager").call("setProductEvent", {"building_nav"});
  ASSERT_EQ(app_->ProductEvents().size(), 1u);
  EXPECT_EQ(app_->ProductEvents()[0].type, "building_nav");
  // The method is declared with a text, so an int finds no match.
  EXPECT_THROW(activity.call("getStativaToolsManager").call("setProductEvent", {std::int32_t{1}}),
               HostNoSuchMethodError);
}

TEST_F(HostAppTest, NoBuiltInApiKeyAndScriptedFailures) {
  StartHost(R"({"host": {"failingMethods": ["isInServiceArea"]}})");
  const HostValue activity = Activity();
  EXPECT_EQ(activity.call("getAppConfig").call("getApiKey").asText(), "") << "the host has no built-in key";
  EXPECT_THROW(activity.call("getAppEnvironment").call("isInServiceArea"), HostRaisedError)
      << "a scripted failure raises the host's error";
  // A failure can be lifted while the app runs, and the next call then answers normally.
  app_->SetFailing("isInServiceArea", false);
  EXPECT_TRUE(activity.call("getAppEnvironment").call("isInServiceArea").asBool());
}

TEST_F(HostAppTest, AccessTokenIsEmptyUntilTheUserLogsInAfterTheLoginRequest) {
  StartHost(R"({"host": {"account": {"token": "tok-9", "loginAfterAccountLogIn": 2.0}}})");
  const HostValue activity = Activity();
  const HostValue account = activity.call("getAccountManager");
  EXPECT_EQ(account.call("getAccessToken").asText(), "") << "nobody is logged in at start";
  // The login delay runs from the request and not from the start: asked at 5 with a delay of 2.0,
  // the token appears at 7.0 and is still empty at 6.9.
  AdvanceTo(5);
  activity.call("getMsgHub").call("accountLogIn");
  AdvanceTo(6.9);
  EXPECT_EQ(account.call("getAccessToken").asText(), "") << "the user needs the scripted time to log in";
  AdvanceTo(7.0);
  EXPECT_EQ(account.call("getAccessToken").asText(), "tok-9");
}

TEST_F(HostAppTest, OneHostAppAtATimeAndStopUnregisters) {
  StartHost();
  HostApp second;
  EXPECT_THROW(second.Start(), std::logic_error)
      << "the registry is process-wide: one host app runs at a time";
  // Taken before the stop, because afterwards the player class is gone from the registry and the
  // lookup would find nothing.
  const HostValue activity = Activity();
  // TearDown stops the same app again, so Stop has to bear a second call.
  app_->Stop();
  EXPECT_FALSE(HostRegistry::Instance().hasClass(HostRegistry::kPlayerClassName));
  EXPECT_FALSE(HostRegistry::Instance().hasClass(HostActivity::kActivityClass));
  EXPECT_TRUE(activity.call("getMsgHub").kind() == platform::host::HostKind::Object)
      << "objects the system still holds keep answering after the app stops";
  // The start that was refused above must leave this app able to start later.
  second.Start();  // now it may run
  second.Stop();
}

}  // namespace
}  // namespace standins::host::testing
