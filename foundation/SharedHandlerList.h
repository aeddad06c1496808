// A list of handlers that any thread may subscribe to, unsubscribe from and raise. Each change replaces the
// whole list with compare-and-swap, so a raise always walks one consistent list, and a handler that
// unsubscribes while it runs does not disturb the raise in progress.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <typename... Args>
class SharedHandlerList {
 public:
  using Handler = std::function<void(Args...)>;

  // Adds a handler; the id removes it again.
  int Subscribe(Handler handler) {
    const int id = nextId_.fetch_add(1);
    auto current = handlers_.load();
    while (true) {
      auto next = std::make_shared<List>(*current);
      next->push_back({id, handler});
      if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return id;
    }
  }

  void Unsubscribe(int id) {
    auto current = handlers_.load();
    while (true) {
      auto next = std::make_shared<List>(*current);
      std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
      if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }

  // Calls every handler subscribed when the raise starts, in subscription order, on the calling thread.
  void Raise(Args... args) const {
    const auto list = handlers_.load();
    for (const auto& entry : *list)
      entry.handler(args...);
  }

  bool empty() const { return handlers_.load()->empty(); }
  void Clear() { handlers_.store(std::make_shared<const List>()); }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  using List = std::vector<Entry>;
  std::atomic<std::shared_ptr<const List>> handlers_{std::make_shared<const List>()};
  std::atomic<int> nextId_{1};
};
