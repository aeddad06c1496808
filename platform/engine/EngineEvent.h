// EngineEvent: the listener list behind an object's events (a button's click, a player's loop
// point, ...). Listeners run in the order they were added. Main thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::engine {

namespace detail {
// Logs an exception thrown by a listener through the engine log (the current engine's, or the
// global one when no engine exists) so that one failing listener does not stop the others.
void LogListenerException(std::exception_ptr error);
}  // namespace detail

template <class... Args>
class EngineEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Copies start empty: listeners added at run time capture their owner, so a cloned object must
  // not call its original's listeners.
  EngineEvent() = default;
  EngineEvent(const EngineEvent&) {}
  EngineEvent& operator=(const EngineEvent&) { return *this; }

  // Returns an id for RemoveListener. An empty function is not added (id 0).
  int AddListener(Listener listener) {
    if (!listener) return 0;
    listeners_.push_back({++lastId_, std::make_shared<Listener>(std::move(listener))});
    return lastId_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  // Calls every listener present when Invoke starts; listeners may add or remove listeners
  // (those changes take effect from the next Invoke). An exception from one listener is logged
  // and the rest still run.
  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
      try {
        (*entry.listener)(args...);
      } catch (...) {
        detail::LogListenerException(std::current_exception());
      }
    }
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> listener;  // shared so a snapshot is cheap and stays valid
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace platform::engine
