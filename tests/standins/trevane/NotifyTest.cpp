/*
 * Exercises the notify callback of a running session: which events a scenario raises, on which
 * thread they arrive, and what happens when the session is destroyed around them. OnNotify runs on
 * an engine thread and stores a copy of each event in g_events; the test thread picks events out
 * through WaitFor. g_mutex guards that shared list and g_arrived wakes the waiter, so neither side
 * relies on timing. A callback has to be registered before the Update that raises the event. The
 * last test leaves the callback aside and reads the camera image that a frame leaves behind.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tests/standins/trevane/TrevaneFixture.h"

namespace standin::trevane::test {
namespace {

using namespace platform::native;

struct Received {
  int32_t id;
  std::vector<uint8_t> bytes;
  std::thread::id thread;
};

// Guards g_events and g_destroyed, which engine threads write and the test thread reads. Both
// kinds of waiter share g_arrived, so each wait needs a predicate of its own.
std::mutex g_mutex;
std::condition_variable g_arrived;
std::vector<Received> g_events;

// The payload is copied because the test thread reads it after the callback has returned.
void OnNotify(int32_t id, int32_t size, const void* data) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::lock_guard lock(g_mutex);
  g_events.push_back({id, std::vector<uint8_t>(bytes, bytes + size), std::this_thread::get_id()});
  g_arrived.notify_all();
}

// Holds the session to destroy. The exchange with null hands the pointer to one callback call and
// null to later ones, so several events still lead to a single destroy.
std::atomic<VxArSession*> g_destroyTarget{nullptr};
bool g_destroyed = false;

// Destroys the session from inside its own notify callback.
void DestroyOnNotify(int32_t, int32_t, const void*) {
  VxArSession* session = g_destroyTarget.exchange(nullptr);
  if (session == nullptr) return;
  // Destroy runs before g_mutex is taken, so the lock is not held during an engine call. The flag
  // is set afterwards, which tells the waiter that destroy has returned.
  TrevaneBindings::Get().VxArSession_destroy(session);
  std::lock_guard lock(g_mutex);
  g_destroyed = true;
  g_arrived.notify_all();
}

class NotifyTest : public TrevaneFixture {
 protected:
  void SetUp() override {
    TrevaneFixture::SetUp();
    std::lock_guard lock(g_mutex);
    // The list is global and outlives each test; an event left from an earlier test would satisfy
    // WaitFor at once.
    g_events.clear();
  }

  // Waits until an event with that id arrived (the notify thread delivers it asynchronously).
  Received WaitFor(int32_t id) {
    std::unique_lock lock(g_mutex);
    // The predicate is tested before the first sleep, so an event that came before this call is
    // found too. The lock is held again when the wait ends, so the search below sees the same
    // list.
    const bool found = g_arrived.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const auto& e : g_events)
        if (e.id == id) return true;
      return false;
    });
    EXPECT_TRUE(found) << "notify event " << id << " never arrived";
    for (const auto& e : g_events)
      if (e.id == id) return e;
    // After a timeout the result has no bytes, so a caller's ASSERT on the size stops the test
    // before its memcpy. Found events stay in the list: a second wait for the same id returns the
    // first one again.
    return {};
  }
};

TEST_F(NotifyTest, ReasonsIntrinsicsAndMaskInfoArriveOffTheCallingThread) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(api().VxArSession_setNotifyDataCallback(session_, &OnNotify), VXAR_SUCCESS);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Update(), VXAR_SUCCESS);  // t = 0, 1/30, 2/30: the reason at 0.05

  const Received reason = WaitFor(kNotifySlamState);
  // The size is asserted first because the memcpy below reads four bytes whatever arrived.
  ASSERT_EQ(reason.bytes.size(), 4u);
  int32_t code = -1;
  std::memcpy(&code, reason.bytes.data(), 4);
  EXPECT_EQ(code, 1) << "the scenario's SHAKE reason";
  EXPECT_NE(reason.thread, std::this_thread::get_id()) << "notify events come on an engine thread";

  const Received intrinsics = WaitFor(kNotifyOnlineIntrinsics);
  ASSERT_EQ(intrinsics.bytes.size(), sizeof(NDKCameraIntrinsics));
  NDKCameraIntrinsics k{};
  std::memcpy(&k, intrinsics.bytes.data(), sizeof k);
  EXPECT_EQ(k.width, 640);
  EXPECT_EQ(k.height, 480);
  EXPECT_EQ(k.fx, 500);
  EXPECT_EQ(k.distortion[0], 0.05);
  EXPECT_NE(intrinsics.thread, std::this_thread::get_id());

  const uint8_t model[32] = {1};
  // Loading this model is itself what raises the mask event; no further Update is needed.
  ASSERT_EQ(api().VxArSession_loadEntityModel(session_, kEntitySegMask, sizeof model, model), VXAR_SUCCESS);
  const Received mask = WaitFor(kNotifyMaskInfo);
  ASSERT_EQ(mask.bytes.size(), sizeof(NDKSegMaskInfo));
  NDKSegMaskInfo info{};
  std::memcpy(&info, mask.bytes.data(), sizeof info);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.bufferSize, 320 * 240);
  EXPECT_NE(mask.thread, std::this_thread::get_id());
}

// A simulated run holds the notify events and lets them go between frames: a held event waits, counted as
// pending, until released; released, it arrives on the notify thread and is no longer pending. A reset lets
// events go as they come again.
TEST_F(NotifyTest, HeldEventsWaitCountedUntilReleasedAndAResetLetsThemGo) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(api().VxArSession_setNotifyDataCallback(session_, &OnNotify), VXAR_SUCCESS);
  VxStandin_HoldNotifyEvents(1);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(Update(), VXAR_SUCCESS);  // the reason at 0.05 s is raised
  // Gives the notify thread time to deliver. Without the pause the list could be empty merely
  // because that thread had not run yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard lock(g_mutex);
    EXPECT_TRUE(g_events.empty()) << "a held event is not delivered";
  }
  // At least one, not exactly one: these frames raise the online intrinsics event as well as the
  // reason.
  EXPECT_GE(VxStandin_GetPendingNotifyEventCount(), 1) << "a held event counts as pending";
  VxStandin_ReleaseNotifyEvents();
  const Received reason = WaitFor(kNotifySlamState);
  EXPECT_NE(reason.thread, std::this_thread::get_id()) << "released, it comes on the notify thread";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // WaitFor returns once the callback has stored its event, which can be before the other events
  // are delivered and the count falls, so the count is polled with a deadline.
  while (VxStandin_GetPendingNotifyEventCount() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(VxStandin_GetPendingNotifyEventCount(), 0) << "delivered events are no longer pending";

  // Raised after the release: held again until the next one, or until a reset lifts the hold.
  const uint8_t model[32] = {1};
  ASSERT_EQ(api().VxArSession_loadEntityModel(session_, kEntitySegMask, sizeof model, model), VXAR_SUCCESS);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    std::lock_guard lock(g_mutex);
    // The events released earlier are still in the list, so the check looks for the mask id
    // instead of an empty list.
    for (const auto& e : g_events)
      EXPECT_NE(e.id, kNotifyMaskInfo) << "an event raised after the release waits for the next one";
  }
  // Zero lifts the hold and also lets go the event that is already waiting.
  VxStandin_HoldNotifyEvents(0);
  WaitFor(kNotifyMaskInfo);
}

TEST_F(NotifyTest, EntityTypesAreCheckedAndTheObjectDatabaseIsKept) {
  Start();
  const uint8_t block[64] = {};
  // Only a well-formed object database is taken; a refused one leaves the loaded one as it was.
  const std::vector<uint8_t> database = standin::trevane::WriteObjectDatabase({{1, "drum"}, {2, "bell"}});
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, kEntity3DTracking,
                                              static_cast<int64_t>(database.size()), database.data()),
            VXAR_SUCCESS);
  EXPECT_EQ(VxStandin_GetEntityDataSize(kEntity3DTracking), static_cast<int64_t>(database.size()));
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, kEntity3DTracking, sizeof block, block),
            VXAR_ERROR_INVALID_ARGUMENT)
      << "any non-empty buffer is not a database";
  EXPECT_EQ(VxStandin_GetEntityDataSize(kEntity3DTracking), static_cast<int64_t>(database.size()));
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, 7, sizeof block, block), VXAR_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, kEntitySlamVps, 1, block),
            VXAR_ERROR_INVALID_ARGUMENT)
      << "a one-byte block is no coupling record";
  EXPECT_EQ(api().VxArSession_loadEntityModel(session_, kEntity3DTracking, 10, nullptr),
            VXAR_ERROR_INVALID_ARGUMENT);
}

TEST_F(NotifyTest, DestroyWithEventsInFlightShutsDownCleanly) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(api().VxArSession_setNotifyDataCallback(session_, &OnNotify), VXAR_SUCCESS);
  for (int i = 0; i < 10; ++i) {
    api().SetCurrentSessionHandle(session_);
    api().GetRenderEventFunc()(1);  // not waited for: destroy must still join the threads
  }
  api().VxArSession_destroy(session_);
  // Cleared so that the fixture no longer holds a destroyed handle.
  session_ = nullptr;
  int32_t status = 0;
  VxArFrame* frame = nullptr;
  api().WaitForRenderingThreadFinished();
  api().GetCurrentFrameHandleAndStatus(&frame, &status);
  EXPECT_EQ(frame, nullptr) << "a destroyed session hands out no frame";
}

TEST_F(NotifyTest, ANotifyCallbackMayDestroyItsOwnSession) {
  Load(kStillScenario);
  Start();
  ASSERT_EQ(api().VxArSession_setNotifyDataCallback(session_, &DestroyOnNotify), VXAR_SUCCESS);
  // Set before the Update, since the callback may run during it and would find null.
  g_destroyTarget = session_;
  Update();            // frame 0 raises the online intrinsics event
  // The callback reads g_destroyTarget and not session_, so this write does not race with it.
  session_ = nullptr;  // the callback destroys it
  std::unique_lock lock(g_mutex);
  EXPECT_TRUE(g_arrived.wait_for(lock, std::chrono::seconds(10), [] { return g_destroyed; }))
      << "the callback must be able to destroy the session it is called for";
  lock.unlock();
  EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 0);
  // The frame (when the fetch still got one) is given back after its session: no caller fault.
  api().VxArFrame_destroy(frame_);
  frame_ = nullptr;
}

TEST_F(NotifyTest, LastCameraImageIsAvailableToTheApp) {
  Load(kStillScenario);
  Start();
  // Three halves of a byte per pixel: 307200 bytes of brightness and 153600 of colour, 460800 in
  // all. The copy returns that size on success and -1 otherwise.
  std::vector<uint8_t> image(640 * 480 * 3 / 2);
  EXPECT_EQ(VxStandin_CopyLastCameraImage(0, image.data(), static_cast<int64_t>(image.size())), -1)
      << "no image before the first frame";
  ASSERT_EQ(Update(), VXAR_SUCCESS);
  ASSERT_EQ(VxStandin_CopyLastCameraImage(0, image.data(), static_cast<int64_t>(image.size())),
            static_cast<int64_t>(image.size()));
  EXPECT_EQ(VxStandin_CopyLastCameraImage(1, image.data(), static_cast<int64_t>(image.size())), -1)
      << "the HD image does not fit a normal-size buffer";
}

}  // namespace
}  // namespace standin::trevane::test
