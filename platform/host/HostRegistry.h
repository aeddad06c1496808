// The host's classes by full name ("com.orvane.vessaandroid.MainActivity", ...): the only way system code
// reaches the host app. The registry always holds the host's built-in classes "java.lang.Object",
// "java.lang.String" and "java.lang.reflect.Array" (newInstance(Class, int), get, set, getLength); the host
// app (on Linux: the stand-in) registers its own. Thread-safe.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/HostCallRecorder.h"
#include "platform/host/HostClass.h"

namespace platform::host {

class HostRegistry {
 public:
  // The platform's Android player class; its static field "currentActivity" holds the host activity.
  static constexpr const char* kPlayerClassName = "com.orvane.vessa.player.VessaPlayer";
  static constexpr const char* kPlayerActivityField = "currentActivity";

  static HostRegistry& Instance();

  // Adds a class, replacing one of the same name.
  void registerClass(std::shared_ptr<HostClass> cls);
  void unregisterClass(std::string_view name);
  // HostClassNotFoundError naming the class when it is not registered.
  std::shared_ptr<HostClass> findClass(std::string_view name) const;
  std::shared_ptr<HostClass> tryFindClass(std::string_view name) const;
  bool hasClass(std::string_view name) const { return tryFindClass(name) != nullptr; }
  std::vector<std::string> classNames() const;
  // Removes every class but the built-ins.
  void clear();

  // The recorder that sees every call made through the host layer; nullptr to stop recording.
  void setRecorder(std::shared_ptr<HostCallRecorder> recorder);
  std::shared_ptr<HostCallRecorder> recorder() const;
  void record(HostCallKind kind, std::string_view target, std::string_view method,
              const HostArgs& args) const;

 private:
  HostRegistry();
  void registerBuiltIns();

  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<HostClass>, std::less<>> classes_;
  std::atomic<bool> recording_{false};
  mutable std::mutex recorderMutex_;
  std::shared_ptr<HostCallRecorder> recorder_;
};

}  // namespace platform::host
