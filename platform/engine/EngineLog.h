// EngineLog: the engine's log (info, warning, error, exception, assert) with a thread-safe subscriber
// event, the place every layer and the system's own log facade write to. Any thread may log;
// subscribers are called on the logging thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

// Values as the engine's log types are numbered.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* ToString(LogType type);

class EngineLog {
 public:
  // message, stack trace, type. The stack trace is the one given to Write or, when none was, the
  // callbacks the logging thread is running (LogContext), innermost first, one a line, such as
  // "Spinner.Update on 'door'\nin frame 12"; empty outside every callback. It names callbacks and
  // components, not C++ call frames (those are not available cheaply).
  using Subscriber = std::function<void(const std::string& message, const std::string& stackTrace, LogType)>;

  EngineLog() = default;
  EngineLog(const EngineLog&) = delete;
  EngineLog& operator=(const EngineLog&) = delete;

  // The process-wide log, for code that runs without an engine at hand (worker threads, stand-ins).
  static EngineLog& Global();

  // Any thread.
  void Log(std::string_view message);
  void LogWarning(std::string_view message);
  void LogError(std::string_view message);
  // Message "<exception type>: <what()>" (demangled type name).
  void LogException(const std::exception& e);
  void LogException(std::string_view message);
  void LogException(std::exception_ptr e);  // a caught exception of any type
  void LogAssert(std::string_view message);
  // Logs message as an assert when condition is false.
  void Assert(bool condition, std::string_view message = "Assertion failed");
  void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

  // Any thread. Returns an id for Unsubscribe. After Unsubscribe returns the subscriber is not called
  // again and no call of it is running on another thread (it may be called from inside its own call).
  // A message logged from inside a subscriber on the same thread is not delivered to subscribers
  // again (no recursion); it is still echoed.
  int Subscribe(Subscriber subscriber);
  void Unsubscribe(int id);
  std::size_t subscriberCount() const;

  // Echo every message to stderr ("[type] message"); off by default (tests), the app's --log turns it on.
  void SetEchoToStderr(bool on) { echo_.store(on, std::memory_order_relaxed); }
  bool echoToStderr() const { return echo_.load(std::memory_order_relaxed); }
  // When disabled nothing is delivered nor echoed.
  void SetEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
  bool enabled() const { return enabled_.load(std::memory_order_relaxed); }

 private:
  struct Entry;
  using EntryList = std::vector<std::shared_ptr<Entry>>;

  mutable std::mutex mutex_;
  std::shared_ptr<const EntryList> entries_ = std::make_shared<EntryList>();
  int nextId_ = 1;
  std::atomic<bool> echo_{false};
  std::atomic<bool> enabled_{true};
};

}  // namespace platform::engine
