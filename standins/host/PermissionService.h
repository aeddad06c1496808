// The host's permission class "com.orvane.zoar.VessaAndroidPermissions": "IsPermissionGranted"(activity,
// name) and "RequestPermissionAsync"(activity, names, result proxy). A request is answered later, on the
// host's answer thread, by calling the proxy's "OnRequestPermissionsResult" with the answer text
// ["name:1","name:0"] (flags 1 granted, 0 denied, in request order); the user's answers are scripted.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/HostClass.h"
#include "standins/host/HostScenario.h"
#include "standins/host/HostThread.h"

namespace standins::host {

struct PermissionRequestRecord {
  double requestedAt = 0;  // scenario seconds
  std::vector<std::string> names;
  std::optional<double> answeredAt;
  std::string answerText;
  std::string error;  // the proxy's failure on the answer, "" when it took it
  std::thread::id answerThread;
};

class PermissionService : public std::enable_shared_from_this<PermissionService> {
 public:
  static constexpr const char* kClassName = "com.orvane.zoar.VessaAndroidPermissions";
  static constexpr const char* kResultInterface =
      "com.orvane.zoar.VessaAndroidPermissions$IPermissionRequestResult";
  using Listener = std::function<void(const std::string& name, bool granted)>;

  PermissionService(std::shared_ptr<HostContext> context, std::shared_ptr<HostThread> answerThread,
                    PermissionScript script);

  std::shared_ptr<platform::host::HostClass> hostClass();

  bool isGranted(const std::string& name) const;
  void setGranted(const std::string& name, bool granted);
  // The user's answer to the next requests for `name`.
  void setAnswer(const std::string& name, bool grant);
  void setAnswerDelay(double seconds);
  // Called on the answer thread for each permission answered, before the proxy hears of it.
  void setListener(Listener listener);
  std::vector<PermissionRequestRecord> requests() const;

  // ["a:1","b:0"]
  static std::string AnswerText(const std::vector<std::pair<std::string, bool>>& answers);

 private:
  void request(std::vector<std::string> names, std::shared_ptr<platform::host::HostProxy> proxy);
  void answer(std::size_t index, std::shared_ptr<platform::host::HostProxy> proxy);

  std::shared_ptr<HostContext> context_;
  std::shared_ptr<HostThread> answerThread_;
  mutable std::mutex mutex_;
  PermissionScript script_;
  std::set<std::string> granted_;
  Listener listener_;
  std::vector<PermissionRequestRecord> requests_;
  std::shared_ptr<platform::host::HostClass> class_;
};

}  // namespace standins::host
