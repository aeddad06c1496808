// Permissions: answers never arrive inside the request; scripted answers come after the chosen number
// of main-thread drains; host answers from other threads are delivered on the main thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Permissions.h"

using namespace platform::engine;

namespace {

// Turns callbacks into strings so a test can compare kind, name, order and thread in one equality.
// Calls on the constructing thread get no suffix and calls on another thread end in "@other", so
// build it on the main thread. Its callbacks hold a pointer to it, so it must stay in place while
// a request can still be answered.
struct Recorder {
  std::vector<std::string> calls;  // "granted:<name>@<thread is main>"
  std::thread::id main = std::this_thread::get_id();
  PermissionCallbacks Callbacks() {
    auto rec = [this](const char* what) {
      return [this, what](const std::string& name) {
        calls.push_back(std::string(what) + ":" + name +
                        (std::this_thread::get_id() == main ? "" : "@other"));
      };
    };
    return {rec("granted"), rec("denied"), rec("dontask")};
  }
};

}  // namespace

TEST(PermissionsTest, ScriptedAnswersArriveAfterTheirDelay) {
  struct Case {
    PermissionAnswer answer;
    int delayFrames;
    const char* expectedCall;
    bool authorizedAfter;
  };
  const Case cases[] = {
      {PermissionAnswer::Granted, 0, "granted:android.permission.CAMERA", true},
      {PermissionAnswer::Granted, 3, "granted:android.permission.CAMERA", true},
      {PermissionAnswer::Denied, 1, "denied:android.permission.CAMERA", false},
      {PermissionAnswer::DeniedAndDontAskAgain, 2, "dontask:android.permission.CAMERA", false},
  };
  // Each case gets its own queue and Permissions, since a granted or don't-ask-again state left by
  // one case would change how the next request is answered.
  for (const auto& c : cases) {
    MainThreadQueue queue;
    Permissions perms(queue);
    Recorder rec;
    perms.ScriptAnswer(Permissions::Camera, c.answer, c.delayFrames);
    perms.RequestUserPermission(Permissions::Camera, rec.Callbacks());
    EXPECT_TRUE(rec.calls.empty()) << "an answer never arrives inside the request";
    EXPECT_EQ(perms.pendingRequests(), std::vector<std::string>{Permissions::Camera});
    // With delayFrames 3 this loop drains three times and must see nothing, and the drain after it
    // delivers. With 0 the loop is skipped and the first drain delivers.
    for (int frame = 0; frame < c.delayFrames; ++frame) {
      queue.Drain();
      EXPECT_TRUE(rec.calls.empty()) << "answer delayed " << c.delayFrames << " frames arrived at drain "
                                     << frame;
      EXPECT_TRUE(perms.IsPending(Permissions::Camera));
    }
    queue.Drain();
    EXPECT_EQ(rec.calls, std::vector<std::string>{c.expectedCall})
        << "the scripted answer arrives at drain " << c.delayFrames << ", on the main thread";
    EXPECT_FALSE(perms.IsPending(Permissions::Camera));
    EXPECT_EQ(perms.HasUserAuthorizedPermission(Permissions::Camera), c.authorizedAfter);
  }
}

TEST(PermissionsTest, UnscriptedRequestWaitsForTheHostAnswerFromAnotherThread) {
  MainThreadQueue queue;
  Permissions perms(queue);
  Recorder rec;
  perms.RequestUserPermission(Permissions::FineLocation, rec.Callbacks());
  // A repeated request is counted on its own, and the single Answer below must reach both
  // callbacks.
  perms.RequestUserPermission(Permissions::FineLocation, rec.Callbacks());
  for (int i = 0; i < 5; ++i)
    queue.Drain();
  EXPECT_TRUE(rec.calls.empty()) << "without a script a request stays pending";
  EXPECT_EQ(perms.requestCount(Permissions::FineLocation), 2);

  bool answered = false;
  std::thread host([&] { answered = perms.Answer(Permissions::FineLocation, PermissionAnswer::Granted); });
  // join() comes before the reads of answered and rec.calls, so neither needs a lock. A callback
  // run on the host thread would already show in rec.calls here, before the drain.
  host.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(rec.calls.empty()) << "a host answer is delivered through the main-thread queue";
  queue.Drain();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"granted:" + std::string(Permissions::FineLocation),
                                                 "granted:" + std::string(Permissions::FineLocation)}))
      << "every pending request for the permission is answered, on the main thread";
  EXPECT_TRUE(perms.pendingRequests().empty());
  EXPECT_FALSE(perms.Answer(Permissions::FineLocation, PermissionAnswer::Denied)) << "nothing left to answer";
}

TEST(PermissionsTest, LaterRequestsFollowTheState) {
  MainThreadQueue queue;
  Permissions perms(queue);
  Recorder rec;
  perms.SetAuthorized(Permissions::Microphone, true);
  perms.RequestUserPermission(Permissions::Microphone, rec.Callbacks());
  // Not pending does not mean unanswered: the granted call still arrives, and shows as the first
  // entry in the final comparison.
  EXPECT_FALSE(perms.IsPending(Permissions::Microphone)) << "an authorized permission is not asked again";

  perms.ScriptAnswer(Permissions::Camera, PermissionAnswer::DeniedAndDontAskAgain, 0);
  perms.RequestUserPermission(Permissions::Camera, rec.Callbacks());
  queue.Drain();
  // Without the script, the second dontask entry can only come from the state that the first
  // answer left behind.
  perms.ClearScript(Permissions::Camera);
  perms.RequestUserPermission(Permissions::Camera, rec.Callbacks());
  EXPECT_FALSE(perms.IsPending(Permissions::Camera)) << "after don't-ask-again the user is not asked";
  queue.Drain();
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"granted:" + std::string(Permissions::Microphone),
                                                 "dontask:" + std::string(Permissions::Camera),
                                                 "dontask:" + std::string(Permissions::Camera)}));
}

TEST(PermissionsTest, AnswersQueuedForADestroyedPermissionsObjectAreDropped) {
  MainThreadQueue queue;
  bool called = false;
  {
    Permissions perms(queue);
    perms.ScriptAnswer(Permissions::Camera, PermissionAnswer::Granted, 2);
    perms.RequestUserPermission(Permissions::Camera, {[&](const std::string&) { called = true; }, {}, {}});
    // Delay 2 puts the answer at the third drain. This is the first, so the answer is still
    // waiting when perms is destroyed while the queue lives on.
    queue.Drain();
  }
  // The answer would fall due on the second of these drains, so four go past it.
  for (int i = 0; i < 4; ++i)
    queue.Drain();
  EXPECT_FALSE(called) << "no callback after the Permissions object is gone";
}
