// Test stand-in for the main-thread queue: HTTP completions are posted here and run only when the test
// drains it, on the test's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/io/HttpPoster.h"

namespace platform::io::test {

class CompletionQueue {
 public:
  HttpPoster poster() {
    return [this](std::function<void()> job) {
      {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
      }
      posted_.notify_all();
    };
  }

  // Runs every posted job; answers how many ran.
  int Drain() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs)
      job();
    return static_cast<int>(jobs.size());
  }

  // Drains until `done()` holds or `limit` passes (real time: the transfers run over real sockets).
  bool DrainUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Drain();
      if (done()) return true;
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, until, [&] { return !jobs_.empty(); })) return done();
    }
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return jobs_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace platform::io::test
