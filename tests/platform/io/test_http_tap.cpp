// The process-wide HTTP tap: it sees every request as its caller sent it and exactly one outcome, the one
// the caller is then given, before the caller's completion runs: for a success, an HTTP error, an abort
// and a client shut down with the request in flight. A request keeps the tap it was sent under.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/io/HttpClient.h"
#include "platform/io/HttpTap.h"
#include "standins/cloud/kit/CloudKit.h"
#include "tests/platform/io/CompletionQueue.h"

namespace platform::io {
namespace {

using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitFailure;
using standins::cloud::kit::KitResponse;

// Keeps what the tap is told, grouped by request id. One mutex guards both containers, so the tap
// may be called on one thread while the test reads on another.
class RecordingTap : public HttpTap {
 public:
  struct Seen {
    std::string url, body;
    std::vector<HttpResult> answers;
  };
  void Sent(std::uint64_t id, const HttpRequest& request) override {
    std::lock_guard lock(mutex_);
    seen_[id] = {request.url, request.body, {}};
    // The map is sorted by id, so the order of sending is kept apart; it lets a test find its n-th
    // request at index n whatever ids the client gives out.
    order_.push_back(id);
  }
  void Answered(std::uint64_t id, const HttpResult& result) override {
    std::lock_guard lock(mutex_);
    // Outcomes are appended, not overwritten, so a second one for the same request shows up as a
    // list of two.
    seen_[id].answers.push_back(result);
  }
  // Returns a copy, so the caller can examine it without holding the lock while further outcomes
  // arrive.
  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (auto id : order_)
      out.push_back(seen_.at(id));
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uint64_t, Seen> seen_;
  std::vector<std::uint64_t> order_;
};

// Installs a tap for the test's span and removes it after.
struct Installed {
  // The member is initialised before the constructor body runs, so the tap exists when it is
  // installed. The shared pointer keeps its records readable after the tap is removed.
  std::shared_ptr<RecordingTap> tap = std::make_shared<RecordingTap>();
  Installed() { HttpTap::Install(tap); }
  ~Installed() { HttpTap::Install(nullptr); }
};

TEST(HttpTap, SeesEachRequestAndExactlyTheOutcomeItsCallerGetsBeforeTheCaller) {
  CloudKit kit;
  kit.Start();
  kit.Respond("POST", "/ok", KitResponse::Json(R"({"route": 1})"));
  kit.Respond("GET", "/missing", KitResponse::Text("no such thing", 404));
  KitFailure slow;
  // Thirty seconds keep both "/slow" requests in flight long enough for one to be aborted and the
  // other to be caught by the shutdown.
  slow.delaySeconds = 30;
  kit.InjectFailure("/slow", slow);
  kit.InjectFailure("/slow", slow);
  test::CompletionQueue queue;
  Installed installed;
  std::vector<std::string> callerSaw;
  {
    HttpClient client{queue.poster()};
    // Builds the completion for the request sent at position `index`. The index is captured by
    // value because the returned lambda outlives this call. A failed ASSERT leaves only the
    // lambda, before the push to callerSaw, so the count the test waits for then falls short.
    auto seenBeforeCaller = [&](std::size_t index) {
      return [&, index](const HttpResult& r) {
        const auto seen = installed.tap->seen();
        ASSERT_GT(seen.size(), index);
        ASSERT_EQ(seen[index].answers.size(), 1u) << "the tap has the outcome before the caller runs";
        EXPECT_EQ(seen[index].answers[0].outcome, r.outcome) << "and it is the caller's outcome";
        EXPECT_EQ(seen[index].answers[0].body, r.body);
        callerSaw.push_back(seen[index].url);
      };
    };
    client.Send(HttpRequest::Post(kit.Url("/ok"), R"({"from": 1})"), seenBeforeCaller(0));
    client.Get(kit.Url("/missing"), seenBeforeCaller(1));
    auto aborted = client.Get(kit.Url("/slow"), seenBeforeCaller(2));
    client.Get(kit.Url("/slow"), seenBeforeCaller(3));
    // The two quick requests are answered first, so the third answer waited for below can only
    // come from the abort.
    ASSERT_TRUE(queue.DrainUntil([&] { return callerSaw.size() >= 2; }));
    aborted.Abort();
    ASSERT_TRUE(queue.DrainUntil([&] { return callerSaw.size() >= 3; }));
    // Shutting down ends the last request, still in flight. Its completion goes through the queue,
    // so the queue is drained once more to run it before the captured locals are checked.
    client.Shutdown();
    queue.Drain();
  }
  ASSERT_EQ(callerSaw.size(), 4u) << "every caller is answered";
  const auto seen = installed.tap->seen();
  ASSERT_EQ(seen.size(), 4u);
  // Indices follow the order of sending: 0 is "/ok", 1 is "/missing", 2 the aborted request and 3
  // the one cut off by the shutdown.
  EXPECT_EQ(seen[0].body, R"({"from": 1})") << "the request as the caller sent it";
  EXPECT_TRUE(seen[0].answers[0].succeeded());
  EXPECT_TRUE(seen[1].answers[0].isHttpError());
  EXPECT_EQ(seen[1].answers[0].status, 404);
  EXPECT_EQ(seen[2].answers[0].error, "Request aborted");
  EXPECT_EQ(seen[3].answers[0].error, "Request aborted: client shut down");
  for (const auto& s : seen)
    EXPECT_EQ(s.answers.size(), 1u) << s.url << ": one outcome a request";
  kit.Stop();
}

TEST(HttpTap, ARequestKeepsTheTapItWasSentUnderAndNoneIsSeenWithoutOne) {
  CloudKit kit;
  kit.Start();
  kit.Respond("GET", "/a", KitResponse::Text("a"));
  test::CompletionQueue queue;
  HttpClient client{queue.poster()};
  int done = 0;
  auto tap = std::make_shared<RecordingTap>();
  HttpTap::Install(tap);
  client.Get(kit.Url("/a"), [&](const HttpResult&) { ++done; });
  // The tap is removed right after sending, without waiting for the answer, so the first request
  // has to hold on to its own tap to report the outcome.
  HttpTap::Install(nullptr);
  client.Get(kit.Url("/a"), [&](const HttpResult&) { ++done; });
  // Both requests must complete, seen or not, before the records are read; otherwise a missing
  // outcome could just be a late one.
  ASSERT_TRUE(queue.DrainUntil([&] { return done == 2; }));
  const auto seen = tap->seen();
  ASSERT_EQ(seen.size(), 1u) << "a request sent with no tap installed is not seen";
  EXPECT_EQ(seen[0].answers.size(), 1u) << "the tap removed meanwhile still gets the outcome";
  client.Shutdown();
  kit.Stop();
}

}  // namespace
}  // namespace platform::io
