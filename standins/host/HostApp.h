// The host app the system runs against on Linux: registers the host's classes in the host registry, publishes
// the activity, runs the host's own threads (the command driver, the permission answers) and records what the
// system told it. Only one HostApp runs at a time (the registry is process-wide).
//
// Threads: Start, Stop and Sync on the thread that owns the time source (the main thread); the host threads
// call the system's proxies; the recorded data can be read from any thread.
//
// Scenario time: with a time source (e.g. the engine's simulated clock), call Sync() once per frame: it reads
// the source, publishes the time and waits until the host threads have run everything due by then, so every
// run of a scenario sees the same host. Without a time source the host runs on real time since Start().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/HostObject.h"
#include "standins/host/CommandDriver.h"
#include "standins/host/HostAccount.h"
#include "standins/host/HostActivity.h"
#include "standins/host/HostContext.h"
#include "standins/host/HostScenario.h"
#include "standins/host/HostThread.h"
#include "standins/host/IntranetLogin.h"
#include "standins/host/LocationService.h"
#include "standins/host/MessageHub.h"
#include "standins/host/PermissionService.h"

namespace standins::host {

struct HostAppOptions {
  // Scenario seconds; empty: real time since Start().
  std::function<double()> timeSource;
  // Longest wait of Sync() for the host threads.
  std::chrono::milliseconds syncTimeout{5000};
};

class HostApp {
 public:
  explicit HostApp(HostScenario scenario = {}, HostAppOptions options = {});
  ~HostApp();  // Stop()
  HostApp(const HostApp&) = delete;
  HostApp& operator=(const HostApp&) = delete;

  // Registers the classes, publishes the activity, starts the host threads and schedules the scenario's
  // commands. Throws std::logic_error when another HostApp is running, std::runtime_error for a command whose
  // arguments do not fit its declared types.
  void Start();
  // Stops the host threads (joined; commands and answers not yet delivered are dropped), unregisters the
  // classes and clears the static fields that held host objects. Idempotent.
  void Stop();
  bool running() const { return running_; }
  // See the header comment. False when the host threads did not settle within the sync time-out.
  bool Sync();
  double Now() const { return context_->now(); }

  // --- What the system told the host ---
  std::vector<HostMessage> Messages() const { return hub_->messages(); }
  std::vector<HostMessage> MessagesOf(const std::string& method) const { return hub_->messagesOf(method); }
  std::vector<DeliveredCommand> DeliveredCommands() const { return driver_->delivered(); }
  std::vector<PermissionRequestRecord> PermissionRequests() const { return permissions_->requests(); }
  std::vector<LocationCall> LocationCalls() const { return location_->calls(); }
  std::vector<ProductEvent> ProductEvents() const { return activity_->productEvents(); }
  std::vector<IntranetLogin::Attempt> IntranetLogins() const { return intranet_->attempts(); }
  // Failures inside the host threads (should stay empty).
  std::vector<std::string> HostThreadErrors() const;
  // The scenario's expected host messages that do not hold for the messages so far.
  std::vector<std::string> CheckExpectations() const;

  // --- Scripting while running (tests, the app) ---
  void ScheduleCommand(double at, std::string method, platform::host::HostArgs args);
  void SetFailing(const std::string& method, bool failing) { context_->setFailing(method, failing); }
  // Called on the answer thread for each answered permission (e.g. to mirror it into the engine's
  // permissions).
  void SetPermissionListener(PermissionService::Listener listener) {
    permissions_->setListener(std::move(listener));
  }
  // Called on the sending thread for each host message.
  void AddMessageListener(MessageHub::Listener listener) { hub_->addListener(std::move(listener)); }

  // --- Parts, for tests ---
  MessageHub& hub() { return *hub_; }
  HostAccount& account() { return *account_; }
  PermissionService& permissions() { return *permissions_; }
  LocationService& location() { return *location_; }
  CommandDriver& driver() { return *driver_; }
  HostActivity& activityService() { return *activity_; }
  IntranetLogin& intranetLogin() { return *intranet_; }
  std::shared_ptr<platform::host::HostObject> Activity() { return activity_->activity(); }
  const HostScenario& scenario() const { return scenario_; }
  std::thread::id DriverThread() const { return driverThread_->id(); }
  std::thread::id AnswerThread() const { return answerThread_->id(); }

 private:
  HostScenario scenario_;
  HostAppOptions options_;
  std::shared_ptr<HostContext> context_;
  std::shared_ptr<HostThread> driverThread_;
  std::shared_ptr<HostThread> answerThread_;
  std::shared_ptr<MessageHub> hub_;
  std::shared_ptr<HostAccount> account_;
  std::shared_ptr<CommandDriver> driver_;
  std::shared_ptr<PermissionService> permissions_;
  std::shared_ptr<LocationService> location_;
  std::shared_ptr<IntranetLogin> intranet_;
  std::shared_ptr<HostActivity> activity_;
  std::vector<std::string> registered_;
  bool running_ = false;
};

}  // namespace standins::host
