// A host app on a hand-driven scenario clock, reached the way the system reaches it: by class names.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/HostProxy.h"
#include "platform/host/HostRegistry.h"
#include "standins/host/HostApp.h"

namespace standins::host::testing {

using platform::host::HostArgs;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;

// What the system's callback proxy received, with the calling thread.
struct ReceivedCall {
  std::string method;
  HostArgs args;
  std::thread::id thread;
};

// A callback proxy as the system builds it: every method of the callback interface, recording each call.
class RecordingCallback : public platform::host::HostProxy {
 public:
  explicit RecordingCallback(std::string interfaceName) : HostProxy(std::move(interfaceName)) {}
  static std::shared_ptr<RecordingCallback> ForBridge() {
    auto p = std::make_shared<RecordingCallback>(CommandDriver::kInterfaceName);
    for (const auto& sig : CommandDriver::CallbackMethods())
      p->accept(sig.name(), sig.params());
    return p;
  }
  void accept(const std::string& method, std::vector<HostType> params) {
    define(method, std::move(params), [this, method](const HostArgs& a) {
      std::lock_guard lock(mutex_);
      calls_.push_back(ReceivedCall{method, a, std::this_thread::get_id()});
      return HostValue();
    });
  }
  std::vector<ReceivedCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ReceivedCall> calls_;
};

class HostAppTest : public ::testing::Test {
 protected:
  // Starts a host app on the scenario (JSON text) with the clock at 0.
  void StartHost(const std::string& scenarioJson = "{}") {
    app_ =
        std::make_unique<HostApp>(HostScenario::FromText(scenarioJson),
                                  HostAppOptions{[this] { return clock_; }, std::chrono::milliseconds(5000)});
    app_->Start();
  }
  void TearDown() override {
    if (app_) app_->Stop();
    app_.reset();
  }
  // Moves scenario time to t and lets the host threads catch up.
  void AdvanceTo(double t) {
    clock_ = t;
    ASSERT_TRUE(app_->Sync()) << "the host threads must settle";
  }
  HostValue Activity() const {
    return HostRegistry::Instance().findClass(HostRegistry::kPlayerClassName)->getStatic("currentActivity");
  }
  HostValue Static(const char* cls, const char* field) const {
    return HostRegistry::Instance().findClass(cls)->getStatic(field);
  }

  double clock_ = 0;
  std::unique_ptr<HostApp> app_;
};

}  // namespace standins::host::testing
