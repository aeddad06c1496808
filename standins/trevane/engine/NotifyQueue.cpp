#include "standins/trevane/engine/NotifyQueue.h"

#include <algorithm>

#include "standins/trevane/engine/EngineState.h"

namespace standin::trevane {

namespace {

// Every live queue, to wake when the hold on delivery changes.
std::mutex g_queuesMutex;
// Process-wide: the queues alive, weakly held, each gone with its session.
std::vector<std::weak_ptr<void>> g_queues;

}  // namespace

NotifyQueue::NotifyQueue() : shared_(std::make_shared<Shared>()), thread_(&NotifyQueue::Run, shared_) {
  std::lock_guard lock(g_queuesMutex);
  std::erase_if(g_queues, [](const std::weak_ptr<void>& q) { return q.expired(); });
  g_queues.push_back(shared_);
}

void NotifyQueue::WakeAll() {
  std::vector<std::shared_ptr<Shared>> live;
  {
    std::lock_guard lock(g_queuesMutex);
    for (const auto& q : g_queues)
      if (auto shared = q.lock()) live.push_back(std::static_pointer_cast<Shared>(shared));
  }
  for (const auto& shared : live) {
    // Under the queue's lock, so a thread about to wait sees the change or gets the wake.
    { std::lock_guard lock(shared->mutex); }
    shared->wake.notify_all();
  }
}

NotifyQueue::~NotifyQueue() {
  Stop();
}

void NotifyQueue::SetCallback(VxArNotifyDataCallback callback) {
  std::lock_guard lock(shared_->mutex);
  shared_->callback = callback;
}

void NotifyQueue::Post(int32_t eventId, const void* data, size_t size) {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    shared_->events.push_back(
        {eventId, std::vector<uint8_t>(bytes, bytes + size), EngineState::Get().NextNotifySequence()});
    // Counted until delivered: a simulated run waits for the events a frame raised.
    EngineState::Get().AddPendingNotify(1);
  }
  shared_->wake.notify_one();
}

void NotifyQueue::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    EngineState::Get().AddPendingNotify(-static_cast<int64_t>(shared_->events.size()));
    shared_->events.clear();
  }
  shared_->wake.notify_one();
  if (!thread_.joinable()) return;
  if (std::this_thread::get_id() == thread_.get_id())
    thread_.detach();
  else
    thread_.join();
}

void NotifyQueue::Run(std::shared_ptr<Shared> shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] {
      return shared->stopping || (!shared->events.empty() &&
                                  EngineState::Get().MayDeliverNotify(shared->events.front().sequence));
    });
    if (shared->stopping) break;
    Event event = std::move(shared->events.front());
    shared->events.pop_front();
    VxArNotifyDataCallback callback = shared->callback;
    lock.unlock();
    if (callback != nullptr) {
      callback(event.id, static_cast<int32_t>(event.bytes.size()), event.bytes.data());
      EngineState::Get().CountNotifyEvent();
    }
    EngineState::Get().AddPendingNotify(-1);
    lock.lock();
  }
}

}  // namespace standin::trevane
