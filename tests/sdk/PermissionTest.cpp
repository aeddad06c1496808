// Permission requests through the host's permission class and the main-thread task queue: answers arrive on
// the host's answer thread, continuations run at the next AsyncTask<>::Update on the main thread; unreadable
// and empty answers complete the request as not granted.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/host/HostProxy.h"
#include "platform/host/HostRegistry.h"
#include "standins/host/PermissionService.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using namespace OrvaneARSDK;
using Entry = AndroidPermissionsRequestResult::PermissionResult;

// Permission requests are followed from the answer text to the caller's continuation. The host's
// text is parsed into entries, which complete the pending task on the host's thread; continuations
// already added then wait in a queue until AsyncTask<>::Update runs them. One pending slot is
// shared by the requests, and it has to be freed after an answer, an unreadable text or a failed
// host call, or later requests would be refused. The last tests drive the queue and the tasks
// without a host, including a completion that races with a new continuation and a routine that
// waits for a task.
constexpr const char* kCamera = "android.permission.CAMERA";
constexpr const char* kAudio = "android.permission.RECORD_AUDIO";
constexpr const char* kLocation = "android.permission.ACCESS_FINE_LOCATION";

TEST(PermissionAnswerParsingTest, AnswerTextsYieldTheirEntriesOrNothing) {
  struct Case {
    const char* text;
    std::optional<std::vector<std::pair<std::string, int32_t>>> entries;
  };
  // An absent value means the text as a whole was refused. One bad piece is enough for that: in
  // ["a:1",""] the good first piece is dropped too. Spaces around a number are accepted, so "b: 3
  // " gives 3.
  const std::vector<Case> cases = {
      {R"(["android.permission.CAMERA:1"])", {{{"android.permission.CAMERA", 1}}}},
      {R"(["android.permission.CAMERA:1","android.permission.RECORD_AUDIO:0"])",
       {{{"android.permission.CAMERA", 1}, {"android.permission.RECORD_AUDIO", 0}}}},
      {R"(["a:-2","b: 3 "])", {{{"a", -2}, {"b", 3}}}},
      {"", std::nullopt},
      {"[]", std::nullopt},
      {"[", std::nullopt},
      {R"(["android.permission.CAMERA"])", std::nullopt},
      {R"(["android.permission.CAMERA:yes"])", std::nullopt},
      {R"(["a:1",""])", std::nullopt},
      {R"(["a:1",])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = AndroidPermissionsRequest::ParseResults(c.text);
    // This has to be an ASSERT, because the expected entries are dereferenced below whenever the
    // parse succeeded.
    ASSERT_EQ(parsed.has_value(), c.entries.has_value());
    if (!parsed) continue;
    std::vector<std::pair<std::string, int32_t>> got;
    for (const auto& e : *parsed)
      got.emplace_back(e.permissionName, e.granted);
    EXPECT_EQ(got, *c.entries) << "entries keep the order of the pieces";
  }
}

TEST(PermissionResultTest, AllGrantedNeedsEntriesThatAreAllGranted) {
  EXPECT_FALSE(AndroidPermissionsRequestResult().IsAllGranted()) << "no entries: not granted";
  // A list that is present but empty counts as granted, since no entry in it says otherwise. That
  // differs from the line above, where there is no list at all.
  EXPECT_TRUE(AndroidPermissionsRequestResult(std::vector<Entry>{}).IsAllGranted());
  // The value 5 passes as well, so the check is not a comparison with 1.
  EXPECT_TRUE(AndroidPermissionsRequestResult({{kCamera, 1}, {kAudio, 5}}).IsAllGranted());
  EXPECT_FALSE(AndroidPermissionsRequestResult({{kCamera, 1}, {kAudio, 0}}).IsAllGranted());
}

class PermissionRequestTest : public SdkFixture {
 protected:
  // Camera is granted from the start and audio will be refused. Location is in neither list; it
  // starts out not granted, and a request for it is answered with a grant. Answers come 0.5 after
  // the request.
  std::string HostScenarioJson() const override {
    return R"({"host": {"permissions": {"granted": ["android.permission.CAMERA"],
               "answers": {"android.permission.RECORD_AUDIO": false}, "answerDelay": 0.5}}})";
  }
  // Calls the SDK's proxy as the host would, from a host thread of its own.
  static void AnswerFromHostThread(const std::string& text) {
    // The lambda refers to the caller's text, which is sound because the thread is joined before
    // this returns. The join also means the answer is fully handled when the checks run.
    std::thread host([&] { AndroidPermissionsRequest::OnRequestPermissionsResult(text); });
    host.join();
  }
};

TEST_F(PermissionRequestTest, CheckAsksTheHostForTheCurrentActivity) {
  EXPECT_TRUE(AndroidPermissionsRequest::IsPermissionGranted(kCamera));
  EXPECT_FALSE(AndroidPermissionsRequest::IsPermissionGranted(kLocation));
}

TEST_F(PermissionRequestTest, AnswerCompletesOnTheHostThreadAndContinuationsRunOnTheMainThread) {
  auto task = AndroidPermissionsRequest::RequestPermission({kLocation, kAudio});
  ASSERT_NE(task, nullptr);
  std::vector<std::thread::id> ranOn;
  std::vector<int> order;
  task->ThenAction([&](AndroidPermissionsRequestResult) {
    ranOn.push_back(std::this_thread::get_id());
    order.push_back(1);
  });
  task->ThenAction([&](AndroidPermissionsRequestResult) { order.push_back(2); });
  // Host time has not moved yet, so the answer that is due at 0.5 cannot have come.
  EXPECT_FALSE(task->IsTaskCompleted()) << "the answer never arrives inside the request";
  EXPECT_TRUE(task->GetWaitForCompletionYieldInstruction().keepWaiting());

  // The host is moved forward but AsyncTask<>::Update is not called. That keeps the two steps
  // apart: the task is complete, yet its continuations have not run.
  AdvanceHostTo(0.5);
  EXPECT_TRUE(task->IsTaskCompleted()) << "the host's answer completes the task on its thread";
  EXPECT_FALSE(task->GetWaitForCompletionYieldInstruction().keepWaiting());
  EXPECT_TRUE(order.empty()) << "continuations wait for the main thread's queue";
  AsyncTask<>::Update();
  EXPECT_THAT(order, ::testing::ElementsAre(1, 2)) << "continuations run in the order they were added";
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], std::this_thread::get_id());

  const auto& result = task->TaskResult();
  ASSERT_TRUE(result.Results.has_value());
  ASSERT_EQ(result.Results->size(), 2u);
  // The entries come back in the order in which the permissions were requested, each with its own
  // answer. The one refusal makes IsAllGranted false.
  EXPECT_EQ((*result.Results)[0].permissionName, kLocation);
  EXPECT_EQ((*result.Results)[0].granted, 1);
  EXPECT_EQ((*result.Results)[1].permissionName, kAudio);
  EXPECT_EQ((*result.Results)[1].granted, 0);
  EXPECT_FALSE(result.IsAllGranted());
  EXPECT_TRUE(AndroidPermissionsRequest::IsPermissionGranted(kLocation)) << "the host remembers the grant";

  bool ranAtOnce = false;
  // The task is already complete, so this continuation does not go through the queue and no Update
  // is needed.
  task->ThenAction([&](AndroidPermissionsRequestResult) { ranAtOnce = true; });
  EXPECT_TRUE(ranAtOnce) << "a continuation added after completion runs before ThenAction returns";
}

TEST_F(PermissionRequestTest, OnlyOneRequestAtATime) {
  auto first = AndroidPermissionsRequest::RequestPermission({kLocation});
  ASSERT_NE(first, nullptr);
  // A second request is turned down with a null task and an error line, not with an exception, so
  // callers have to check the pointer.
  EXPECT_EQ(AndroidPermissionsRequest::RequestPermission({kAudio}), nullptr);
  EXPECT_EQ(log_->Errors("Do not make simultaneous permission requests."), 1);
  AdvanceHostTo(0.5);
  EXPECT_TRUE(first->IsTaskCompleted());
  auto second = AndroidPermissionsRequest::RequestPermission({kAudio});
  EXPECT_NE(second, nullptr) << "after the answer a new request is accepted";
  // The time given is absolute. The second request was made at 0.5 and its answer is due 0.5
  // later, at 1.0.
  AdvanceHostTo(1.0);
  EXPECT_TRUE(second->IsTaskCompleted());
  // Three requests were made but the host saw two, so the refused one was stopped before it
  // reached the host.
  EXPECT_EQ(host_->PermissionRequests().size(), 2u);
}

TEST_F(PermissionRequestTest, UnreadableOrEmptyAnswerCompletesAsNotGrantedAndFreesTheSlot) {
  for (const char* answer :
       {R"(["android.permission.CAMERA"])", R"(["android.permission.CAMERA:x"])", "", "[]"}) {
    SCOPED_TRACE(answer);
    // A request the host will not answer in time: the answer comes from our own host thread.
    host_->permissions().setAnswerDelay(1000);
    auto task = AndroidPermissionsRequest::RequestPermission({kCamera});
    ASSERT_NE(task, nullptr);
    AnswerFromHostThread(answer);
    EXPECT_TRUE(task->IsTaskCompleted()) << "an unreadable answer still completes the request";
    // An unreadable text and an empty list end the same way: the task completes with no result
    // list, which IsAllGranted reads as not granted.
    EXPECT_FALSE(task->TaskResult().Results.has_value());
    EXPECT_FALSE(task->TaskResult().IsAllGranted()) << "an unreadable or empty answer means not granted";
    EXPECT_FALSE(AndroidPermissionsRequest::HasPendingRequest()) << "the pending slot is cleared";
    AndroidPermissionsRequest::Reset();  // forget the host's late answer to this request
  }
  // The short delay is put back before the final request, which must be accepted after four bad
  // answers in a row.
  host_->permissions().setAnswerDelay(0.5);
  auto next = AndroidPermissionsRequest::RequestPermission({kCamera});
  EXPECT_NE(next, nullptr) << "later requests are accepted";
}

TEST_F(PermissionRequestTest, AnswerWithoutAPendingRequestOnlyWritesTheErrorLine) {
  AnswerFromHostThread(R"(["android.permission.CAMERA:1"])");
  EXPECT_EQ(log_->Errors("AndroidPermissionsRequest error"), 1);
  // The stray answer leaves exactly one line in the log, so it causes no other message.
  EXPECT_EQ(log_->lines().size(), 1u);
  EXPECT_FALSE(AndroidPermissionsRequest::HasPendingRequest());
}

TEST_F(PermissionRequestTest, HostCallThatFailsFreesTheSlot) {
  // No activity published: the host refuses the call.
  platform::host::HostRegistry::Instance()
      .findClass(platform::host::HostRegistry::kPlayerClassName)
      ->setStatic(platform::host::HostRegistry::kPlayerActivityField, {});
  // The host's failure passes through to the caller. The slot must be freed on this way out too,
  // since no answer will ever come to free it.
  EXPECT_ANY_THROW(AndroidPermissionsRequest::RequestPermission({kCamera}));
  EXPECT_FALSE(AndroidPermissionsRequest::HasPendingRequest())
      << "a request that never reached the host is not pending";
  // The plain check does not throw in the same situation; it answers false.
  EXPECT_FALSE(AndroidPermissionsRequest::IsPermissionGranted(kCamera))
      << "without an activity nothing is granted";
}

TEST(AsyncTaskQueueTest, ActionsQueuedDuringAPassRunInTheSamePass) {
  std::vector<int> ran;
  AsyncTask<>::AddTask([&] {
    ran.push_back(1);
    // The first action queues a third while the pass is under way. The queue then holds 2 and 3,
    // so the order is 1, 2, 3. Update must therefore look for new work until the queue is empty.
    AsyncTask<>::AddTask([&] { ran.push_back(3); });
  });
  AsyncTask<>::AddTask([&] { ran.push_back(2); });
  AsyncTask<>::Update();
  EXPECT_THAT(ran, ::testing::ElementsAre(1, 2, 3));
  EXPECT_EQ(AsyncTask<>::PendingCount(), 0u);
}

TEST(AsyncTaskQueueTest, AThrowingActionLeavesUpdateAndTheRestRunsNextTime) {
  std::vector<int> ran;
  AsyncTask<>::AddTask([&] { ran.push_back(1); });
  AsyncTask<>::AddTask([] { throw std::runtime_error("action failed"); });
  AsyncTask<>::AddTask([&] { ran.push_back(3); });
  // The exception leaves Update after the first action has run. The throwing action is gone from
  // the queue, or the next Update would throw again, while the third stays queued.
  EXPECT_THROW(AsyncTask<>::Update(), std::runtime_error);
  EXPECT_THAT(ran, ::testing::ElementsAre(1));
  // Another thread is used because a lock still held by this one would block it, and the join
  // would then never return.
  std::thread other([] { AsyncTask<>::AddTask([] {}); });
  other.join();  // the lock was released by the throw: another thread can queue
  AsyncTask<>::Update();
  EXPECT_THAT(ran, ::testing::ElementsAre(1, 3));
}

TEST(AsyncTaskTest, CompletedTaskRunsContinuationsAtOnce) {
  auto task = AsyncTask<int>::FromResult(7);
  EXPECT_TRUE(task->IsTaskCompleted());
  int seen = 0;
  task->ThenAction([&](int v) { seen = v; });
  EXPECT_EQ(seen, 7);
  EXPECT_FALSE(task->GetWaitForCompletionYieldInstruction().keepWaiting());
}

TEST(AsyncTaskTest, ContinuationAddedWhileTheTaskCompletesRunsExactlyOnce) {
  // The outcome depends on thread timing, so the race is repeated with a fresh task each round.
  // The round number is also the result, which would expose a value left from an earlier task.
  for (int round = 0; round < 200; ++round) {
    AsyncTask<int>::CompletionAction complete;
    auto task = AsyncTask<int>::Pending(complete);
    std::atomic<int> runs{0};
    std::thread completer([&] { complete(round); });
    task->ThenAction([&](int v) {
      EXPECT_EQ(v, round);
      ++runs;
    });
    completer.join();
    // The continuation either ran at once, because the task was already complete, or it waits in
    // the queue. After the join and this Update both cases must give one run.
    AsyncTask<>::Update();
    ASSERT_EQ(runs.load(), 1) << "round " << round;
    // The result must remain the round number, so the first completion wins.
    complete(-1);  // a second completion is ignored
    EXPECT_EQ(task->TaskResult(), round);
  }
}

// A component whose routine waits for a task.
class TaskWaiter : public platform::engine::Component {
 public:
  // Must be set before Begin, since the routine dereferences it.
  std::shared_ptr<AsyncTask<int>> task;
  // Zero stands for not resumed yet, so the test completes the task with a value other than zero.
  int resumedWith = 0;
  void Begin() { StartRoutine(Wait()); }

 private:
  platform::engine::Routine Wait() {
    // The routine gives up control here and is continued by the engine's frames once the
    // instruction no longer asks to wait. Only then is the task's result read.
    co_await task->GetWaitForCompletionYieldInstruction();
    resumedWith = task->TaskResult();
  }
};

TEST(AsyncTaskTest, RoutineWaitsUntilTheTaskIsCompleted) {
  platform::engine::Engine engine;
  auto object = platform::engine::SceneObject::Create("waiter");
  auto& waiter = object->AddComponent<TaskWaiter>();
  AsyncTask<int>::CompletionAction complete;
  waiter.task = AsyncTask<int>::Pending(complete);
  waiter.Begin();
  engine.RunFrames(3);
  EXPECT_EQ(waiter.resumedWith, 0) << "the routine keeps waiting while the task is pending";
  // The task is completed from another thread, but the routine goes on within the frames run
  // below. This test makes no AsyncTask<>::Update call, as the wait looks at the task's completion
  // and adds no continuation.
  std::thread host([&] { complete(42); });
  host.join();
  engine.RunFrames(2);
  EXPECT_EQ(waiter.resumedWith, 42) << "the routine continues once the task is completed";
}

}  // namespace
}  // namespace sdk_test
