// The host's intranet login service: class "com.orvane.vxk7login.MainActivity" with the static field
// "mVxK7LoginManager" (null when the scenario gives the host no login service); the manager's
// "init"(activity) and "login"(user, password) -> int: 0 logged in, 1 unknown user or wrong password, 2 not
// initialised. Attempts are recorded by user name only (never the password).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/HostClass.h"
#include "standins/host/HostContext.h"

namespace standins::host {

class IntranetLogin : public std::enable_shared_from_this<IntranetLogin> {
 public:
  static constexpr const char* kClassName = "com.orvane.vxk7login.MainActivity";
  static constexpr const char* kManagerClass = "com.orvane.vxk7login.VxK7LoginManager";
  static constexpr std::int32_t kOk = 0;
  static constexpr std::int32_t kRefused = 1;
  static constexpr std::int32_t kNotInitialised = 2;

  IntranetLogin(std::shared_ptr<HostContext> context,
                std::optional<std::map<std::string, std::string>> users);

  std::vector<std::shared_ptr<platform::host::HostClass>> hostClasses();
  void release();

  struct Attempt {
    std::string user;
    std::int32_t result;
  };
  std::vector<Attempt> attempts() const;
  bool initialised() const;

 private:
  std::shared_ptr<HostContext> context_;
  std::optional<std::map<std::string, std::string>> users_;
  mutable std::mutex mutex_;
  bool initialised_ = false;
  std::vector<Attempt> attempts_;
  std::vector<std::shared_ptr<platform::host::HostClass>> classes_;
};

}  // namespace standins::host
