// The message hub: every system-to-host message with its declared types, recorded in order across threads.
#include <gmock/gmock.h>

#include <thread>

#include "platform/host/HostError.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostKind;
using platform::host::HostNoSuchMethodError;

// Drives the message hub through the host object that the activity hands out: calls are made by
// name with typed arguments, and the app's record of them is read back. The accepting test builds
// its calls from the hub's own signature table, the refusing test passes arguments that fit no
// signature, and the last one calls from two threads and then checks sequence, time and thread of
// the records. The app's record is shared by all callers, so its size and order show exactly what
// was accepted.
TEST_F(HostAppTest, HubAcceptsEveryMessageWithItsDeclaredTypes) {
  StartHost();
  const HostValue hub = Activity().call("getMsgHub");
  // A sample argument of each host type.
  auto sample = [](const HostType& t) -> HostValue {
    switch (t.kind()) {
      case HostKind::Double:
        return 1.25;
      case HostKind::Int32:
        return std::int32_t{3};
      case HostKind::Bool:
        return true;
      // Kinds without a case of their own get a text, so a signature with another kind of
      // parameter needs a case here before its call can match.
      default:
        return "text";
    }
  };
  for (const auto& sig : MessageHub::Messages()) {
    HostArgs args;
    for (const auto& p : sig.params())
      args.push_back(sample(p));
    EXPECT_NO_THROW(hub.call(sig.name(), args)) << sig.toString();
  }
  EXPECT_EQ(app_->Messages().size(), MessageHub::Messages().size());
  // Pins the order of one message's parameters: double, text, 32-bit integer, text.
  EXPECT_EQ(app_->MessagesOf("navigateMessage").at(0).args,
            (HostArgs{1.25, "text", std::int32_t{3}, "text"}));
}

TEST_F(HostAppTest, HubRefusesMessagesWithOtherTypes) {
  StartHost();
  const HostValue hub = Activity().call("getMsgHub");
  const std::pair<const char*, HostArgs> wrong[] = {
      {"getVessaLocation", {1.0, 2.0, 3.0, 4.0f}},  // accuracy not widened to double
      {"serviceAreaStatus", {std::int32_t{1}}},
      {"navigateMessage", {5.6f, "5h2min", std::int32_t{2}, "x"}},
      {"fireErrors", {std::int64_t{9}}},
      {"startRecord", {1080.0, 2340.0}},
      {"vessaStarted", {}},
  };
  for (const auto& [method, args] : wrong) {
    EXPECT_THROW(hub.call(method, args), HostNoSuchMethodError) << method;
  }
  EXPECT_TRUE(app_->Messages().empty()) << "a refused message is not recorded";
}

TEST_F(HostAppTest, HubRecordsTypedArgumentsInOrderAcrossThreads) {
  StartHost();
  const HostValue hub = Activity().call("getMsgHub");
  // The clock is set before the first call and not moved again, so each record must carry 1.5.
  AdvanceTo(1.5);
  hub.call("vessaStart");
  std::thread host([&] {
    for (int i = 0; i < 50; ++i)
      hub.call("taskComplete", {std::int32_t{0}, "/photo/" + std::to_string(i) + ".jpg"});
  });
  for (int i = 0; i < 50; ++i)
    hub.call("fireErrors", {std::int32_t{i}});
  // Joining before the last call makes serviceAreaStatus the final record, just as vessaStart
  // precedes the thread's creation. The total is 1 + 50 + 50 + 1 = 102.
  host.join();
  hub.call("serviceAreaStatus", {true});

  const auto messages = app_->Messages();
  ASSERT_EQ(messages.size(), 102u);
  EXPECT_EQ(messages.front().method, "vessaStart");
  EXPECT_EQ(messages.back().method, "serviceAreaStatus");
  EXPECT_EQ(messages.back().args[0].kind(), HostKind::Bool) << "the flag reaches the host as a boolean";
  // The two loops may interleave in any way, so each kind of message is counted separately.
  int nextError = 0, nextPhoto = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    EXPECT_EQ(messages[i].sequence, i) << "sequence numbers follow arrival";
    EXPECT_EQ(messages[i].time, 1.5);
    if (messages[i].method == "fireErrors") {
      EXPECT_EQ(messages[i].args[0].asInt(), nextError++) << "one thread's messages keep their order";
      EXPECT_EQ(messages[i].thread, std::this_thread::get_id());
    } else if (messages[i].method == "taskComplete") {
      EXPECT_EQ(messages[i].args[1].asText(), "/photo/" + std::to_string(nextPhoto++) + ".jpg");
      EXPECT_NE(messages[i].thread, std::this_thread::get_id()) << "the calling thread is recorded";
    }
  }
  EXPECT_EQ(nextError, 50);
  EXPECT_EQ(nextPhoto, 50);
}

}  // namespace
}  // namespace standins::host::testing
