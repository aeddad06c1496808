// AppLifecycle: the application's pause / focus / quit notifications and the quit request. The host
// (or its stand-in, or a test) reports lifecycle changes from any thread; the frame runner drains the
// queued events on the main thread and calls OnApplicationPause/Focus/Quit on components; the app's
// main loop reads quitRequested() after each frame and stops.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace platform::engine {

enum class LifecycleEventType { Pause, Focus, Quit };

struct LifecycleEvent {
  LifecycleEventType type;
  bool value = false;  // Pause: paused; Focus: has focus; Quit: unused
  bool operator==(const LifecycleEvent&) const = default;
};

class AppLifecycle {
 public:
  // --- Host side / tests, any thread ------------------------------------------------------------------
  // Each call queues one event (in call order) and updates the state read by isPaused()/hasFocus() at once.
  void SimulatePause(bool paused);
  void SimulateFocus(bool focused);
  // The app is being quit by the host: sets quitRequested() and queues one Quit event (only the first
  // of SimulateQuit/RequestQuit queues one).
  void SimulateQuit();

  // --- App code (Application.Quit-like), any thread ------------------------------------------------
  // Sets quitRequested() and queues the Quit event, so the next frame calls OnApplicationQuit and
  // the main loop stops after that frame.
  void RequestQuit(int exitCode = 0);
  bool quitRequested() const { return quitRequested_.load(); }
  int exitCode() const { return exitCode_.load(); }

  bool isPaused() const { return paused_.load(); }
  bool hasFocus() const { return focused_.load(); }
  bool isQuitting() const { return quitQueued_.load(); }

  // --- Frame runner, main thread ------------------------------------------------------------------
  // Takes every queued event, oldest first.
  std::vector<LifecycleEvent> TakeEvents();
  bool hasEvents() const;

 private:
  void QueueQuitOnce();

  mutable std::mutex mutex_;
  std::vector<LifecycleEvent> events_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> focused_{true};
  std::atomic<bool> quitQueued_{false};
  std::atomic<bool> quitRequested_{false};
  std::atomic<int> exitCode_{0};
};

}  // namespace platform::engine
