// Thread-facing services: EngineLog subscribers from several threads and the stack traces they get,
// WorkerPool jobs and shutdown, MainThreadQueue ordering and exception isolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/WorkerPool.h"

using namespace platform::engine;

// Checks the log, the worker pool and the main-thread queue with real threads, then an Engine that
// joins them. Subscribers run inside the logging call, on the thread that made it, so what they
// write to is guarded by a mutex or atomic wherever another thread may log. Exceptions from pool
// jobs and posted actions do not reach the caller: they arrive at the log's subscribers as
// Exception messages. Orderings are forced with promises, joins and yield loops, never with
// sleeps, so the outcomes do not depend on timing. The last test runs one frame per case and
// compares the stack trace delivered with the message.
TEST(EngineLogTest, MessagesReachSubscribersWithTypeOnTheLoggingThread) {
  EngineLog log;
  struct Seen {
    std::string message;
    LogType type;
    std::thread::id thread;
  };
  std::vector<Seen> seen;
  std::mutex m;
  log.Subscribe([&](const std::string& msg, const std::string&, LogType t) {
    std::lock_guard lock(m);
    seen.push_back({msg, t, std::this_thread::get_id()});
  });
  log.Log("info");
  log.LogWarning("careful");
  log.LogError("bad");
  log.LogAssert("assert");
  // A condition that holds adds no entry, so the seven expected are four plain calls, two
  // exceptions and one line from the worker.
  log.Assert(true, "not logged");
  log.LogException(std::runtime_error("boom"));
  // An int has no what() and no type name to print, so the log falls back to a fixed text.
  log.LogException(std::make_exception_ptr(42));
  std::thread::id other;
  std::thread t([&] {
    other = std::this_thread::get_id();
    log.Log("from worker");
  });
  // The join must come before seen and other are read: it makes the worker's writes to both
  // visible here.
  t.join();

  // Fatal on a mismatch, because the loop below indexes seen by the positions of expected.
  ASSERT_EQ(seen.size(), 7u);
  const std::vector<std::pair<std::string, LogType>> expected = {
      {"info", LogType::Log},
      {"careful", LogType::Warning},
      {"bad", LogType::Error},
      {"assert", LogType::Assert},
      {"std::runtime_error: boom", LogType::Exception},
      {"unknown exception", LogType::Exception},
      {"from worker", LogType::Log}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(seen[i].message, expected[i].first);
    EXPECT_EQ(seen[i].type, expected[i].second) << seen[i].message;
  }
  EXPECT_EQ(seen.back().thread, other) << "subscribers are called on the thread that logged";
  log.SetEnabled(false);
  log.Log("off");
  EXPECT_EQ(seen.size(), 7u) << "a disabled log delivers nothing";
}

TEST(EngineLogTest, SubscribersAddedAndRemovedWhileOtherThreadsLog) {
  EngineLog log;
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::vector<std::thread> loggers;
  for (int i = 0; i < 4; ++i)
    loggers.emplace_back([&, i] {
      // The loggers spin without pause, so that Subscribe and Unsubscribe below meet deliveries in
      // progress. The index is captured by value because the loop variable changes while the
      // threads run.
      while (!stop)
        log.Log("thread " + std::to_string(i));
    });
  for (int round = 0; round < 200; ++round) {
    // Both flags are shared pointers held by the subscriber itself. A call that came too late
    // would then still touch valid memory and show up as a failed expectation, not as a crash.
    auto alive = std::make_shared<std::atomic<bool>>(true);
    auto calls = std::make_shared<std::atomic<int>>(0);
    const int id = log.Subscribe([&delivered, alive, calls](const std::string&, const std::string&, LogType) {
      EXPECT_TRUE(*alive) << "a subscriber must not run after Unsubscribe returned";
      ++*calls;
      ++delivered;
    });
    // Waiting for one delivery in each round is what guarantees the total of at least 200 checked
    // at the end.
    while (*calls == 0)
      std::this_thread::yield();  // reached from the logging threads
    // The order matters: clearing the flag before Unsubscribe has returned would fail a delivery
    // that was still allowed to be running.
    log.Unsubscribe(id);
    *alive = false;
  }
  stop = true;
  for (auto& t : loggers)
    t.join();
  EXPECT_EQ(log.subscriberCount(), 0u);
  EXPECT_GE(delivered.load(), 200) << "messages from other threads reached the subscribers";
}

TEST(EngineLogTest, SubscriberMayLogThrowAndUnsubscribeItself) {
  EngineLog log;
  int calls = 0;
  int selfId = 0;
  // The id is known only once Subscribe has returned, so the lambda captures selfId by reference
  // and reads it at the first message, after the assignment.
  selfId = log.Subscribe([&](const std::string&, const std::string&, LogType) {
    ++calls;
    log.Log("nested");  // not fed back to the subscribers (no recursion)
    log.Unsubscribe(selfId);
    // Thrown after the unsubscription, so both take effect in one delivery. The exception must
    // stay inside the log, or Log("one") would throw into the test.
    throw std::runtime_error("subscriber failure");
  });
  int second = 0;
  log.Subscribe([&](const std::string&, const std::string&, LogType) { ++second; });
  log.Log("one");
  log.Log("two");
  EXPECT_EQ(calls, 1) << "a subscriber that unsubscribed itself is not called again";
  // Counts "one" and "two". If the nested line were delivered to this subscriber, the count would
  // be 3.
  EXPECT_EQ(second, 2) << "a throwing subscriber does not stop the others";
}

TEST(WorkerPoolTest, JobsCompleteOffTheMainThread) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.threadCount(), 3u);
  std::atomic<int> sum{0};
  std::vector<JobHandle> handles;
  const auto main = std::this_thread::get_id();
  std::atomic<bool> ranOnMain{false};
  for (int i = 1; i <= 100; ++i)
    handles.push_back(pool.Schedule([&, i] {
      if (std::this_thread::get_id() == main) ranOnMain = true;
      sum += i;
    }));
  // Complete blocks until the job has ended. Once all handles are through, no job can still use
  // the locals captured by reference, and the sum is final.
  for (auto& h : handles)
    h.Complete();
  for (auto& h : handles)
    EXPECT_EQ(h.outcome(), JobHandle::Outcome::Done);
  // 1 + 2 + ... + 100 = 5050, so a single job that was dropped or ran twice would change the sum.
  EXPECT_EQ(sum.load(), 5050) << "every job ran once";
  EXPECT_FALSE(ranOnMain.load()) << "jobs run on the pool's threads";

  EngineLog log;
  // Atomic because the subscriber runs on the pool's thread while the test reads the count.
  std::atomic<int> exceptions{0};
  log.Subscribe([&](const std::string&, const std::string&, LogType t) {
    if (t == LogType::Exception) ++exceptions;
  });
  // Declared after the log it points to, so it is destroyed first and its thread cannot write to a
  // log that is gone.
  WorkerPool failing(1, &log);
  auto bad = failing.Schedule([] { throw std::runtime_error("job failed"); });
  // Complete does not rethrow the job's exception. It only waits, and the handle then carries the
  // failure.
  bad.Complete();
  EXPECT_EQ(bad.outcome(), JobHandle::Outcome::Failed);
  EXPECT_TRUE(bad.exception());
  EXPECT_EQ(exceptions.load(), 1) << "a job's exception is logged";
  // The pool has a single thread, so this job can run only if that thread survived the exception.
  auto after = failing.Schedule([] {});
  after.Complete();
  EXPECT_EQ(after.outcome(), JobHandle::Outcome::Done) << "the pool goes on after a failed job";
}

TEST(WorkerPoolTest, ShutdownWaitsForRunningJobsAndCancelsQueuedOnes) {
  // One thread, so that the first job can keep the second one waiting in the queue.
  auto pool = std::make_unique<WorkerPool>(1);
  std::promise<void> started, release;
  auto releaseFuture = release.get_future().share();
  std::atomic<bool> finished{false};
  auto running = pool->Schedule([&] {
    started.set_value();
    releaseFuture.wait();
    // Set after the wait, so seeing it true once Shutdown has returned proves that Shutdown waited
    // for the job's end.
    finished = true;
  });
  auto queued = pool->Schedule([] { FAIL() << "a job queued behind shutdown must not start"; });
  // Without this wait the first job might still be queued when Shutdown begins, and it would be
  // cancelled instead of finished.
  started.get_future().wait();
  EXPECT_FALSE(running.IsCompleted());
  // Release the running job only once Shutdown has taken the queued one (only Shutdown empties the
  // queue while the single thread is busy), so the queued job cannot slip in first.
  std::thread releaser([&] {
    while (pool->queued() != 0)
      std::this_thread::yield();
    release.set_value();
  });
  pool->Shutdown();
  EXPECT_TRUE(finished.load()) << "shutdown joins: the running job finished before it returned";
  EXPECT_EQ(running.outcome(), JobHandle::Outcome::Done);
  EXPECT_EQ(queued.outcome(), JobHandle::Outcome::Cancelled) << "a job never started ends as cancelled";
  // The outcome is read without Complete: the handle is already final when Schedule returns it.
  EXPECT_EQ(pool->Schedule([] {}).outcome(), JobHandle::Outcome::Cancelled) << "no jobs after shutdown";
  // The releaser reads pool in its loop, so it has to end before pool is reset.
  releaser.join();
  pool.reset();  // a second shutdown (destructor) is harmless
  // A handle that belongs to no job counts as completed, and completing it returns at once instead
  // of waiting for something that never comes.
  JobHandle empty;
  EXPECT_TRUE(empty.IsCompleted());
  empty.Complete();
}

TEST(MainThreadQueueTest, DrainRunsWhatWasPostedBeforeItInOrder) {
  MainThreadQueue queue;
  std::vector<int> order;
  queue.Post([&] { order.push_back(1); });
  queue.Post([&] {
    order.push_back(2);
    queue.Post([&] { order.push_back(4); });  // posted during the drain: next drain
  });
  queue.Post([&] { order.push_back(3); });
  // Drain returns the number of actions it ran. The fourth was posted by the second while draining
  // and stays behind, so an action that keeps posting itself cannot hold up a frame forever.
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "post order, and nothing posted during the drain";
  EXPECT_EQ(queue.pending(), 1u);
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(order.back(), 4);
}

TEST(MainThreadQueueTest, OneFailingActionDoesNotStopTheOthers) {
  EngineLog log;
  std::vector<std::string> logged;
  log.Subscribe([&](const std::string& m, const std::string&, LogType t) {
    if (t == LogType::Exception) logged.push_back(m);
  });
  MainThreadQueue queue(&log);
  int ran = 0;
  queue.Post([&] { ++ran; });
  queue.Post([] { throw std::logic_error("broken action"); });
  // Not derived from std::exception, so the queue has to catch more than that type to go on to the
  // last action.
  queue.Post([] { throw 7; });
  queue.Post([&] { ++ran; });
  // Actions that threw are counted too: two normal ones and two failing ones.
  EXPECT_EQ(queue.Drain(), 4u);
  EXPECT_EQ(ran, 2) << "actions after a throwing one still run";
  ASSERT_EQ(logged.size(), 2u) << "each exception is logged";
  EXPECT_EQ(logged[0], "std::logic_error: broken action");
}

TEST(MainThreadQueueTest, PostsFromManyThreadsKeepPerThreadOrder) {
  MainThreadQueue queue;
  constexpr int kThreads = 4, kEach = 500;
  // Needs no lock although four threads post: only the actions write to it, and they all run on
  // the thread that calls Drain.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        queue.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  std::size_t total = 0;
  // Draining starts while the posters are still at work, so posts and drains overlap. The loop
  // ends when 4 * 500 = 2000 actions have run.
  while (total < static_cast<std::size_t>(kThreads * kEach)) {
    total += queue.Drain();
    std::this_thread::yield();
  }
  for (auto& p : posters)
    p.join();
  EXPECT_TRUE(queue.IsMainThread());
  std::thread other([&] { EXPECT_FALSE(queue.IsMainThread()) << "the draining thread is the main thread"; });
  other.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i)
      ASSERT_EQ(seen[t][i], i) << "actions of one thread run in post order";
  }
}

namespace {
// Runs what a case gives it in Update, or as the timer "Later".
class Tracer : public Component {
 public:
  std::function<void()> onUpdate;
  void Awake() override {
    // Registered in Awake so that the name is known when a case calls Invoke right after
    // AddComponent.
    RegisterMethod("Later", [this] { Engine::Current().log().LogWarning("from a timer"); });
  }
  void Update() override {
    // The function is taken out before it is called, so it runs once even if it throws.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
};
}  // namespace

TEST(EngineLogTest, StackTracesNameTheCallbackComponentAndFrame) {
  struct TraceCase {
    // Also the key by which the line is found, so it has to occur in the logged text.
    const char* name;
    std::function<void(Engine&, Tracer&)> arrange;  // makes something log "<name>" during frame 1
    std::string trace;
  };
  const std::vector<TraceCase> cases = {
      {"a component's Update",
       [](Engine&, Tracer& t) { t.onUpdate = [] { Engine::Current().log().Log("a component's Update"); }; },
       "Tracer.Update on 'door'\nin frame 1"},
      {"an exception escaping Update",
       [](Engine&, Tracer& t) {
         // The trace must still name Update although the exception has already left it by the time
         // it is logged.
         t.onUpdate = [] { throw std::runtime_error("an exception escaping Update"); };
       },
       "Tracer.Update on 'door'\nin frame 1"},
      {"from a timer", [](Engine&, Tracer& t) { t.Invoke("Later", 0.0f); },
       "Tracer.Invoke on 'door'\nin frame 1"},
      {"a frame hook",
       [](Engine& e, Tracer&) {
         e.AddFrameHook(FramePhase::Render, [] { Engine::Current().log().LogError("a frame hook"); });
       },
       "in Render\nin frame 1"},
      {"a main-thread action",
       [](Engine& e, Tracer&) {
         // Two entries are expected for the one callback, the action itself and the queue that was
         // running it.
         e.mainThread().Post([] { throw std::logic_error("a main-thread action"); });
       },
       "in main-thread action\nin MainThreadQueue\nin frame 1"},
      {"a worker job",
       [](Engine& e, Tracer&) {
         // Complete makes the case wait until the job has thrown and been logged. The job runs on
         // a pool thread outside the frame, so its trace has no frame line.
         e.workers().Schedule([] { throw std::runtime_error("a worker job"); }).Complete();
       },
       "in worker job"},
      {"outside every callback", [](Engine& e, Tracer&) { e.log().Log("outside every callback"); }, ""},
      {"a trace of its own",
       [](Engine& e, Tracer&) { e.log().Write(LogType::Assert, "a trace of its own", "given\ntrace"); },
       "given\ntrace"},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case starts the frame count again, which is why the expected traces
    // can all say frame 1.
    Engine engine;
    std::mutex m;
    std::vector<std::pair<std::string, std::string>> seen;  // message (possibly typed), trace
    engine.log().Subscribe([&](const std::string& message, const std::string& trace, LogType) {
      std::lock_guard lock(m);
      seen.emplace_back(message, trace);
    });
    auto door = SceneObject::Create("door");
    c.arrange(engine, door->AddComponent<Tracer>());
    engine.RunFrame();
    std::lock_guard lock(m);
    // Searches by substring because a logged exception has its type in front, as in
    // "std::logic_error: a main-thread action".
    auto it = std::find_if(seen.begin(), seen.end(),
                           [&](const auto& e) { return e.first.find(c.name) != std::string::npos; });
    ASSERT_NE(it, seen.end()) << "the line was logged";
    EXPECT_EQ(it->second, c.trace) << "the stack trace names the callbacks around the line, innermost first";
  }
}
