/*
 * Wires the parts of the host together and runs them from Start to Stop. All parts share one
 * context, which carries the time and the scripted failures. Starting checks the commands,
 * registers the classes, sets the clock, and only then starts the threads and queues the commands.
 * Stopping ends the threads before it takes the classes away. In between, Sync publishes the time
 * and waits for both threads to run out of due work.
 */
#include "standins/host/HostApp.h"

#include <atomic>
#include <stdexcept>

#include "platform/host/HostRegistry.h"
#include "standins/host/HostExpectations.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostRegistry;

namespace {
// Process-wide: one host app runs at a time in the process: Start sets it and Stop clears it.
std::atomic<bool> g_appRunning{false};
}  // namespace

HostApp::HostApp(HostScenario scenario, HostAppOptions options)
    : scenario_(std::move(scenario)), options_(std::move(options)) {
  context_ = std::make_shared<HostContext>(options_.timeSource);
  context_->startUtcMillis = scenario_.site.startUtcMillis;
  for (const auto& m : scenario_.failingMethods)
    context_->setFailing(m, true);
  driverThread_ = std::make_shared<HostThread>("driver", context_);
  answerThread_ = std::make_shared<HostThread>("answer", context_);
  hub_ = std::make_shared<MessageHub>(context_);
  account_ = std::make_shared<HostAccount>(context_, scenario_.account);
  driver_ = std::make_shared<CommandDriver>(context_, driverThread_);
  permissions_ = std::make_shared<PermissionService>(context_, answerThread_, scenario_.permissions);
  location_ = std::make_shared<LocationService>(context_, scenario_);
  intranet_ = std::make_shared<IntranetLogin>(context_, scenario_.intranetUsers);
  activity_ = std::make_shared<HostActivity>(context_, scenario_, hub_, account_, driver_);

  // The host's reactions to messages, on the sending thread.
  std::weak_ptr<HostAccount> account = account_;
  // Weak pointers keep the hub's listener from holding the account, driver and context alive.
  std::weak_ptr<CommandDriver> driver = driver_;
  std::weak_ptr<HostContext> context = context_;
  const auto navDelay = scenario_.autoNavigateDelay;
  hub_->addListener([account, driver, context, navDelay](const HostMessage& m) {
    if (m.method == "accountLogIn") {
      if (auto a = account.lock()) a->onLoginRequested();
    } else if (m.method == "tuneUpNavigate" && navDelay && m.args.size() == 4) {
      // The host agrees to the navigation: startNavigation(x, y, z, title).
      if (auto d = driver.lock())
        d->schedule(m.time + *navDelay, "startNavigation", {m.args[1], m.args[2], m.args[3], m.args[0]});
    }
  });
}

HostApp::~HostApp() {
  Stop();
}

void HostApp::Start() {
  if (running_) return;
  bool expected = false;
  // Test and set are one step, so two apps cannot both pass. The throw stays outside the try
  // block, whose handler would clear the flag the other app holds.
  if (!g_appRunning.compare_exchange_strong(expected, true)) {
    throw std::logic_error("another host app is already running");
  }
  try {
    // Convert every command first: a malformed scenario fails before anything runs.
    std::vector<std::pair<const HostCommand*, HostArgs>> commands;
    // The pointers lead into scenario_.commands, which must not change until the commands are
    // scheduled below.
    for (const auto& c : scenario_.commands)
      commands.emplace_back(&c, CommandDriver::ConvertArgs(c.method, c.args));

    std::vector<std::shared_ptr<platform::host::HostClass>> classes = activity_->hostClasses();
    classes.push_back(permissions_->hostClass());
    for (auto& c : location_->hostClasses())
      classes.push_back(c);
    for (auto& c : intranet_->hostClasses())
      classes.push_back(c);
    auto& registry = HostRegistry::Instance();
    registered_.clear();
    for (auto& c : classes) {
      registered_.push_back(c->name());
      registry.registerClass(c);
    }

    // The clock is set before the threads start, so their first actions see the right time. On
    // real time, zero moves from construction to this point, and command times count from here.
    if (!context_->simulated()) context_->restartRealTime();
    context_->refreshTime();
    driverThread_->start();
    answerThread_->start();
    for (const auto& [c, args] : commands)
      driver_->schedule(c->t, c->method, args);
    running_ = true;
  } catch (...) {
    g_appRunning = false;
    throw;
  }
}

void HostApp::Stop() {
  if (!running_) return;
  // The threads go first, so no command or answer runs while its classes and objects are being
  // removed.
  driverThread_->stop();
  answerThread_->stop();
  auto& registry = HostRegistry::Instance();
  for (const auto& name : registered_)
    registry.unregisterClass(name);
  registered_.clear();
  activity_->release();
  location_->release();
  intranet_->release();
  driver_->setCallback(nullptr);
  running_ = false;
  // Cleared last: an app that started sooner would register classes under the same names, and the
  // loop above would remove them.
  g_appRunning = false;
}

bool HostApp::Sync() {
  context_->refreshTime();
  if (!running_) return true;
  const auto deadline = std::chrono::steady_clock::now() + options_.syncTimeout;
  // An action of one host thread can schedule work for the other (a command whose handling asks for a
  // permission, say): repeat until a pass over both runs nothing.
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Say a command asks for a permission that is answered at once: pass one counts 0 and 1, pass
    // two 1 and 0, pass three 0 and 0, which ends the wait. A negative count from either thread
    // gives up.
    const int a = answerThread_->drain(left);
    const int d = driverThread_->drain(left);
    if (a < 0 || d < 0) return false;
    if (a == 0 && d == 0) return true;
  }
}

void HostApp::ScheduleCommand(double at, std::string method, HostArgs args) {
  driver_->schedule(at, std::move(method), std::move(args));
}

std::vector<std::string> HostApp::HostThreadErrors() const {
  auto errors = driverThread_->errors();
  for (auto& e : answerThread_->errors())
    errors.push_back(std::move(e));
  return errors;
}

std::vector<std::string> HostApp::CheckExpectations() const {
  return HostExpectations::Check(scenario_.expectedMessages, hub_->messages());
}

}  // namespace standins::host
