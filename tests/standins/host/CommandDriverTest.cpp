// The command driver: host commands played into the system's proxy from the driver thread at scenario times.
#include <gmock/gmock.h>

#include "platform/host/HostError.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostKind;

// Moves a hand-driven clock through scripted host commands and checks what a registered callback
// receives: order, argument types, thread and time. The tests start a host app from scenario text,
// register a RecordingCallback through the bridge, and call AdvanceTo, which also waits for the
// host threads, so results can be read right after it. Commands that fall due before registration
// stay held in the driver. The CommandArgs tests cover the conversion of arguments and the refusal
// of bad scenarios without any callback.
constexpr const char* kScenario = R"({"host": {"commands": [
  {"t": 2.0, "method": "startScan"},
  {"t": 1.0, "method": "startNavigation", "args": [351234.5, 3456789, 4.0, "Main gate"]},
  {"t": 3.0, "method": "shootPhoto", "args": [1080, 1920]},
  {"t": 3.0, "method": "panoramicExperience", "args": [true, "pano-1", "http://127.0.0.1/p.jpg"]},
  {"t": 4.0, "method": "switchScreenRotation", "args": [{"long": 2}]}
]}})";

TEST_F(HostAppTest, CommandsArriveAtTheirTimesWithDeclaredTypesFromTheDriverThread) {
  StartHost(kScenario);
  auto callback = RecordingCallback::ForBridge();
  Activity().call("getBridge").call("setAndroidCallback", {callback});
  AdvanceTo(0.99);
  EXPECT_TRUE(callback->calls().empty()) << "nothing is played before its time";
  AdvanceTo(1.0);
  ASSERT_EQ(callback->calls().size(), 1u);
  const auto nav = callback->calls()[0];
  EXPECT_EQ(nav.method, "startNavigation");
  EXPECT_EQ(nav.args, (HostArgs{351234.5, 3456789.0, 4.0, "Main gate"}))
      << "a whole number goes out as a double";
  EXPECT_EQ(nav.thread, app_->DriverThread()) << "the host calls the proxy from its own thread";
  AdvanceTo(3.5);
  const auto calls = callback->calls();
  ASSERT_EQ(calls.size(), 4u);
  // Listed first in the scenario but due at 2.0, so it plays after the command due at 1.0.
  EXPECT_EQ(calls[1].method, "startScan");
  EXPECT_EQ(calls[2].method, "shootPhoto") << "commands of the same time keep the scenario's order";
  EXPECT_EQ(calls[2].args[0].kind(), HostKind::Int32);
  EXPECT_EQ(calls[3].args[0].kind(), HostKind::Bool);
  AdvanceTo(4.0);
  // A forced long does not match the declared int: the proxy refuses it and the driver records why.
  const auto delivered = app_->DeliveredCommands();
  // The delivered list counts the refused command as a fifth entry with its error, while the
  // callback stays at four calls.
  ASSERT_EQ(delivered.size(), 5u);
  EXPECT_EQ(delivered[4].method, "switchScreenRotation");
  EXPECT_THAT(delivered[4].error, ::testing::HasSubstr("switchScreenRotation(long)"));
  EXPECT_EQ(callback->calls().size(), 4u);
}

TEST_F(HostAppTest, CommandsBeforeTheCallbackIsRegisteredAreHeldInOrder) {
  StartHost(kScenario);
  AdvanceTo(2.5);
  // At 2.5 the commands of 1.0 and 2.0 are due and have no receiver yet.
  EXPECT_EQ(app_->driver().heldCount(), 2u);
  auto callback = RecordingCallback::ForBridge();
  Activity().call("getBridge").call("setAndroidCallback", {callback});
  // The time does not change; the call is made for its wait, which gives the driver thread the
  // chance to deliver what it held.
  AdvanceTo(2.5);
  const auto calls = callback->calls();
  ASSERT_EQ(calls.size(), 2u) << "held commands are delivered once the proxy is registered";
  EXPECT_EQ(calls[0].method, "startNavigation");
  EXPECT_EQ(calls[1].method, "startScan");
  EXPECT_EQ(app_->DeliveredCommands()[0].scheduledAt, 1.0);
  // The planned time and the clock at delivery are kept apart, so a held command shows its
  // lateness: due at 1.0, delivered at 2.5.
  EXPECT_EQ(app_->DeliveredCommands()[0].deliveredAt, 2.5);
}

TEST_F(HostAppTest, HostAnswersTuneUpNavigateWithStartNavigation) {
  StartHost(R"({"host": {"autoNavigate": {"delay": 0.5}}})");
  auto callback = RecordingCallback::ForBridge();
  const HostValue activity = Activity();
  activity.call("getBridge").call("setAndroidCallback", {callback});
  AdvanceTo(10);
  activity.call("getMsgHub").call("tuneUpNavigate", {"Tower", 1.0, 2.0, 3.0});
  AdvanceTo(10.4);
  EXPECT_TRUE(callback->calls().empty());
  // The delay counts from the request made at 10, so the answer is due at 10.5 and still absent at
  // 10.4.
  AdvanceTo(10.5);
  ASSERT_EQ(callback->calls().size(), 1u);
  EXPECT_EQ(callback->calls()[0].method, "startNavigation");
  // The name moves from first place in the request to last place in startNavigation.
  EXPECT_EQ(callback->calls()[0].args, (HostArgs{1.0, 2.0, 3.0, "Tower"}));
}

TEST(CommandArgs, ScenarioValuesMustFitTheDeclaredTypes) {
  // One fault per row: a fraction for an int, a missing argument, an argument too many, a number
  // where a text is declared, and 3000000000, which is above the int limit of 2147483647.
  const std::pair<const char*, const char*> bad[] = {
      {"shootPhoto", R"([1080.5, 1920])"},
      {"shootPhoto", R"([1080])"},
      {"closeNet", R"([1])"},
      {"startNavigation", R"([1, 2, 3, 4])"},
      {"switchScreenRotation", R"([3000000000])"},
  };
  for (const auto& [method, args] : bad) {
    EXPECT_THROW(CommandDriver::ConvertArgs(method, Json::parse(args)), std::runtime_error) << method << args;
  }
  // The same method refused a plain 1 above; naming the type in the scenario lets the argument
  // through even though none is declared.
  EXPECT_EQ(CommandDriver::ConvertArgs("closeNet", Json::parse(R"([{"int": 1}])")),
            (HostArgs{std::int32_t{1}}))
      << "a forced type overrides the declared one";
  EXPECT_EQ(CommandDriver::ConvertArgs("hostOnly", Json::parse(R"([1, 2.5, "x", false])")),
            (HostArgs{std::int32_t{1}, 2.5, "x", false}))
      << "an undeclared method gets inferred types";
}

TEST(CommandArgs, MalformedCommandIsRefusedByItsKeyPathAndFailsTheStart) {
  // Read from a file: refused at once, the argument named by its place in the file's list.
  try {
    // The faulty command is second in the file but earlier in time, so the index 1 in the message
    // is its place in the file and not its turn in play.
    HostScenario::FromText(R"({"host": {"commands": [{"t": 5, "method": "startScan"},
        {"t": 1, "method": "shootPhoto", "args": ["a", 1]}]}})");
    ADD_FAILURE() << "a command argument of the wrong type must be refused";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("scenario host.commands[1].args[0]: shootPhoto:"), std::string::npos)
        << e.what();
  }
  // Made in code: the start checks it.
  HostScenario scenario;
  scenario.commands.push_back({1, "shootPhoto", Json::array({"a", 1})});
  HostApp app(scenario);
  EXPECT_THROW(app.Start(), std::runtime_error);
  EXPECT_FALSE(app.running());
  // The registry holds one host app at a time, so this start would throw if the failed one had
  // stayed registered.
  HostApp next;
  EXPECT_NO_THROW(next.Start()) << "a failed start leaves no host app running";
}

}  // namespace
}  // namespace standins::host::testing
