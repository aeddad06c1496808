// One of the host app's own threads: runs actions at scenario times (the command driver, the permission
// answers). Actions run one at a time, in time order (ties in scheduling order). drain() lets the owner of a
// simulated clock wait until everything due by the current time has run, so a frame sees a deterministic
// host. stop() joins the thread; actions not yet run are dropped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "standins/host/HostContext.h"

namespace standins::host {

class HostThread {
 public:
  HostThread(std::string name, std::shared_ptr<HostContext> context);
  ~HostThread();
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;

  void start();
  // Not from the thread itself.
  void stop();
  bool running() const;

  // Runs `action` on this thread once scenario time reaches `at`. Any thread.
  void schedule(double at, std::function<void()> action);
  // Wakes the thread (time moved) and waits until no action is due by now and none is running.
  // Returns the number of actions that ran meanwhile, or -1 on time-out.
  int drain(std::chrono::milliseconds timeout);
  std::size_t pending() const;
  std::thread::id id() const;
  // Failures (exceptions) of actions, as texts, in order.
  std::vector<std::string> errors() const;

 private:
  struct Item {
    double at;
    std::uint64_t seq;
    std::function<void()> action;
  };
  struct Later {
    bool operator()(const Item& a, const Item& b) const { return a.at != b.at ? a.at > b.at : a.seq > b.seq; }
  };

  void run();
  bool idleLocked() const;

  std::string name_;
  std::shared_ptr<HostContext> context_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::priority_queue<Item, std::vector<Item>, Later> queue_;
  std::uint64_t nextSeq_ = 0;
  std::uint64_t ran_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
  std::thread::id threadId_;
  std::vector<std::string> errors_;
};

}  // namespace standins::host
