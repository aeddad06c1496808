// The worker pool's count of running jobs, which a simulator waits on between frames: a job counts from
// its start until it has ended, also when it throws, and queued jobs are counted apart.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/WorkerPool.h"

namespace platform::engine {
namespace {

// Held until the test lets it go; tells when a job has reached it.
class Latch {
 public:
  void Arrive() {
    std::lock_guard lock(mutex_);
    arrived_ = true;
    cv_.notify_all();
  }
  void WaitArrived() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return arrived_; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  void WaitOpen() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool arrived_ = false;
  bool open_ = false;
};

TEST(WorkerRunning, AJobCountsFromItsStartUntilItHasEndedAlsoWhenItThrows) {
  EngineLog log;
  WorkerPool pool(1, &log);
  EXPECT_EQ(pool.running(), 0u);
  Latch first;
  JobHandle a = pool.Schedule([&] {
    first.Arrive();
    first.WaitOpen();
    throw std::runtime_error("job failed on purpose");
  });
  JobHandle b = pool.Schedule([] {});
  first.WaitArrived();
  EXPECT_EQ(pool.running(), 1u) << "the started job is running";
  EXPECT_EQ(pool.queued(), 1u) << "the one behind it is queued, not running";
  first.Open();
  a.Complete();
  b.Complete();
  EXPECT_EQ(a.outcome(), JobHandle::Outcome::Failed);
  pool.Shutdown();
  EXPECT_EQ(pool.running(), 0u) << "a job that threw and one that returned no longer run";
  EXPECT_EQ(pool.queued(), 0u);
}

}  // namespace
}  // namespace platform::engine
