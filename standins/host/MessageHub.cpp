/*
 * Turns the declared message signatures into void methods of one host class and funnels their
 * calls into a single in-memory log. A call runs on the sender's thread: it is stamped with time
 * and thread, numbered and stored, then passed to the listeners. One mutex guards the class, the
 * object, the log and the listener list, and it is released before listeners run. The hub must
 * already be owned by a shared_ptr when the class is first built, because the methods reach it
 * through a weak pointer taken then.
 */
#include "standins/host/MessageHub.h"

#include <cstdio>

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostSignature;
using platform::host::HostType;
using platform::host::HostValue;

// The thread part is left out when the name is empty; a name of "driver" adds " [driver]" at the
// end.
std::string HostMessage::toString() const {
  char t[32];
  std::snprintf(t, sizeof t, "%.3f", time);
  return std::string(t) + " " + platform::host::DescribeCall(method, args) +
         (threadName.empty() ? std::string() : " [" + threadName + "]");
}

const std::vector<HostSignature>& MessageHub::Messages() {
  const auto D = HostType::Double();
  const auto I = HostType::Int();
  const auto S = HostType::Text();
  const auto B = HostType::Bool();
  static const std::vector<HostSignature> kMessages = {
      {"vessaStart", {}},
      {"vessaResume", {}},
      {"navigateMessage", {D, S, I, S}},
      {"navigationComplete", {}},
      {"navigationInterrupt", {}},
      {"fireNavigationError", {I}},
      {"tuneUpNavigate", {S, D, D, D}},
      {"getVessaLocation", {D, D, D, D}},
      {"fireErrors", {I}},
      {"serviceAreaStatus", {B}},
      {"alertDangerous", {I, S}},
      {"closePanoramic", {I}},
      {"startPanorama", {}},
      {"taskComplete", {I, S}},
      {"setupOpenGL", {}},
      {"sendTexture", {I}},
      {"loadVessaResAni", {I}},
      {"accountLogIn", {}},
      {"startRecord", {I, I}},
      {"stopRecord", {}},
  };
  return kMessages;
}

MessageHub::MessageHub(std::shared_ptr<HostContext> context) : context_(std::move(context)) {}

std::shared_ptr<HostClass> MessageHub::hostClass() {
  std::lock_guard lock(mutex_);
  if (class_) return class_;
  class_ = HostClass::Create(kClassName);
  // The hub owns the class, so a strong pointer captured in its methods would form a cycle and
  // keep both alive.
  std::weak_ptr<MessageHub> weak = weak_from_this();
  for (const auto& sig : Messages()) {
    const std::string name = sig.name();
    class_->defineMethod(
        name, sig.params(), HostType::Void(),
        Guarded(context_, name, [weak, name](HostObject&, const HostArgs& args) -> HostValue {
          LockService(weak)->record(name, args);
          return {};
        }));
  }
  return class_;
}

std::shared_ptr<HostObject> MessageHub::object() {
  // Must come before the lock: hostClass() takes the same non-recursive mutex and would deadlock
  // under it.
  auto cls = hostClass();
  std::lock_guard lock(mutex_);
  if (!object_) object_ = HostObject::Create(cls);
  return object_;
}

void MessageHub::record(const std::string& method, const HostArgs& args) {
  HostMessage m;
  // Read outside the lock, so two racing threads can be numbered in the opposite order to their
  // times.
  m.time = context_->now();
  m.method = method;
  m.args = args;
  m.thread = std::this_thread::get_id();
  m.threadName = context_->threadName(m.thread);
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    // Numbering and appending share one lock, which keeps the log sorted by sequence.
    m.sequence = nextSequence_++;
    messages_.push_back(m);
    listeners = listeners_;
  }
  // Runs on a copy without the lock, so a listener may call back into the hub; one added meanwhile
  // first hears the next message.
  for (const auto& l : listeners)
    l(m);
}

std::vector<HostMessage> MessageHub::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<HostMessage> MessageHub::messagesOf(std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::vector<HostMessage> out;
  for (const auto& m : messages_) {
    if (m.method == method) out.push_back(m);
  }
  return out;
}

std::size_t MessageHub::count(std::string_view method) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& m : messages_)
    n += m.method == method;
  return n;
}

void MessageHub::clear() {
  std::lock_guard lock(mutex_);
  // The numbering goes on: after messages 0 to 2 and a clear, the next message gets 3.
  messages_.clear();
}

void MessageHub::addListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

}  // namespace standins::host
