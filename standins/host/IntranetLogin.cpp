/*
 * Offers the host's intranet login as two host classes: an activity class whose static field holds
 * the manager, and the manager class with "init" and "login". A login is judged against the
 * scenario's user map only after "init" has run, and its outcome is recorded for attempts(). The
 * mutex guards the cached classes, the initialised flag and the attempts, as host calls and test
 * code may meet there.
 */
#include "standins/host/IntranetLogin.h"

#include "platform/host/HostError.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostType;
using platform::host::HostValue;

IntranetLogin::IntranetLogin(std::shared_ptr<HostContext> context,
                             std::optional<std::map<std::string, std::string>> users)
    : context_(std::move(context)), users_(std::move(users)) {}

std::vector<std::shared_ptr<HostClass>> IntranetLogin::hostClasses() {
  {
    std::lock_guard lock(mutex_);
    if (!classes_.empty()) return classes_;
  }
  // The methods hold a weak pointer because this object keeps the classes in classes_; a strong
  // one would form a cycle and keep both alive.
  std::weak_ptr<IntranetLogin> weak = weak_from_this();
  auto mgr = HostClass::Create(kManagerClass);
  mgr->defineMethod("init", {HostType::Object("android.app.Activity")}, HostType::Void(),
                    Guarded(context_, "init", [weak](HostObject&, const HostArgs& a) -> HostValue {
                      if (a[0].isNull()) {
                        throw platform::host::HostRaisedError("java.lang.NullPointerException",
                                                              "init with a null activity");
                      }
                      auto self = LockService(weak);
                      std::lock_guard lock(self->mutex_);
                      self->initialised_ = true;
                      return {};
                    }));
  mgr->defineMethod("login", {HostType::Text(), HostType::Text()}, HostType::Int(),
                    Guarded(context_, "login", [weak](HostObject&, const HostArgs& a) -> HostValue {
                      auto self = LockService(weak);
                      // A null user or password is treated as empty text, so it is looked up like
                      // any other.
                      const std::string user = a[0].isNull() ? std::string() : a[0].asText();
                      const std::string password = a[1].isNull() ? std::string() : a[1].asText();
                      std::lock_guard lock(self->mutex_);
                      std::int32_t result = kNotInitialised;
                      if (self->initialised_) {
                        auto it = self->users_->find(user);
                        result = it != self->users_->end() && it->second == password ? kOk : kRefused;
                      }
                      // Recorded in each of the three outcomes, also before "init"; the password
                      // is not kept.
                      self->attempts_.push_back(Attempt{user, result});
                      return result;
                    }));
  auto entry = HostClass::Create(kClassName, {"android.app.Activity"});
  HostValue manager;
  // Without a user map the field stays null and no manager object exists, which is why "login" can
  // use users_ without a test.
  if (users_) manager = HostObject::Create(mgr);
  entry->defineStaticField("mVxK7LoginManager", HostType::Object(kManagerClass), manager);
  std::lock_guard lock(mutex_);
  classes_ = {entry, mgr};
  return classes_;
}

void IntranetLogin::release() {
  std::vector<std::shared_ptr<HostClass>> classes;
  {
    // The list is emptied under the lock and the field cleared after it; a later hostClasses()
    // builds new classes.
    std::lock_guard lock(mutex_);
    classes.swap(classes_);
  }
  for (const auto& c : classes) {
    if (c->name() == kClassName) c->setStatic("mVxK7LoginManager", HostValue());
  }
}

std::vector<IntranetLogin::Attempt> IntranetLogin::attempts() const {
  std::lock_guard lock(mutex_);
  return attempts_;
}

bool IntranetLogin::initialised() const {
  std::lock_guard lock(mutex_);
  return initialised_;
}

}  // namespace standins::host
