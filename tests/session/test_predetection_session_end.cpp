// A localisation's pre-detection check whose session ends while its job waits in the worker queue or runs:
// the session gives the job's engine image back (waiting for a read under way) before it lets the native
// session go, so no handle outlives it, and a check whose frame went with its session never reaches its
// handler.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "VpsAppFixture.h"
#include "platform/engine/WorkerPool.h"

namespace session_test {
namespace {

class PredetectionSessionEndTest : public VpsAppFixture {
 protected:
  void SetUp() override {
    VpsAppFixture::SetUp();
    InstallPredetectionModel();
    StartToReady(GoodLocation(), FacadeWalk());
  }

  // Starts a check on the current frame (its job reads the HD picture on its worker); counts handler calls.
  void StartCheck() {
    ASSERT_TRUE(LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(
        0, [this](int, const std::string&) { ++handlerCalls_; }))
        << "a tracking frame starts a check";
  }

  // Waits (bounded) until the pool has neither queued nor running jobs.
  static bool WaitIdle(platform::engine::WorkerPool& pool) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pool.queued() + pool.running() > 0) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  void ExpectSessionLeftNoHandle() {
    EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 0)
        << "the check's engine image went back with the session";
    EXPECT_EQ(VxStandin_CountLiveHandles("Session"), 0) << "nothing keeps the ended session alive";
  }

  int handlerCalls_ = 0;
};

TEST_F(PredetectionSessionEndTest, AQueuedCheckGivesItsImageBackAndIsNeverDelivered) {
  // Every worker busy: the check's job stays queued until the session has ended.
  auto& pool = engine_->workers();
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (std::size_t i = 0; i < pool.threadCount(); ++i)
    pool.Schedule([released] { released.wait(); });
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pool.running() < pool.threadCount() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(pool.running(), pool.threadCount());

  StartCheck();
  ASSERT_GE(pool.queued(), 1u) << "the check's job waits behind the busy workers";
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), 1) << "the queued job holds its frame's engine image";
  ARSession::Stop();
  ExpectSessionLeftNoHandle();

  release.set_value();
  ASSERT_TRUE(WaitIdle(pool));
  for (int i = 0; i < 3; ++i)
    engine_->RunFrame();
  EXPECT_EQ(handlerCalls_, 0) << "the cancelled check's result is never delivered";
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing())
      << "the cancelled check ends its processing";
  EXPECT_TRUE(LoggedStartingWith("LODVPSPredetection cancelled", LogType::Log));
  EXPECT_FALSE(LoggedStartingWith("LODVPSPredetection callback!!", LogType::Log));
}

TEST_F(PredetectionSessionEndTest, ARunningCheckIsWaitedForBeforeTheSessionGoes) {
  auto& pool = engine_->workers();
  StartCheck();
  // The job reads the 1440x1080 picture first (the engine draws it then): end the session once it runs.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pool.running() == 0 && !LODVPSPredetecionProvider::MyJobCompleted() &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::yield();
  ARSession::Stop();
  ExpectSessionLeftNoHandle();

  ASSERT_TRUE(WaitIdle(pool));
  for (int i = 0; i < 3; ++i)
    engine_->RunFrame();
  // A read that was under way ends before the session goes and its check is answered; one the session's
  // end came before is cancelled. Either way the check is over and answered at most once.
  EXPECT_LE(handlerCalls_, 1);
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing());
  EXPECT_EQ(handlerCalls_ == 1, LoggedStartingWith("LODVPSPredetection callback!!", LogType::Log));
  EXPECT_EQ(handlerCalls_ == 0, LoggedStartingWith("LODVPSPredetection cancelled", LogType::Log));
}

}  // namespace
}  // namespace session_test
