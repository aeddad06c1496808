/*
 * Implements the part of a component that talks to the engine: enabling, routines, timers and
 * methods callable by name. Most calls forward to the scheduler or timers of Engine::Current(),
 * passing this component as the owner. Methods live in methods_, one entry per name; timers are
 * given the name, not the function. Object properties such as name and tag are read from owner_,
 * so the component must be attached before they are used.
 */
#include "platform/engine/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/engine/ComponentList.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/InvokeTimers.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

Component::Component() = default;

// The copy starts unattached: the base is default-constructed, and owner_, cloner_, the lifecycle
// flags and the list position keep their defaults. Plain functions are dropped because one that
// captured the original's `this` would act on the original.
Component::Component(const Component& other)
    : EngineObject(), enabled_(other.enabled_), listKind_(other.listKind_) {
  for (const Method& m : other.methods_) {
    if (m.member) methods_.push_back(Method{m.name, nullptr, m.member});
  }
}

Component::~Component() {
  // Leaves the list before the memory goes, so that the list keeps no pointer to a dead component.
  if (list_) list_->Remove(*this);
}

std::unique_ptr<Component> Component::Clone() const {
  return cloner_ ? cloner_(*this) : nullptr;
}

Transform& Component::transform() const {
  return owner_->transform();
}
const std::string& Component::name() const {
  return owner_->name();
}
const std::string& Component::tag() const {
  return owner_->tag();
}
bool Component::CompareTag(std::string_view tag) const {
  return owner_->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
  if (isTransform_ || enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Awake or on an inactive object only the flag changes; the engine is told nothing here.
  if (!owner_ || !awoken_ || !owner_->activeInHierarchy()) return;
  Engine& engine = Engine::Current();
  if (enabled) {
    engine.Enable(*this);
  } else {
    engine.Disable(*this);
  }
}

// Checks awoken_ too, so this stays false on an enabled component whose Awake has not run yet.
bool Component::isActiveAndEnabled() const {
  return enabled_ && awoken_ && owner_ && owner_->activeInHierarchy();
}

// Only the object's activity is checked, not enabled_, so a disabled component on an active object
// can still start routines.
RoutineId Component::StartRoutine(Routine routine) {
  Engine& engine = Engine::Current();
  if (!owner_ || !owner_->activeInHierarchy()) {
    engine.log().LogError("Routine couldn't be started because the game object '" + name() +
                          "' is inactive!");
    return 0;
  }
  return engine.routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  Engine::Current().routines().Stop(id);
}
void Component::StopAllRoutines() {
  Engine::Current().routines().StopAll(*this);
}
bool Component::IsRoutineRunning(RoutineId id) const {
  return Engine::Current().routines().IsRunning(id);
}

// Registering a name again replaces its entry whole, so an entry holds either a plain function or
// a member one, not both.
void Component::RegisterMethod(const std::string& name, std::function<void()> method) {
  auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) { return m.name == name; });
  if (it != methods_.end()) {
    *it = Method{name, std::move(method), nullptr};
  } else {
    methods_.push_back(Method{name, std::move(method), nullptr});
  }
}

// The function receives the component as an argument, so a clone's copied entry runs on the clone.
void Component::RegisterMember(const std::string& name, std::function<void(Component&)> method) {
  auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) { return m.name == name; });
  if (it != methods_.end()) {
    *it = Method{name, nullptr, std::move(method)};
  } else {
    methods_.push_back(Method{name, nullptr, std::move(method)});
  }
}

// The pointer leads into methods_; registering another method may move the entries and leave it
// dangling.
const Component::Method* Component::FindMethod(std::string_view name) const {
  auto it = std::find_if(methods_.begin(), methods_.end(), [&](const Method& m) { return m.name == name; });
  return it == methods_.end() ? nullptr : &*it;
}

bool Component::HasMethod(std::string_view name) const {
  return FindMethod(name) != nullptr;
}

// An unknown name is ignored without a log; Invoke and InvokeRepeating report it when the timer is
// set.
void Component::CallMethod(const std::string& name) {
  const Method* m = FindMethod(name);
  if (!m) return;
  // Copy: the method may re-register itself.
  if (m->member) {
    auto fn = m->member;
    fn(*this);
  } else if (m->plain) {
    auto fn = m->plain;
    fn();
  }
}

void Component::Invoke(const std::string& name, float delaySeconds) {
  Engine& engine = Engine::Current();
  if (!HasMethod(name)) {
    engine.log().LogError("Trying to Invoke method: " + typeName() + "." + name + " couldn't be called.");
    return;
  }
  // A rate of 0 makes a one-shot timer, which is why InvokeRepeating refuses it.
  engine.timers().Add(*this, name, delaySeconds, 0.0);
}

void Component::InvokeRepeating(const std::string& name, float delaySeconds, float rateSeconds) {
  Engine& engine = Engine::Current();
  // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
  if (!(rateSeconds > 0.0f)) {
    engine.log().LogError("InvokeRepeating: " + typeName() + "." + name + " needs a repeat rate above 0.");
    return;
  }
  if (!HasMethod(name)) {
    engine.log().LogError("Trying to Invoke method: " + typeName() + "." + name + " couldn't be called.");
    return;
  }
  engine.timers().Add(*this, name, delaySeconds, rateSeconds);
}

void Component::CancelInvoke(std::string_view name) {
  Engine::Current().timers().Cancel(*this, name);
}
void Component::CancelInvoke() {
  Engine::Current().timers().CancelAll(*this);
}
bool Component::IsInvoking(std::string_view name) const {
  return Engine::Current().timers().IsInvoking(*this, name);
}
bool Component::IsInvoking() const {
  return Engine::Current().timers().IsInvoking(*this);
}

std::string Component::typeName() const {
  std::string registered = ComponentRegistry::Global().TypeNameOf(*this);
  if (!registered.empty()) return registered;
  // typeid on the object gives its most derived type, not Component.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : mangled;
  // __cxa_demangle allocates with malloc, so the buffer is ours to free once copied into out; free
  // accepts the nullptr of a failed call.
  std::free(demangled);
  // Drop namespaces: "platform::engine::Transform" reads "Transform".
  if (auto pos = out.rfind("::"); pos != std::string::npos && out.find('<') == std::string::npos) {
    // Names with template arguments stay whole, since the last "::" may lie inside them:
    // "a::Box<b::Item>" would be cut to "Item>".
    out = out.substr(pos + 2);
  }
  return out;
}

}  // namespace platform::engine
