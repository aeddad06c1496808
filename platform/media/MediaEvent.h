// MediaEvent: the listener list behind a media player's events (prepared, started, loop point,
// error). Listeners run in the order added; one that throws is logged and the others still run.
// Copies start empty: a cloned player does not call its original's listeners. Main thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::media {

namespace detail {
// Logs through the current engine's log (or the global one without an engine).
void LogListenerException(std::exception_ptr error);
}  // namespace detail

template <class... Args>
class MediaEvent {
 public:
  using Listener = std::function<void(Args...)>;

  MediaEvent() = default;
  MediaEvent(const MediaEvent&) {}
  MediaEvent& operator=(const MediaEvent&) { return *this; }

  // Returns an id for RemoveListener; an empty function is not added (id 0).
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

  // Calls the listeners present when Invoke starts.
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
    std::shared_ptr<Listener> listener;
  };
  std::vector<Entry> listeners_;
  int lastId_ = 0;
};

}  // namespace platform::media
