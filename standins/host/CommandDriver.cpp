/*
 * Turns a scenario's JSON commands into typed host calls and plays them into the system's callback
 * proxy through the HostThread. ConvertArgs settles a type for each argument and AsType checks the
 * value against it. When a command is due, deliver invokes the proxy and logs the outcome, or puts
 * the command in held_ if no proxy is set; setCallback later schedules the held ones again. mutex_
 * guards the proxy and both lists. The driver must be owned by a shared_ptr, since queued tasks
 * reach it through weak_from_this.
 */
#include "standins/host/CommandDriver.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/host/HostError.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostKind;
using platform::host::HostSignature;
using platform::host::HostType;
using platform::host::HostValue;

namespace {

// "host.commands[2].args[0]: startNavigation: expected a number for a double", or without the scenario's
// key path "host command startNavigation argument 0: ...".
[[noreturn]] void Bad(const std::string& where, const std::string& method, std::size_t i,
                      const std::string& what) {
  if (where.empty())
    throw std::runtime_error("host command " + method + " argument " + std::to_string(i) + ": " + what);
  throw std::runtime_error(where + ".args[" + std::to_string(i) + "]: " + method + ": " + what);
}

std::int64_t WholeNumber(const Json& v, const std::string& where, const std::string& method, std::size_t i) {
  if (v.is_number_integer() || v.is_number_unsigned()) return v.get<std::int64_t>();
  // A float without a fraction counts as whole: 3.0 gives 3, while 3.5 is refused.
  if (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>()) {
    return static_cast<std::int64_t>(v.get<double>());
  }
  Bad(where, method, i, "expected a whole number");
}

HostValue AsType(const Json& v, const HostType& type, const std::string& where, const std::string& method,
                 std::size_t i) {
  // Null is settled before the switch, for all kinds alike: it fits reference types only, so
  // {"int": null} is refused.
  if (v.is_null()) {
    if (!type.isReference()) Bad(where, method, i, "null for a " + type.name());
    return HostValue();
  }
  switch (type.kind()) {
    case HostKind::Bool:
      if (!v.is_boolean()) Bad(where, method, i, "expected true or false for a boolean");
      return HostValue(v.get<bool>());
    case HostKind::Int32: {
      const auto n = WholeNumber(v, where, method, i);
      // Checked in 64 bits before narrowing, so 2147483648 is refused instead of wrapping to a
      // negative int.
      if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) {
        Bad(where, method, i, "out of the int range");
      }
      return HostValue(static_cast<std::int32_t>(n));
    }
    case HostKind::Int64:
      return HostValue(WholeNumber(v, where, method, i));
    case HostKind::Float:
      if (!v.is_number()) Bad(where, method, i, "expected a number for a float");
      return HostValue(v.get<float>());
    case HostKind::Double:
      if (!v.is_number()) Bad(where, method, i, "expected a number for a double");
      return HostValue(v.get<double>());
    case HostKind::Text:
      if (!v.is_string()) Bad(where, method, i, "expected a string");
      return HostValue(v.get<std::string>());
    default:
      Bad(where, method, i, "a " + type.name() + " cannot be written in a scenario");
  }
}

// {"int": 1} and the like: the scenario forces the boxed type.
bool ForcedType(const Json& v, HostType& type, Json& value) {
  // Needs exactly one key. On false, `type` and `value` are left as the caller set them, so an
  // object with an unknown key goes on to AsType as it is.
  if (!v.is_object() || v.size() != 1) return false;
  static const std::pair<const char*, HostType> kTypes[] = {
      {"bool", HostType::Bool()},   {"int", HostType::Int()},       {"long", HostType::Long()},
      {"float", HostType::Float()}, {"double", HostType::Double()}, {"string", HostType::Text()}};
  for (const auto& [key, t] : kTypes) {
    auto it = v.find(key);
    if (it != v.end()) {
      type = t;
      value = *it;
      return true;
    }
  }
  return false;
}

// Whole numbers become Int whatever their size, so 3000000000 fails the range check unless written
// as {"long": 3000000000}. Objects and arrays fall through to Text, where AsType refuses them.
HostType Inferred(const Json& v) {
  if (v.is_boolean()) return HostType::Bool();
  if (v.is_number_integer() || v.is_number_unsigned()) return HostType::Int();
  if (v.is_number_float()) return HostType::Double();
  return HostType::Text();
}

}  // namespace

const std::vector<HostSignature>& CommandDriver::CallbackMethods() {
  const auto D = HostType::Double();
  const auto I = HostType::Int();
  const auto S = HostType::Text();
  const auto B = HostType::Bool();
  // Built on the first call and kept for the program's life, so ConvertArgs can hold a pointer
  // into it.
  static const std::vector<HostSignature> kMethods = {
      {"startNavigation", {D, D, D, S}},
      {"endNavigation", {}},
      {"shootPhoto", {I, I}},
      {"onPhotoCompleted", {S}},
      {"onRecordCompleted", {S}},
      {"startRecord", {I, I}},
      {"endRecord", {}},
      {"cancelRecord", {}},
      {"startScan", {}},
      {"closeNet", {B}},
      {"switchScreenRotation", {I}},
      {"downloadPanoramic", {S}},
      {"panoramicExperience", {B, S, S}},
      {"closePanoramicVessa", {B}},
      {"releasePanoramicResource", {}},
      {"showVessaUI", {}},
      {"hideVessaUI", {}},
      {"isResourceAvailable", {B}},
  };
  return kMethods;
}

HostArgs CommandDriver::ConvertArgs(const std::string& method, const Json& args, const std::string& where) {
  if (!args.is_array())
    throw std::runtime_error((where.empty() ? "host command " + method : where + ".args") +
                             ": arguments must be an array");
  const HostSignature* declared = nullptr;
  for (const auto& sig : CallbackMethods()) {
    if (sig.name() == method) declared = &sig;
  }
  // Equal counts are what make the params()[i] lookup below valid. An unknown method has no
  // declared count and takes any number of arguments.
  if (declared && declared->params().size() != args.size()) {
    throw std::runtime_error((where.empty() ? "host command " : where + ".args: ") + method + " takes " +
                             std::to_string(declared->params().size()) + " arguments, the scenario gives " +
                             std::to_string(args.size()) + " (declared: " + declared->toString() + ")");
  }
  HostArgs out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    HostType type = declared ? declared->params()[i] : Inferred(args[i]);
    Json value = args[i];
    // A forced type wins over the declared one too: {"long": 5} gives a Long even where the method
    // declares Int.
    ForcedType(args[i], type, value);
    out.push_back(AsType(value, type, where, method, i));
  }
  return out;
}

CommandDriver::CommandDriver(std::shared_ptr<HostContext> context, std::shared_ptr<HostThread> thread)
    : context_(std::move(context)), thread_(std::move(thread)) {}

void CommandDriver::setCallback(std::shared_ptr<platform::host::HostProxy> proxy) {
  std::vector<Pending> held;
  {
    std::lock_guard lock(mutex_);
    proxy_ = std::move(proxy);
    // Taken out under the same lock that sets the proxy, so a command is held for this call or
    // sees the proxy itself. A null proxy leaves the held commands waiting.
    if (proxy_) held.swap(held_);
  }
  std::weak_ptr<CommandDriver> weak = weak_from_this();
  const double now = context_->now();
  for (auto& p : held) {
    // Scheduled rather than delivered here, so the commands do not run inside the setCallback
    // call. The weak pointer lets the driver go away with tasks still queued; they then do
    // nothing.
    thread_->schedule(now, [weak, p = std::move(p)]() mutable {
      if (auto self = weak.lock()) self->deliver(std::move(p));
    });
  }
}

std::shared_ptr<platform::host::HostProxy> CommandDriver::callback() const {
  std::lock_guard lock(mutex_);
  return proxy_;
}

void CommandDriver::schedule(double at, std::string method, HostArgs args) {
  std::weak_ptr<CommandDriver> weak = weak_from_this();
  // Pending keeps the planned time, so a command due at 2 s but held until 5 s still reports
  // scheduledAt 2.
  thread_->schedule(at, [weak, p = Pending{at, std::move(method), std::move(args)}]() mutable {
    if (auto self = weak.lock()) self->deliver(std::move(p));
  });
}

void CommandDriver::schedule(const HostCommand& command) {
  // Conversion happens now, so a bad argument throws to the caller of schedule and not later, when
  // the command is due.
  schedule(command.t, command.method, ConvertArgs(command.method, command.args));
}

void CommandDriver::deliver(Pending command) {
  std::shared_ptr<platform::host::HostProxy> proxy;
  {
    std::lock_guard lock(mutex_);
    proxy = proxy_;
    if (!proxy) {
      held_.push_back(std::move(command));
      return;
    }
  }
  // Built before the call, so deliveredAt is the time the call began.
  DeliveredCommand d{command.scheduledAt, context_->now(), command.method, command.args, {}};
  try {
    // Called without the lock, so the system may call back into this driver, for example
    // setCallback, without a deadlock. A std::exception becomes the record's error text and does
    // not reach the thread running the task.
    proxy->invoke(command.method, command.args);
  } catch (const std::exception& e) {
    d.error = e.what();
  }
  std::lock_guard lock(mutex_);
  delivered_.push_back(std::move(d));
}

std::vector<DeliveredCommand> CommandDriver::delivered() const {
  std::lock_guard lock(mutex_);
  return delivered_;
}

std::size_t CommandDriver::heldCount() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace standins::host
