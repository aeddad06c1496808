// The host's command driver: plays host commands (the methods of the system's callback interface, with their
// declared host argument types) into the system's proxy from the driver thread at scenario times, as the real
// host does from its own threads. Commands due before the system has registered its proxy
// ("setAndroidCallback") are held and delivered, in order, as soon as it has.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/HostProxy.h"
#include "platform/host/HostSignature.h"
#include "standins/host/HostScenario.h"
#include "standins/host/HostThread.h"

namespace standins::host {

struct DeliveredCommand {
  double scheduledAt = 0;  // scenario seconds
  double deliveredAt = 0;
  std::string method;
  platform::host::HostArgs args;
  std::string error;  // the proxy's failure, "" when the call went through
};

class CommandDriver : public std::enable_shared_from_this<CommandDriver> {
 public:
  static constexpr const char* kInterfaceName =
      "com.orvane.ostaro.ui.main.vessa.AndroidVessaBridge$AndroidCallback";

  CommandDriver(std::shared_ptr<HostContext> context, std::shared_ptr<HostThread> thread);

  // The system's callback proxy (from the bridge's "setAndroidCallback"); any thread.
  void setCallback(std::shared_ptr<platform::host::HostProxy> proxy);
  std::shared_ptr<platform::host::HostProxy> callback() const;

  // Plays `method` with `args` at scenario time `at` (now or earlier: at once).
  void schedule(double at, std::string method, platform::host::HostArgs args);
  // A scenario command, its JSON arguments converted to the method's declared types.
  void schedule(const HostCommand& command);

  std::vector<DeliveredCommand> delivered() const;
  std::size_t heldCount() const;

  // The callback interface's methods with their host argument types.
  static const std::vector<platform::host::HostSignature>& CallbackMethods();
  // Converts JSON arguments to the declared types of `method` (inferred for an unknown method); throws
  // std::runtime_error when a value does not fit its declared type, naming the argument by its key path
  // below `where` ("host.commands[2].args[0]: ...") when given.
  static platform::host::HostArgs ConvertArgs(const std::string& method, const Json& args,
                                              const std::string& where = "");

 private:
  struct Pending {
    double scheduledAt;
    std::string method;
    platform::host::HostArgs args;
  };
  void deliver(Pending command);

  std::shared_ptr<HostContext> context_;
  std::shared_ptr<HostThread> thread_;
  mutable std::mutex mutex_;
  std::shared_ptr<platform::host::HostProxy> proxy_;
  std::vector<Pending> held_;
  std::vector<DeliveredCommand> delivered_;
};

}  // namespace standins::host
