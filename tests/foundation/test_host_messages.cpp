// System-to-host messages and the host services: every message with its boxed host types, the set-once
// holders, the service-area question and the analytics event, against the host stand-in's message hub.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/host/HostError.h"
#include "tests/foundation/HostLinkFixture.h"

namespace hostlink {
namespace {

using platform::host::HostError;

// StartHost and HoldHub stay separate steps so that a test can choose whether a hub is held.
// Without HoldHub the bridge has nowhere to send, which is the state several tests below need.
class HostMessagesTest : public HostLinkTest {
 protected:
  // The hub held as the link's set-up holds it.
  void HoldHub() {
    // Needs a started host, since the hub is fetched through its activity. The setter keeps the
    // first object stored, so calling this while a hub is held changes nothing.
    AndroidBridge::SetAndroidVessaMessageHub(host_->Activity()->call("getMsgHub").asObject());
  }
};

// The table pairs one bridge call with the hub method and boxed arguments it must produce.
// Comparing HostArgs checks the kind as well as the number: in the getVessaLocation row a float
// 5.5f is widened to double and must arrive as Double(5.5), which is exact because 5.5 has an
// exact binary form.
TEST_F(HostMessagesTest, EveryMessageReachesTheHubWithItsDeclaredBoxedTypes) {
  StartHost();
  HoldHub();
  struct Case {
    const char* method;
    // Wrapped in a function so that building the table sends nothing. The call runs inside the
    // loop, after the hub and the log have been emptied.
    std::function<void()> send;
    HostArgs expected;
    // With nullptr the loop makes no check on the log for that row.
    const char* loggedFirst;  // nullptr: nothing
  };
  const Case cases[] = {
      {"vessaStart", [] { AndroidBridge::notifyStart(); }, {}, "vessaStart "},
      {"vessaResume", [] { AndroidBridge::notifyResume(); }, {}, "vessaResume "},
      {"navigateMessage",
       [] { AndroidBridge::navigateMessage(42.5, " 1分钟", 5, "10米后"); },
       {HostValue::Double(42.5), HostValue::Text(" 1分钟"), HostValue::Int(5), HostValue::Text("10米后")},
       nullptr},
      {"navigationComplete", [] { AndroidBridge::navigationComplete(); }, {}, nullptr},
      {"navigationInterrupt", [] { AndroidBridge::navigationInterrupt(); }, {}, nullptr},
      {"fireNavigationError", [] { AndroidBridge::fireNavigationError(18); }, {HostValue::Int(18)}, nullptr},
      {"tuneUpNavigate",
       [] { AndroidBridge::tuneUpNavigate("Main gate", 351234.5, 3456789.25, 4.0); },
       {HostValue::Text("Main gate"), HostValue::Double(351234.5), HostValue::Double(3456789.25),
        HostValue::Double(4.0)},
       nullptr},
      {"getVessaLocation",
       [] { AndroidBridge::getVessaLocation(121.4737, 31.2304, 4.0, static_cast<double>(5.5f)); },
       {HostValue::Double(121.4737), HostValue::Double(31.2304), HostValue::Double(4.0),
        HostValue::Double(5.5)},
       nullptr},
      {"fireErrors", [] { AndroidBridge::fireErrors(9); }, {HostValue::Int(9)}, nullptr},
      {"serviceAreaStatus", [] { AndroidBridge::serviceAreaStatus(true); }, {HostValue::Bool(true)}, nullptr},
      {"alertDangerous",
       [] { AndroidBridge::alertDangerous(0, "danger ahead"); },
       {HostValue::Int(0), HostValue::Text("danger ahead")},
       "alertDangerous "},
      {"closePanoramic", [] { AndroidBridge::closePanoramic(0); }, {HostValue::Int(0)}, nullptr},
      {"startPanorama", [] { AndroidBridge::startPanorama(); }, {}, nullptr},
      {"taskComplete",
       [] { AndroidBridge::taskComplete(1, "/storage/rec.mp4"); },
       {HostValue::Int(1), HostValue::Text("/storage/rec.mp4")},
       nullptr},
      {"setupOpenGL", [] { AndroidBridge::setupOpenGL(); }, {}, "setupOpenGL!!!!!!!!!!!!!!!!!"},
      {"sendTexture",
       [] { AndroidBridge::sendTexture(7); },
       {HostValue::Int(7)},
       "sendTexture!!!!!!!!!!!!!! 7"},
      {"loadVessaResAni", [] { AndroidBridge::loadVessaResAni(1); }, {HostValue::Int(1)}, "loadVessaResAni "},
      {"accountLogIn", [] { AndroidBridge::accountLogIn(); }, {}, "accountLogIn "},
  };
  // This switch is shared static state, so it is turned on just for the table and back off after
  // the last row, to keep it from leaking into later tests.
  VireLog::m_testLogSwitch = true;
  for (const auto& c : cases) {
    // Emptying both records first makes the count of one below refer to this row alone, and stops
    // an earlier row's log line from satisfying this row's check.
    host_->hub().clear();
    ClearLog();
    c.send();
    const auto messages = host_->Messages();
    // An assertion rather than an expectation, because the next checks read messages[0] and that
    // would be out of range if nothing had arrived.
    ASSERT_EQ(messages.size(), 1u) << c.method << " is one message on the hub";
    EXPECT_EQ(messages[0].method, c.method);
    EXPECT_EQ(messages[0].args, c.expected)
        << c.method << " carries its arguments as the declared host types";
    if (c.loggedFirst) {
      EXPECT_TRUE(Logged(c.loggedFirst)) << c.method << " logs \"" << c.loggedFirst << "\"";
    }
  }
  VireLog::m_testLogSwitch = false;
}

TEST_F(HostMessagesTest, BeforeTheLinkOpensMessagesAreSilentNoOpsButStillLog) {
  // The host runs but HoldHub is left out, so the sends have a live host and no hub to reach it
  // through.
  StartHost();
  AndroidBridge::alertDangerous(0, "danger");
  AndroidBridge::fireErrors(1);
  AndroidBridge::navigationComplete();
  // The generic sender is tried directly too, with a method name and two boxed ints, to show that
  // the missing hub is tolerated there as well as in the named wrappers.
  AndroidBridge::SendToHub("startRecord", {HostValue::Int(1), HostValue::Int(2)});
  EXPECT_TRUE(host_->Messages().empty()) << "no hub held: nothing reaches the host";
  EXPECT_TRUE(Logged("alertDangerous ")) << "the log line comes before the hub test";
}

TEST_F(HostMessagesTest, AMessageTheHostRefusesReachesTheSender) {
  StartHost();
  HoldHub();
  // The hub has to be held before the failure matters: with no hub the send is a silent no-op, and
  // there would be no host call to throw.
  host_->SetFailing("fireErrors", true);
  EXPECT_THROW(AndroidBridge::fireErrors(10), HostError) << "a host-side failure is not caught by the bridge";
}

TEST_F(HostMessagesTest, HoldersKeepTheFirstObjectStored) {
  StartHost();
  // Two different getters supply two distinct objects, so the comparison after the second setter
  // call can tell which one was kept.
  const auto first = host_->Activity()->call("getAppEnvironment").asObject();
  const auto other = host_->Activity()->call("getAppConfig").asObject();
  EXPECT_FALSE(AndroidBridge::AppEnvironment()) << "holders start empty";
  AndroidBridge::SetAppEnvironment(first);
  AndroidBridge::SetAppEnvironment(other);
  EXPECT_EQ(AndroidBridge::AppEnvironment(), first) << "a second setter call leaves the first object held";
  // Storing null must not use up the one chance to fill the holder. The real hub stored next still
  // has to be accepted.
  AndroidBridge::SetAndroidVessaMessageHub(nullptr);
  EXPECT_FALSE(AndroidBridge::AndroidVessaMessageHub()) << "storing nothing leaves the holder empty";
  HoldHub();
  EXPECT_TRUE(AndroidBridge::AndroidVessaMessageHub()) << "an empty holder takes the next object";
}

TEST_F(HostMessagesTest, ServiceAreaAnswersTrueWhenItCannotAsk) {
  StartHost();
  EXPECT_TRUE(AndroidBridge::isInServiceArea()) << "no app environment: true";
  AndroidBridge::SetAppEnvironment(host_->Activity()->call("getAppEnvironment").asObject());
  // False is chosen because it differs from the fallback of true, so this answer can have come
  // only from the host.
  host_->activityService().setInServiceArea(false);
  EXPECT_FALSE(AndroidBridge::isInServiceArea()) << "the host's answer";
  // The service still holds false at this point, so a true answer proves that the failure path
  // replaced the host's value.
  host_->SetFailing("isInServiceArea", true);
  EXPECT_TRUE(AndroidBridge::isInServiceArea()) << "a failing host: true";
  EXPECT_TRUE(LoggedStartingWith("checkInVpsServiceArea error: ", LogType::Error));
}

TEST_F(HostMessagesTest, ProductEventsGoToTheAnalyticsManager) {
  StartHost();
  AndroidBridge::setProductEvent("1021");
  EXPECT_TRUE(host_->ProductEvents().empty()) << "no analytics manager: skipped";
  EXPECT_TRUE(Logged("AndroidBridge setProductEvent: 1021"));
  AndroidBridge::SetStativaToolsManager(host_->Activity()->call("getStativaToolsManager").asObject());
  AndroidBridge::setProductEvent("1021");
  const auto events = host_->ProductEvents();
  // One event after two calls shows that the first was dropped, not queued until a manager
  // appeared.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "1021");
}

TEST_F(HostMessagesTest, InitRegistersTheCallbackProxyOnlyWithABridge) {
  StartHost();
  // This early call must leave nothing behind that blocks a later one: init runs again once a
  // bridge is held, and that second run has to register the proxy.
  AndroidBridge::init();
  EXPECT_FALSE(host_->driver().callback()) << "no bridge held: registration is skipped";
  AndroidBridge::SetAndroidVessaBridge(host_->Activity()->call("getBridge").asObject());
  AndroidBridge::init();
  // Stops the test here if no callback was registered, since the next line dereferences it.
  ASSERT_TRUE(host_->driver().callback());
  EXPECT_EQ(host_->driver().callback()->interfaceName(), AndroidCallbacks::kInterfaceName);
}

}  // namespace
}  // namespace hostlink
