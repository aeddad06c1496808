/*
 * Builds the host's class and object graph on first use and answers calls into it from scenario
 * data. The player class publishes the activity in a static field, the activity's getters hand out
 * service objects, and their handlers come back here through a weak pointer to read or record
 * state. Setters change that state while the graph is in use, so a later host call sees the new
 * value. Releasing drops the graph, and the next request for classes or the activity builds a new
 * one.
 */
#include "standins/host/HostActivity.h"

#include <cstdio>
#include <stdexcept>

#include "platform/host/HostError.h"
#include "platform/host/HostRegistry.h"
#include "standins/host/Nv21JpegEncoder.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostRaisedError;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;

const std::vector<std::string>& HostActivity::EnvironmentGetters() {
  static const std::vector<std::string> kGetters = {"getAppId",        "getPackageName", "getPackageVersion",
                                                    "getZelkVersion",  "getRomVersion",  "getAndroidVersion",
                                                    "getTerminalType", "getLang",        "getHomeCountry",
                                                    "getRequestId",    "getApkUuid"};
  return kGetters;
}

HostActivity::HostActivity(std::shared_ptr<HostContext> context, const HostScenario& scenario,
                           std::shared_ptr<MessageHub> hub, std::shared_ptr<HostAccount> account,
                           std::shared_ptr<CommandDriver> driver)
    : context_(std::move(context)),
      hub_(std::move(hub)),
      account_(std::move(account)),
      driver_(std::move(driver)),
      environment_(HostScenario::DefaultEnvironment()),
      inServiceArea_(scenario.inServiceArea),
      apiKey_(scenario.apiKey) {
  // Scenario entries replace defaults with the same getter name, and the rest of the defaults
  // stay. Request ids are generated only if neither source gives "getRequestId".
  for (const auto& [getter, value] : scenario.environment)
    environment_[getter] = value;
  generatedRequestIds_ = environment_.find("getRequestId") == environment_.end();
}

std::string HostActivity::environmentText(const std::string& getter) {
  std::lock_guard lock(mutex_);
  // Each call uses up a number: the first answers "req-00000001", the next "req-00000002". Eight
  // digits is a minimum width, and the longest 64-bit number still fits the buffer. A fixed text
  // skips this branch.
  if (getter == "getRequestId" && generatedRequestIds_) {
    char id[40];
    std::snprintf(id, sizeof id, "req-%08llu", static_cast<unsigned long long>(nextRequestId_++));
    return id;
  }
  auto it = environment_.find(getter);
  return it == environment_.end() ? std::string() : it->second;
}

void HostActivity::setEnvironmentText(const std::string& getter, std::string value) {
  std::lock_guard lock(mutex_);
  // A text set by hand ends the numbering for good; without this the generated id would go on
  // hiding it.
  if (getter == "getRequestId") generatedRequestIds_ = false;
  environment_[getter] = std::move(value);
}

void HostActivity::setInServiceArea(bool inArea) {
  std::lock_guard lock(mutex_);
  inServiceArea_ = inArea;
}

void HostActivity::setApiKey(std::string key) {
  std::lock_guard lock(mutex_);
  apiKey_ = std::move(key);
}

std::vector<ProductEvent> HostActivity::productEvents() const {
  std::lock_guard lock(mutex_);
  return productEvents_;
}

std::shared_ptr<HostObject> HostActivity::activity() {
  // Builds the graph if there is none yet. It must run before the lock below, as it takes the same
  // mutex.
  hostClasses();
  std::lock_guard lock(mutex_);
  return activity_;
}

void HostActivity::release() {
  std::vector<std::shared_ptr<HostClass>> classes;
  {
    // Emptying classes_ is what makes the next hostClasses() build afresh. The static field is
    // cleared after the lock is gone, on the local copy of the list, so whoever still holds the
    // player class reads null instead of the old activity.
    std::lock_guard lock(mutex_);
    classes.swap(classes_);
    activity_.reset();
  }
  for (const auto& c : classes) {
    if (c->name() == HostRegistry::kPlayerClassName)
      c->setStatic(HostRegistry::kPlayerActivityField, HostValue());
  }
}

std::vector<std::shared_ptr<HostClass>> HostActivity::hostClasses() {
  {
    std::lock_guard lock(mutex_);
    if (!classes_.empty()) return classes_;
  }
  // The handlers end up in classes that this object owns through classes_. Capturing a shared
  // pointer would close a cycle and keep both alive; with a weak one, a call after the app is gone
  // raises the host error from LockService.
  std::weak_ptr<HostActivity> weak = weak_from_this();
  const auto S = HostType::Text();

  auto env = HostClass::Create(kEnvironmentClass);
  for (const auto& getter : EnvironmentGetters()) {
    env->defineMethod(getter, {}, S,
                      Guarded(context_, getter, [weak, getter](HostObject&, const HostArgs&) -> HostValue {
                        // No lock here: environmentText() takes mutex_ itself.
                        return LockService(weak)->environmentText(getter);
                      }));
  }
  env->defineMethod("isInServiceArea", {}, HostType::Bool(),
                    Guarded(context_, "isInServiceArea", [weak](HostObject&, const HostArgs&) -> HostValue {
                      auto self = LockService(weak);
                      // Declared after self, so the mutex is unlocked before what may be the last
                      // reference to its owner goes.
                      std::lock_guard lock(self->mutex_);
                      return self->inServiceArea_;
                    }));

  auto config = HostClass::Create(kConfigClass);
  config->defineMethod("getApiKey", {}, S,
                       Guarded(context_, "getApiKey", [weak](HostObject&, const HostArgs&) -> HostValue {
                         auto self = LockService(weak);
                         std::lock_guard lock(self->mutex_);
                         return self->apiKey_;
                       }));

  auto shared = HostClass::Create(kSharedDataClass);

  auto analytics = HostClass::Create(kAnalyticsClass);
  analytics->defineMethod(
      "setProductEvent", {S}, HostType::Void(),
      Guarded(context_, "setProductEvent", [weak](HostObject&, const HostArgs& a) -> HostValue {
        auto self = LockService(weak);
        // A null type is recorded as an empty text, so the event still counts.
        const std::string type = a[0].isNull() ? std::string() : a[0].asText();
        std::lock_guard lock(self->mutex_);
        // The time is read under the lock, so events are listed in time order as long as the clock
        // does not run back.
        self->productEvents_.push_back(ProductEvent{self->context_->now(), type});
        return {};
      }));

  auto bridge = HostClass::Create(kBridgeClass);
  bridge->defineMethod(
      "setAndroidCallback", {HostType::Proxy(CommandDriver::kInterfaceName)}, HostType::Void(),
      Guarded(context_, "setAndroidCallback", [weak](HostObject&, const HostArgs& a) -> HostValue {
        LockService(weak)->driver_->setCallback(a[0].asProxy());
        return {};
      }));

  auto envObj = HostObject::Create(env);
  auto configObj = HostObject::Create(config);
  auto sharedObj = HostObject::Create(shared);
  auto analyticsObj = HostObject::Create(analytics);
  auto bridgeObj = HostObject::Create(bridge);
  auto hubObj = hub_->object();
  auto accountObj = account_->object();

  auto act = HostClass::Create(kActivityClass, {"android.app.Activity", "android.content.Context"});
  // Defines a getter that answers the same object on each call and declares that object's own
  // class as its return type. The handler copies obj because it outlives this function, and so
  // keeps the service object alive.
  auto getter = [&](const char* name, std::shared_ptr<HostObject> obj) {
    act->defineMethod(
        name, {}, HostType::Object(obj->className()),
        Guarded(context_, name, [obj](HostObject&, const HostArgs&) -> HostValue { return obj; }));
  };
  getter("getAppEnvironment", envObj);
  getter("getSharedDataManager", sharedObj);
  getter("getAppConfig", configObj);
  getter("getAccountManager", accountObj);
  getter("getStativaToolsManager", analyticsObj);
  getter("getMsgHub", hubObj);
  getter("getBridge", bridgeObj);
  act->defineStaticMethod(
      "YuvToJpeg", {HostType::Bytes(), HostType::Int(), HostType::Int()}, HostType::Bytes(),
      Guarded(context_, "YuvToJpeg", [](const HostArgs& a) -> HostValue {
        if (a[0].isNull())
          throw HostRaisedError("java.lang.NullPointerException", "YuvToJpeg with null bytes");
        // The encoder reports bad input as a C++ exception; it is turned into a host exception so
        // that the caller meets the error as it would from a host method.
        try {
          return Nv21JpegEncoder::Encode(a[0].asBytes(), a[1].asInt(), a[2].asInt());
        } catch (const std::invalid_argument& e) {
          throw HostRaisedError("java.lang.IllegalArgumentException", e.what());
        }
      }));
  auto activityObj = HostObject::Create(act);

  auto player = HostClass::Create(HostRegistry::kPlayerClassName);
  // The field is declared with the general activity type, which is among the names given when the
  // activity class was created above.
  player->defineStaticField(HostRegistry::kPlayerActivityField, HostType::Object("android.app.Activity"),
                            activityObj);

  std::lock_guard lock(mutex_);
  activity_ = activityObj;
  // The message hub's and account's classes join the list, so registering it covers the classes of
  // all objects the getters return. The account takes its own mutex here and never calls back into
  // this object.
  classes_ = {player, act, env, config, shared, analytics, bridge, hub_->hostClass(), account_->hostClass()};
  return classes_;
}

}  // namespace standins::host
