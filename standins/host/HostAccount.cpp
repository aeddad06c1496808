/*
 * Answers login state and access token from scripted data and the scenario clock. A login request
 * only stores a due time, and later reads compare it with the clock, so no timer runs. The state
 * sits behind mutex_, which is not recursive, so a method that needs another one calls it before
 * taking the lock.
 */
#include "standins/host/HostAccount.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostType;
using platform::host::HostValue;

HostAccount::HostAccount(std::shared_ptr<HostContext> context, AccountScript script)
    : context_(std::move(context)), script_(std::move(script)), loggedIn_(script_.loggedIn) {}

std::shared_ptr<HostClass> HostAccount::hostClass() {
  std::lock_guard lock(mutex_);
  if (class_) return class_;
  class_ = HostClass::Create(kClassName);
  std::weak_ptr<HostAccount> weak = weak_from_this();
  class_->defineMethod("getAccessToken", {}, HostType::Text(),
                       Guarded(context_, "getAccessToken", [weak](HostObject&, const HostArgs&) -> HostValue {
                         return LockService(weak)->accessToken();
                       }));
  return class_;
}

std::shared_ptr<HostObject> HostAccount::object() {
  auto cls = hostClass();
  std::lock_guard lock(mutex_);
  if (!object_) object_ = HostObject::Create(cls);
  return object_;
}

bool HostAccount::loggedIn() const {
  std::lock_guard lock(mutex_);
  return loggedIn_ || (loginAt_ && context_->now() >= *loginAt_);
}

std::string HostAccount::accessToken() const {
  if (!loggedIn()) return {};
  std::lock_guard lock(mutex_);
  return script_.token;
}

void HostAccount::setLoggedIn(bool loggedIn) {
  std::lock_guard lock(mutex_);
  loggedIn_ = loggedIn;
  // A due time left here would let loggedIn() turn true again after setLoggedIn(false).
  loginAt_.reset();
}

void HostAccount::setToken(std::string token) {
  std::lock_guard lock(mutex_);
  script_.token = std::move(token);
}

void HostAccount::onLoginRequested() {
  std::lock_guard lock(mutex_);
  // The first request wins: with a delay of 3, requests at 10 and 12 give a login at 13.
  if (loggedIn_ || loginAt_ || !script_.loginAfterAccountLogIn) return;
  loginAt_ = context_->now() + *script_.loginAfterAccountLogIn;
}

}  // namespace standins::host
