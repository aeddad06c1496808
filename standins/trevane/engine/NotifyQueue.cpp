#include "standins/trevane/engine/NotifyQueue.h"

#include "standins/trevane/engine/EngineState.h"

namespace standin::trevane {

NotifyQueue::NotifyQueue() : shared_(std::make_shared<Shared>()), thread_(&NotifyQueue::Run, shared_) {}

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
    shared_->events.push_back({eventId, std::vector<uint8_t>(bytes, bytes + size)});
  }
  shared_->wake.notify_one();
}

void NotifyQueue::Stop() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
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
    shared->wake.wait(lock, [&] { return shared->stopping || !shared->events.empty(); });
    if (shared->stopping) break;
    Event event = std::move(shared->events.front());
    shared->events.pop_front();
    VxArNotifyDataCallback callback = shared->callback;
    lock.unlock();
    if (callback != nullptr) {
      callback(event.id, static_cast<int32_t>(event.bytes.size()), event.bytes.data());
      EngineState::Get().CountNotifyEvent();
    }
    lock.lock();
  }
}

}  // namespace standin::trevane
