// The login call into the host's intranet login service (host class "com.orvane.vxk7login.MainActivity",
// whose static field "mVxK7LoginManager" holds the login manager). Nothing in the app's flows calls it; it is
// carried as a library piece. The user name is logged, the password never.
//
// Threads: any thread that may call the host (host calls are thread-safe); one call at a time per instance.
#pragma once

#include <memory>
#include <string>

#include "platform/host/HostClass.h"
#include "platform/host/HostValue.h"

namespace Virelia::VXK7Login {

class VXK7LoginAPI {
 public:
  static constexpr const char* kLoginClass = "com.orvane.vxk7login.MainActivity";
  static constexpr const char* kLoginManagerField = "mVxK7LoginManager";
  // The answer when the host carries no login manager.
  static constexpr int kNoLoginManager = -1;

  // Initialises the host's login manager with the current activity and logs in; answers the host's login
  // result unchanged, or -1 (without calling the host) when the host has no login manager. A failing host
  // call reaches the caller.
  int VXK7Login(const std::string& username, const std::string& password);

  std::shared_ptr<platform::host::HostClass> mVessaPlayerClass;
  platform::host::HostValue mActivity;
  std::shared_ptr<platform::host::HostClass> mVxK7LoginClass;
  platform::host::HostValue mVxK7LoginMgr;
};

}  // namespace Virelia::VXK7Login
