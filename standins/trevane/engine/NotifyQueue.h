// The stand-in's engine notify thread: delivers notify events (event id, record bytes) to the
// registered notify function in the order they were queued, never on the caller's thread. Events queued
// and not yet delivered count in VxStandin_GetPendingNotifyEventCount until their callback has returned.
// While the control API holds delivery, an event waits on its queue until it is released.
// Stop() drops events not delivered yet and joins the thread (from inside a callback it lets the
// thread end by itself once the callback returns; the queue's state outlives the object for that).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"

namespace standin::trevane {

class NotifyQueue {
 public:
  NotifyQueue();
  ~NotifyQueue();
  NotifyQueue(const NotifyQueue&) = delete;
  NotifyQueue& operator=(const NotifyQueue&) = delete;

  // Any thread. The callback in effect when an event is delivered receives it; none drops it.
  void SetCallback(VxArNotifyDataCallback callback);
  void Post(int32_t eventId, const void* data, size_t size);
  void Stop();
  // Wakes every queue's thread to look again at the hold on delivery (EngineState::HoldNotify).
  static void WakeAll();

 private:
  struct Event {
    int32_t id;
    std::vector<uint8_t> bytes;
    uint64_t sequence;  // its place among the events of every queue
  };
  // Shared with the thread, so that a callback may stop (and destroy) the queue it runs on.
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Event> events;
    VxArNotifyDataCallback callback = nullptr;
    bool stopping = false;
  };
  static void Run(std::shared_ptr<Shared> shared);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace standin::trevane
