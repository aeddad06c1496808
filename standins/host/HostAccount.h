// The host's account manager: "getAccessToken" answers the logged-in user's token, "" while nobody is logged
// in. The scenario can log the user in a while after the system asks for a login ("accountLogIn").
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/host/HostClass.h"
#include "standins/host/HostContext.h"
#include "standins/host/HostScenario.h"

namespace standins::host {

class HostAccount : public std::enable_shared_from_this<HostAccount> {
 public:
  static constexpr const char* kClassName = "com.orvane.ostaro.account.AccountManager";

  HostAccount(std::shared_ptr<HostContext> context, AccountScript script);

  std::shared_ptr<platform::host::HostClass> hostClass();
  std::shared_ptr<platform::host::HostObject> object();

  // The token now: "" while logged out (scenario time decides a scheduled login).
  std::string accessToken() const;
  bool loggedIn() const;
  void setLoggedIn(bool loggedIn);
  void setToken(std::string token);
  // The system asked for a login: the user logs in after the scripted delay (if any), counted from now.
  void onLoginRequested();

 private:
  std::shared_ptr<HostContext> context_;
  mutable std::mutex mutex_;
  AccountScript script_;
  bool loggedIn_;
  std::optional<double> loginAt_;  // scenario time of a scheduled login
  std::shared_ptr<platform::host::HostClass> class_;
  std::shared_ptr<platform::host::HostObject> object_;
};

}  // namespace standins::host
