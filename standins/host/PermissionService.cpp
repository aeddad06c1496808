/*
 * Offers permission checks and requests as a host class and answers the requests from a script. A
 * request is stored as a record, then a task on the answer thread decides each name, tells the
 * listener, calls the proxy and completes the record. One mutex guards the script, the granted
 * set, the records, the listener and the class; it is released while the listener and the proxy
 * run, so both may call back in. Records are never removed, which keeps a request's index valid
 * until its answer.
 */
#include "standins/host/PermissionService.h"

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "platform/host/HostProxy.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostRaisedError;
using platform::host::HostType;
using platform::host::HostValue;

namespace {
void RequireActivity(const HostValue& activity, const char* method) {
  if (activity.isNull()) {
    throw HostRaisedError("java.lang.NullPointerException", std::string(method) + " with a null activity");
  }
}
}  // namespace

// granted_ copies from the member script_, not from the moved-from parameter, so script_ must stay
// declared before granted_ in the class.
PermissionService::PermissionService(std::shared_ptr<HostContext> context,
                                     std::shared_ptr<HostThread> answerThread, PermissionScript script)
    : context_(std::move(context)),
      answerThread_(std::move(answerThread)),
      script_(std::move(script)),
      granted_(script_.granted) {}

// No answers give "[]"; a comma goes before every entry but the first.
std::string PermissionService::AnswerText(const std::vector<std::pair<std::string, bool>>& answers) {
  std::string s = "[";
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (i) s += ",";
    s += "\"" + answers[i].first + ":" + (answers[i].second ? "1" : "0") + "\"";
  }
  return s + "]";
}

std::shared_ptr<HostClass> PermissionService::hostClass() {
  std::lock_guard lock(mutex_);
  if (class_) return class_;
  class_ = HostClass::Create(kClassName);
  // This object owns the class, so its methods refer back weakly to avoid an ownership cycle.
  std::weak_ptr<PermissionService> weak = weak_from_this();
  const auto activity = HostType::Object("android.app.Activity");
  class_->defineMethod(
      "IsPermissionGranted", {activity, HostType::Text()}, HostType::Bool(),
      Guarded(context_, "IsPermissionGranted", [weak](HostObject&, const HostArgs& a) -> HostValue {
        RequireActivity(a[0], "IsPermissionGranted");
        if (a[1].isNull()) throw HostRaisedError("java.lang.NullPointerException", "null permission name");
        return LockService(weak)->isGranted(a[1].asText());
      }));
  class_->defineMethod(
      "RequestPermissionAsync",
      {activity, HostType::ArrayOf(HostType::Text()), HostType::Proxy(kResultInterface)}, HostType::Void(),
      Guarded(context_, "RequestPermissionAsync", [weak](HostObject&, const HostArgs& a) -> HostValue {
        RequireActivity(a[0], "RequestPermissionAsync");
        auto names = a[1].asArray();
        auto proxy = a[2].asProxy();
        if (!names || !proxy) {
          throw HostRaisedError("java.lang.NullPointerException",
                                "RequestPermissionAsync with null names or proxy");
        }
        // The names are copied and checked before request() is called, so a null name leaves no
        // record and schedules nothing. An empty array passes and is answered with "[]".
        std::vector<std::string> list;
        for (const auto& v : names->values()) {
          if (v.isNull()) throw HostRaisedError("java.lang.NullPointerException", "null permission name");
          list.push_back(v.asText());
        }
        LockService(weak)->request(std::move(list), std::move(proxy));
        return {};
      }));
  return class_;
}

void PermissionService::request(std::vector<std::string> names,
                                std::shared_ptr<platform::host::HostProxy> proxy) {
  std::size_t index;
  double delay;
  const double now = context_->now();
  {
    std::lock_guard lock(mutex_);
    // An index is kept rather than a reference, because later requests can make the vector
    // reallocate.
    index = requests_.size();
    requests_.push_back(PermissionRequestRecord{now, std::move(names), std::nullopt, {}, {}, {}});
    // The delay is fixed here: a request at 10 s with a delay of 2.5 is scheduled for 12.5, even
    // if the delay is changed meanwhile.
    delay = script_.answerDelay;
  }
  std::weak_ptr<PermissionService> weak = weak_from_this();
  // The task keeps the proxy alive but not the service; if the service is gone by then, the proxy
  // is not called.
  answerThread_->schedule(now + delay, [weak, index, proxy = std::move(proxy)] {
    if (auto self = weak.lock()) self->answer(index, proxy);
  });
}

// Grants are decided now, not at request time, so a setAnswer or setGranted made while the request
// waits still counts.
void PermissionService::answer(std::size_t index, std::shared_ptr<platform::host::HostProxy> proxy) {
  std::vector<std::pair<std::string, bool>> answers;
  Listener listener;
  {
    std::lock_guard lock(mutex_);
    for (const auto& name : requests_[index].names) {
      auto it = script_.answers.find(name);
      const bool grant = it != script_.answers.end() ? it->second : script_.defaultAnswer;
      // A permission granted earlier stays granted: the dialog is not shown again for it.
      const bool granted = granted_.count(name) > 0 || grant;
      // A denial leaves the set untouched. A name listed twice gets two entries in the answer.
      if (granted) granted_.insert(name);
      answers.emplace_back(name, granted);
    }
    listener = listener_;
  }
  // The whole request is already in granted_, so a listener that calls isGranted sees the final
  // state of every name in it.
  if (listener) {
    for (const auto& [name, granted] : answers)
      listener(name, granted);
  }
  const std::string text = AnswerText(answers);
  std::string error;
  // A std::exception from the proxy is kept as text, so the record below is completed even when
  // the call fails.
  try {
    proxy->invoke("OnRequestPermissionsResult", {HostValue(text)});
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The record is filled in only after the proxy returns, so requests() called from inside the
  // callback still shows answeredAt empty.
  std::lock_guard lock(mutex_);
  auto& r = requests_[index];
  r.answeredAt = context_->now();
  r.answerText = text;
  r.error = error;
  r.answerThread = std::this_thread::get_id();
}

bool PermissionService::isGranted(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return granted_.count(name) > 0;
}

// After a removal, the next request for the name is decided by the script again.
void PermissionService::setGranted(const std::string& name, bool granted) {
  std::lock_guard lock(mutex_);
  if (granted) {
    granted_.insert(name);
  } else {
    granted_.erase(name);
  }
}

void PermissionService::setAnswer(const std::string& name, bool grant) {
  std::lock_guard lock(mutex_);
  script_.answers[name] = grant;
}

void PermissionService::setAnswerDelay(double seconds) {
  std::lock_guard lock(mutex_);
  // A negative delay becomes 0, so an answer is never scheduled before its own request.
  script_.answerDelay = seconds < 0 ? 0 : seconds;
}

void PermissionService::setListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<PermissionRequestRecord> PermissionService::requests() const {
  // Returns a snapshot; answers that arrive later do not show up in it.
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace standins::host
