// Proxies invoked by the host from its own threads, and the call recorder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/host/HostCallRecorder.h"
#include "platform/host/HostError.h"
#include "platform/host/HostProxy.h"
#include "platform/host/HostRegistry.h"

namespace platform::host {
namespace {

// A system-side callback, as the system would write one: declares its methods, counts what arrives.
class CountingCallback : public HostProxy {
 public:
  // Handlers are registered by name and parameter types, and `define` takes the return type as a
  // trailing argument: `echo` passes Text there, while `onValue` leaves it out and returns an
  // empty HostValue. The `onValue` handler captures `this`, so it must not run after the callback
  // is destroyed.
  CountingCallback() : HostProxy("com.example.Callback") {
    define("onValue", {HostType::Int()}, [this](const HostArgs& a) {
      sum += a[0].asInt();
      calls++;
      lastThread.store(std::hash<std::thread::id>{}(std::this_thread::get_id()));
      return HostValue();
    });
    define(
        "echo", {HostType::Text()}, [](const HostArgs& a) { return a[0]; }, HostType::Text());
  }
  // Atomic because four host threads run the `onValue` handler at once; plain integers would be a
  // data race and could lose increments.
  std::atomic<int> sum{0};
  std::atomic<int> calls{0};
  std::atomic<std::size_t> lastThread{0};
};

TEST(HostProxy, InvokedFromHostThreadsWhileTheMainThreadRuns) {
  auto proxy = std::make_shared<CountingCallback>();
  const HostValue boxed(proxy);
  std::atomic<bool> hostDone{false};
  std::atomic<bool> mainRunning{false};
  std::vector<std::thread> hostThreads;
  for (int t = 0; t < 4; ++t) {
    // Each thread gets its own copy of `boxed`, while the flags are captured by reference and so
    // must outlive the joins.
    hostThreads.emplace_back([&, boxed] {
      while (!mainRunning)
        std::this_thread::yield();  // overlap with the main thread's work
      for (int i = 1; i <= 250; ++i)
        boxed.call("onValue", {std::int32_t{1}});
    });
  }
  // The main thread keeps working (and calling the proxy itself) meanwhile.
  int mainCalls = 0;
  // Joining happens on a separate thread so the main thread can keep calling instead of blocking.
  // `hostDone` is set only after all four joins, so the counters are final once the loop below
  // sees it.
  std::thread watcher([&] {
    for (auto& t : hostThreads)
      t.join();
    hostDone = true;
  });
  // The host threads wait for `mainRunning`, which is set inside this loop, so `hostDone` cannot
  // be true before the first pass. At least one `echo` call is therefore made, and setting the
  // flag is what lets the test finish.
  while (!hostDone) {
    proxy->invoke("echo", {"tick"});
    ++mainCalls;
    mainRunning = true;
    std::this_thread::yield();
  }
  watcher.join();
  // 4 threads x 250 calls = 1000, and each call passes 1, so the sum is 1000 too. The main
  // thread's `echo` calls touch neither counter.
  EXPECT_EQ(proxy->calls.load(), 1000) << "every host call reaches the proxy exactly once";
  EXPECT_EQ(proxy->sum.load(), 1000);
  // Only `onValue` stores the thread id, and the main thread never calls it here.
  EXPECT_NE(proxy->lastThread.load(), std::hash<std::thread::id>{}(std::this_thread::get_id()))
      << "the proxy runs on the host's calling thread";
  EXPECT_GT(mainCalls, 0);
}

TEST(HostProxy, StrictMatchingAppliesToProxyMethods) {
  auto proxy = std::make_shared<CountingCallback>();
  // A 64-bit integer is not narrowed to the declared Int, so the lookup fails before the handler
  // runs and `calls` stays at 0.
  EXPECT_THROW(proxy->invoke("onValue", {std::int64_t{1}}), HostNoSuchMethodError);
  EXPECT_THROW(proxy->invoke("onOther", {}), HostNoSuchMethodError);
  EXPECT_EQ(proxy->invoke("echo", {"x"}).asText(), "x");
  EXPECT_EQ(proxy->calls.load(), 0);
}

TEST(HostProxy, ProxyParametersMatchByInterface) {
  auto cls = HostClass::Create("com.example.Bridge");
  cls->defineStaticMethod("set", {HostType::Proxy("com.example.Callback")}, HostType::Void(),
                          [](const HostArgs&) { return HostValue(); });
  // The argument matches through the interface name given to the HostProxy constructor, not
  // through its C++ type.
  EXPECT_NO_THROW(cls->callStatic("set", {std::make_shared<CountingCallback>()}));
  EXPECT_THROW(cls->callStatic("set", {HostProxy::Create("com.example.OtherInterface")}),
               HostNoSuchMethodError);
}

TEST(HostRecorder, RecordsMethodTypedArgumentsAndThread) {
  auto recorder = std::make_shared<HostCallRecorder>();
  // The recorder is set on the process-wide registry, so it has to be reset to null below or later
  // tests would go on recording into it.
  HostRegistry::Instance().setRecorder(recorder);
  auto cls = HostClass::Create("com.example.Sink");
  cls->defineStaticMethod("put", {HostType::Double(), HostType::Text()}, HostType::Void(),
                          [](const HostArgs&) { return HostValue(); });
  auto proxy = std::make_shared<CountingCallback>();
  cls->callStatic("put", {1.5, "a"});
  std::thread host([&] { proxy->invoke("onValue", {std::int32_t{3}}); });
  host.join();
  // 1.5f is boxed as Float and does not match the Double parameter. The attempt throws but still
  // becomes the third record.
  EXPECT_THROW(cls->callStatic("put", {1.5f, "b"}), HostNoSuchMethodError);
  HostRegistry::Instance().setRecorder(nullptr);
  cls->callStatic("put", {2.5, "not recorded"});

  const auto records = recorder->records();
  // The three are the `put` of 1.5, the proxy's `onValue` and the rejected `put` of 1.5f. The
  // `put` of 2.5 comes after the recorder was removed.
  ASSERT_EQ(records.size(), 3u)
      << "each call attempt is recorded, failed ones included, until recording stops";
  EXPECT_EQ(records[0].kind, HostCallKind::Static);
  EXPECT_EQ(records[0].target, "com.example.Sink");
  EXPECT_EQ(records[0].method, "put");
  EXPECT_EQ(records[0].args, (HostArgs{1.5, "a"}));
  EXPECT_EQ(records[0].thread, std::this_thread::get_id());
  EXPECT_EQ(records[1].kind, HostCallKind::Proxy);
  EXPECT_EQ(records[1].target, "com.example.Callback");
  EXPECT_NE(records[1].thread, std::this_thread::get_id());
  EXPECT_EQ(records[2].args[0].kind(), HostKind::Float) << "the recorder keeps the boxed types";
  EXPECT_LT(records[0].sequence, records[1].sequence);
}

}  // namespace
}  // namespace platform::host
