// The host app's activity and the service objects it hands out: the player class whose static field
// "currentActivity" publishes the activity; the activity (class "com.orvane.vessaandroid.MainActivity", also
// the class of the static "YuvToJpeg") with "getAppEnvironment", "getSharedDataManager", "getAppConfig",
// "getAccountManager", "getStativaToolsManager", "getMsgHub" and "getBridge"; the app environment (the header
// texts, device model, installation id, "isInServiceArea"), the app config ("getApiKey"), the shared-data
// manager (no methods), the analytics manager ("setProductEvent", recorded) and the bridge
// ("setAndroidCallback", which hands the system's proxy to the command driver).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/HostClass.h"
#include "standins/host/CommandDriver.h"
#include "standins/host/HostAccount.h"
#include "standins/host/HostContext.h"
#include "standins/host/HostScenario.h"
#include "standins/host/MessageHub.h"

namespace standins::host {

struct ProductEvent {
  double time = 0;  // scenario seconds
  std::string type;
};

class HostActivity : public std::enable_shared_from_this<HostActivity> {
 public:
  static constexpr const char* kActivityClass = "com.orvane.vessaandroid.MainActivity";
  static constexpr const char* kEnvironmentClass = "com.orvane.ostaro.app.AppEnvironment";
  static constexpr const char* kConfigClass = "com.orvane.ostaro.app.AppConfig";
  static constexpr const char* kSharedDataClass = "com.orvane.ostaro.app.SharedDataManager";
  static constexpr const char* kAnalyticsClass = "com.orvane.stativa.StativaToolsManager";
  static constexpr const char* kBridgeClass = "com.orvane.ostaro.ui.main.vessa.AndroidVessaBridge";

  HostActivity(std::shared_ptr<HostContext> context, const HostScenario& scenario,
               std::shared_ptr<MessageHub> hub, std::shared_ptr<HostAccount> account,
               std::shared_ptr<CommandDriver> driver);

  // The player class, the activity class and the service classes.
  std::vector<std::shared_ptr<platform::host::HostClass>> hostClasses();
  // Clears the player's "currentActivity" (the activity is gone).
  void release();
  std::shared_ptr<platform::host::HostObject> activity();

  // The app environment's answer for a getter ("getTerminalType", ...).
  std::string environmentText(const std::string& getter);
  void setEnvironmentText(const std::string& getter, std::string value);
  void setInServiceArea(bool inArea);
  void setApiKey(std::string key);
  std::vector<ProductEvent> productEvents() const;

  // The eleven text getters of the app environment.
  static const std::vector<std::string>& EnvironmentGetters();

 private:
  std::shared_ptr<HostContext> context_;
  std::shared_ptr<MessageHub> hub_;
  std::shared_ptr<HostAccount> account_;
  std::shared_ptr<CommandDriver> driver_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> environment_;
  bool generatedRequestIds_;
  std::uint64_t nextRequestId_ = 1;
  bool inServiceArea_;
  std::string apiKey_;
  std::vector<ProductEvent> productEvents_;
  std::vector<std::shared_ptr<platform::host::HostClass>> classes_;
  std::shared_ptr<platform::host::HostObject> activity_;
};

}  // namespace standins::host
