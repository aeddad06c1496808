#include "platform/engine/EngineLog.h"

#include "platform/engine/LogContext.h"

#include <cxxabi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace platform::engine {

struct EngineLog::Entry {
  int id;
  Subscriber fn;
  std::mutex mutex;
  std::condition_variable idle;
  int active = 0;  // calls running now (at most one a thread)
  bool removed = false;
};

namespace {

// Set while this thread is inside a subscriber call: the entry being called, and how deep.
// Process-wide: each thread's place in a delivery, set and put back around each subscriber call.
thread_local const void* tCurrentEntry = nullptr;
thread_local int tDelivering = 0;

std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = (status == 0 && out) ? out : name;
  std::free(out);
  return result;
}

}  // namespace

const char* ToString(LogType type) {
  switch (type) {
    case LogType::Error:
      return "Error";
    case LogType::Assert:
      return "Assert";
    case LogType::Warning:
      return "Warning";
    case LogType::Log:
      return "Log";
    case LogType::Exception:
      return "Exception";
  }
  return "Log";
}

EngineLog& EngineLog::Global() {
  // Process-wide: the log of code that runs without an engine; its subscribers come and go with their owners.
  static EngineLog instance;
  return instance;
}

void EngineLog::Log(std::string_view message) {
  Write(LogType::Log, message);
}
void EngineLog::LogWarning(std::string_view message) {
  Write(LogType::Warning, message);
}
void EngineLog::LogError(std::string_view message) {
  Write(LogType::Error, message);
}
void EngineLog::LogAssert(std::string_view message) {
  Write(LogType::Assert, message);
}
void EngineLog::LogException(std::string_view message) {
  Write(LogType::Exception, message);
}

void EngineLog::LogException(const std::exception& e) {
  Write(LogType::Exception, Demangle(typeid(e).name()) + ": " + e.what());
}

void EngineLog::LogException(std::exception_ptr e) {
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    LogException(ex);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

void EngineLog::Assert(bool condition, std::string_view message) {
  if (!condition) LogAssert(message);
}

void EngineLog::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  if (!enabled()) return;
  if (echoToStderr()) {
    // One fprintf per message so lines from several threads do not interleave.
    std::fprintf(stderr, "[%s] %.*s\n", ToString(type), static_cast<int>(message.size()), message.data());
  }
  if (tDelivering > 0) return;  // logged by a subscriber: do not feed it back to the subscribers

  std::shared_ptr<const EntryList> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = entries_;
  }
  if (snapshot->empty()) return;
  const std::string msg(message);
  // Without a trace of its own a message is traced to the callbacks this thread is running.
  const std::string trace = stackTrace.empty() ? LogContext::CurrentTrace() : std::string(stackTrace);
  ++tDelivering;
  for (const auto& entry : *snapshot) {
    {
      std::lock_guard lock(entry->mutex);
      if (entry->removed) continue;
      ++entry->active;
    }
    const void* previous = tCurrentEntry;
    tCurrentEntry = entry.get();
    try {
      entry->fn(msg, trace, type);
    } catch (...) {
      // A failing subscriber must not break the caller that logged, nor the other subscribers.
    }
    tCurrentEntry = previous;
    {
      std::lock_guard lock(entry->mutex);
      --entry->active;
    }
    entry->idle.notify_all();
  }
  --tDelivering;
}

int EngineLog::Subscribe(Subscriber subscriber) {
  auto entry = std::make_shared<Entry>();
  entry->fn = std::move(subscriber);
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  entry->id = id;
  auto next = std::make_shared<EntryList>(*entries_);
  next->push_back(std::move(entry));
  entries_ = std::move(next);
  return id;
}

void EngineLog::Unsubscribe(int id) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_->begin(), entries_->end(), [id](const auto& e) { return e->id == id; });
    if (it == entries_->end()) return;
    entry = *it;
    auto next = std::make_shared<EntryList>();
    next->reserve(entries_->size() - 1);
    for (const auto& e : *entries_)
      if (e->id != id) next->push_back(e);
    entries_ = std::move(next);
  }
  std::unique_lock lock(entry->mutex);
  entry->removed = true;
  // Wait for calls on other threads; a call on this thread (unsubscribing from inside) is ours.
  const int own = tCurrentEntry == entry.get() ? 1 : 0;
  entry->idle.wait(lock, [&] { return entry->active <= own; });
}

std::size_t EngineLog::subscriberCount() const {
  std::lock_guard lock(mutex_);
  return entries_->size();
}

}  // namespace platform::engine
