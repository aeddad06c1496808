// The process-wide count of undecided HTTP requests, which a simulator waits on between frames: a request
// counts from Send until its completion has been posted, over every client, and is no longer counted after
// a success, an HTTP error, an abort or a client shut down with the request in flight.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/io/HttpClient.h"
#include "standins/cloud/kit/CloudKit.h"
#include "tests/platform/io/CompletionQueue.h"

namespace platform::io {
namespace {

using standins::cloud::kit::CloudKit;
using standins::cloud::kit::KitRequest;
using standins::cloud::kit::KitResponse;

// A server answer held until the test lets it go.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// The count drops on the worker thread just after it posts the completion (so a waiter that sees it drop
// finds the completion already posted); polls until it reaches `expected`, giving up after 5 s.
bool SettlesTo(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (HttpClient::PendingInProcess() != expected) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(HttpPending, EveryRequestCountsUntilItsOutcomeIsDecidedOverAllClients) {
  // The gates outlive the server, whose threads may still be leaving them.
  Gate gate;
  Gate never;
  CloudKit kit;
  kit.Start();
  kit.On("GET", "/held", [&](const KitRequest&) {
    gate.Wait();
    return KitResponse::Text("late");
  });
  kit.Respond("GET", "/missing", KitResponse::Text("no", 404));
  test::CompletionQueue queue;
  const std::size_t before = HttpClient::PendingInProcess();
  {
    HttpClient first{queue.poster()};
    HttpClient second{queue.poster()};
    int done = 0;
    first.Get(kit.Url("/held"), [&](const HttpResult&) { ++done; });
    second.Get(kit.Url("/missing"), [&](const HttpResult&) { ++done; });
    auto aborted = second.Get(kit.Url("/held"), [&](const HttpResult&) { ++done; });
    EXPECT_GE(HttpClient::PendingInProcess(), before + 2) << "requests sent and not decided are counted";
    EXPECT_TRUE(queue.DrainUntil([&] { return done >= 1; })) << "the 404 is decided while the others wait";
    EXPECT_TRUE(SettlesTo(before + 2)) << "the decided request no longer counts";
    aborted.Abort();
    EXPECT_TRUE(queue.DrainUntil([&] { return done >= 2; }));
    EXPECT_TRUE(SettlesTo(before + 1)) << "an aborted request no longer counts";
    gate.Open();
    EXPECT_TRUE(queue.DrainUntil([&] { return done >= 3; }));
    EXPECT_TRUE(SettlesTo(before)) << "a success no longer counts";

    kit.On("GET", "/hang", [&](const KitRequest&) {
      never.Wait();
      return KitResponse::Text("never");
    });
    first.Get(kit.Url("/hang"), [&](const HttpResult&) { ++done; });
    EXPECT_EQ(HttpClient::PendingInProcess(), before + 1);
    first.Shutdown();
    EXPECT_EQ(HttpClient::PendingInProcess(), before) << "a client shut down decides its requests in flight";
    queue.Drain();
    never.Open();
  }
  kit.Stop();
}

}  // namespace
}  // namespace platform::io
