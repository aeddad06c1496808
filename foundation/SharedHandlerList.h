// A list of handlers that any thread may subscribe to, unsubscribe from and raise. Each change replaces the
// whole list under a lock (copy on write), so a raise walks one consistent snapshot taken at its start, runs
// the handlers without holding the lock, and a handler that subscribes or unsubscribes while it runs does not
// disturb the raise in progress.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <typename... Args>
class SharedHandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler; the id removes it again.
  int Subscribe(Handler handler) {
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    auto next = std::make_shared<List>(*handlers_);
    next->push_back({id, std::move(handler)});
    handlers_ = std::move(next);
    return id;
  }

  void Unsubscribe(int id) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*handlers_);
    std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
    handlers_ = std::move(next);
  }

  // Calls every handler subscribed when the raise starts, in subscription order, on the calling thread.
  void Raise(Args... args) const {
    const auto list = Snapshot();
    for (const auto& entry : *list)
      entry.handler(args...);
  }

  bool empty() const { return Snapshot()->empty(); }

  void Clear() {
    std::lock_guard lock(mutex_);
    handlers_ = std::make_shared<const List>();
  }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  using List = std::vector<Entry>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return handlers_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> handlers_ = std::make_shared<const List>();
  int nextId_ = 1;
};
