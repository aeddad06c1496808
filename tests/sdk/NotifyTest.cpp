// Engine notify events through ARSession's callbacks: SLAM state, online intrinsics and mask info reach their
// delegates on the engine's thread and the last records are published whole; a session created after Stop
// registers again and receives events.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

#include "sdk/NDKCameraIntrinsics.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using OrvaneARInternal::ARSessionAdapter;
using OrvaneARInternal::NDKSegMaskInfo;

// Events received by the delegates, with a wait for asynchronous delivery.
class Received {
 public:
  // The id and the thread are stored under one lock, so the two lists stay parallel. Waiters are
  // woken after both are in place.
  void Add(int id) {
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
    threads_.push_back(std::this_thread::get_id());
    arrived_.notify_all();
  }
  // Waits (generously) until `count` events of `id` arrived; false when they did not.
  bool WaitFor(int id, int count = 1) {
    std::unique_lock lock(mutex_);
    // The predicate counts all events since construction, so one that arrived before the wait
    // satisfies it at once. WaitFor(4, 2) means two in total, not two more.
    return arrived_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return std::count(ids_.begin(), ids_.end(), id) >= count; });
  }
  std::vector<std::thread::id> threads() const {
    // A copy is returned, so callers can walk it without the lock while the engine's thread goes
    // on adding.
    std::lock_guard lock(mutex_);
    return threads_;
  }

  // Also guards the three public record lists below, which the delegates fill directly. It is
  // mutable so that the const reader can lock it.
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<int> ids_;
  std::vector<std::thread::id> threads_;
  std::vector<int> slamStates;
  std::vector<OrvaneARSDK::ARCameraIntrinsics> intrinsics;
  std::vector<NDKSegMaskInfo> masks;
};

// Registers one delegate for each of three event kinds before any session exists. They are set
// once per test, and a second session in the same test still reaches them.
class NotifyTest : public SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    LoadEngineScenario(
        R"({"engine": {"reasons": [{"t": 0.0, "reason": "SHAKE"}], "onlineIntrinsicsEveryFrames": 1}})");
    ARSession::SetSlamStateCallback([this](int s) {
      {
        // This lock must end before Add, which takes the same non-recursive mutex and would
        // otherwise deadlock. Storing the record first also means it is present once WaitFor
        // returns.
        std::lock_guard lock(received_.mutex_);
        received_.slamStates.push_back(s);
      }
      received_.Add(2);
    });
    // The numbers given to Add (2, 3 and 4) match the event ids that NotifyCallbackFunc dispatches
    // on.
    ARSession::SetOnlineCameraIntrinsicsCallback([this](OrvaneARSDK::ARCameraIntrinsics k) {
      {
        std::lock_guard lock(received_.mutex_);
        received_.intrinsics.push_back(k);
      }
      received_.Add(3);
    });
    ARSession::SetMaskInfoCallback([this](NDKSegMaskInfo m) {
      {
        std::lock_guard lock(received_.mutex_);
        received_.masks.push_back(m);
      }
      received_.Add(4);
    });
  }
  void TearDown() override {
    ARSession::Stop();  // joins the engine's notify thread before the delegates go
    SdkFixture::TearDown();
  }
  // Loading a mask model is what brings the mask info event about, so it is called once a session
  // is running.
  static void LoadMaskModel() {
    const std::vector<uint8_t> model(64, 3);
    ARSession::LoadEntityData(&model, ARSession::AREntityType::ENTITY_SEG_MASK);
  }
  Received received_;
};

TEST_F(NotifyTest, EventsReachTheirDelegatesOnTheEngineThreadAndRecordsArePublished) {
  // With no record published at the start, the positive checks further down can only be met by
  // this session's events.
  EXPECT_FALSE(ARSessionAdapter::HasCameraIntrinsics());
  EXPECT_EQ(ARSessionAdapter::cameraIntrinsics(), nullptr);
  BringTo(ARSessionStatus::RUNNING);
  ARSession::Update();
  LoadMaskModel();
  ASSERT_TRUE(received_.WaitFor(2)) << "the SLAM state event arrives";
  ASSERT_TRUE(received_.WaitFor(3)) << "the online intrinsics event arrives";
  ASSERT_TRUE(received_.WaitFor(4)) << "the mask info event arrives";
  for (const auto& id : received_.threads())
    EXPECT_NE(id, std::this_thread::get_id()) << "delegates run on the engine's thread, not queued";

  // The lock is held to the end because intrinsics may still arrive with each frame. Another
  // push_back could move the list's storage and leave the reference k dangling.
  std::lock_guard lock(received_.mutex_);
  EXPECT_EQ(received_.slamStates.front(), 1) << "SHAKE";
  const auto& k = received_.intrinsics.front();
  EXPECT_EQ(k.ARDistortion.size(), 5u);
  EXPECT_EQ(k.ARImageDimensions[0], 640);
  EXPECT_EQ(k.ARImageDimensions[1], 480);
  EXPECT_GT(k.ARFocalLength.x, 0.f);

  ASSERT_TRUE(ARSessionAdapter::HasCameraIntrinsics());
  const auto record = ARSessionAdapter::cameraIntrinsics();
  ASSERT_NE(record, nullptr) << "once the flag is seen, the record it announces is there";
  EXPECT_EQ(record->width, 640);
  // The record's value is narrowed to float before the comparison, since the delegate received it
  // as a float.
  EXPECT_FLOAT_EQ(static_cast<float>(record->fx), k.ARFocalLength.x);
  ASSERT_TRUE(ARSessionAdapter::HasMaskInfo());
  EXPECT_EQ(ARSessionAdapter::maskInfo()->width, received_.masks.front().width);
}

TEST_F(NotifyTest, SessionCreatedAfterStopRegistersAgainAndReceivesEvents) {
  BringTo(ARSessionStatus::RUNNING);
  LoadMaskModel();
  // Waiting for the first session's event before Stop makes the total of two below depend on the
  // second session.
  ASSERT_TRUE(received_.WaitFor(4, 1));
  ARSession::Stop();

  BringTo(ARSessionStatus::RUNNING);
  EXPECT_TRUE(OrvaneARInternal::ARSessionManager::Instance().NdkSession()->NotifyRegistered());
  LoadMaskModel();
  EXPECT_TRUE(received_.WaitFor(4, 2)) << "the second session's events reach the delegates too";
}

// Calls the dispatcher directly on the test's own thread with id, byte size and data, so no
// session and no waiting is needed.
TEST_F(NotifyTest, DispatchIgnoresNullDataUnknownIdsAndMissingDelegates) {
  ARSessionAdapter::NotifyCallbackFunc(4, 20, nullptr);
  ARSessionAdapter::NotifyCallbackFunc(3, 80, nullptr);
  const int32_t value = 3;
  // The data is readable here, so only the unknown id can be the reason that nothing is stored.
  ARSessionAdapter::NotifyCallbackFunc(9, 4, &value);
  EXPECT_FALSE(ARSessionAdapter::HasMaskInfo());
  EXPECT_FALSE(ARSessionAdapter::HasCameraIntrinsics());

  // Id 2 carries a single 4-byte integer. Finding exactly one element, 3, also proves that the
  // call with id 9 did not reach this delegate.
  ARSessionAdapter::NotifyCallbackFunc(2, 4, &value);
  {
    std::lock_guard lock(received_.mutex_);
    EXPECT_THAT(received_.slamStates, ::testing::ElementsAre(3));
  }

  ARSession::SetOnlineCameraIntrinsicsCallback(nullptr);
  OrvaneARInternal::NDKCameraIntrinsics k{};
  k.width = 1440;
  k.height = 1080;
  k.fx = 1000.5;
  k.distortion[4] = 0.25;
  ARSessionAdapter::NotifyCallbackFunc(3, 80, &k);
  ASSERT_TRUE(ARSessionAdapter::HasCameraIntrinsics()) << "without a delegate the record is still kept";
  EXPECT_EQ(ARSessionAdapter::cameraIntrinsics()->height, 1080);
  // The value 0.25 is exact in binary, so plain equality is enough. Checking the last coefficient
  // shows that the copy reaches beyond the leading fields.
  EXPECT_EQ(ARSessionAdapter::cameraIntrinsics()->distortion[4], 0.25);
}

}  // namespace
}  // namespace sdk_test
