// Component: behaviour attached to a SceneObject, with the engine's lifecycle hooks, routines and
// timers by method name. Main thread only.
//
// Lifecycle (see Engine.h for the frame order):
//   Awake      once, when the component first belongs to an object that is active in the hierarchy
//              (in AddComponent, or when the object is activated; for scene builds and Instantiate
//              after the whole tree exists).
//   OnEnable   after Awake and on every later enable / activation; OnDisable on the way back.
//   Start      once, in the start phase of the next frame, before the first FixedUpdate/Update.
//   FixedUpdate / Update / LateUpdate / OnGUI   every frame while enabled and active (after Start).
//   OnDestroy  when destroyed (only if Awake ran).
//   OnApplicationPause/Focus/Quit  on every awake component when the app lifecycle changes.
//   OnRenderImage  called by the render layer on components of a camera's object.
// An exception escaping any hook is caught and logged as an exception; the frame goes on.
//
// Timers by method name: RegisterMethod("Name", &MyComponent::Name) (or any function), then
// Invoke("Name", delay) / InvokeRepeating("Name", delay, rate). Times are scaled seconds; a timer runs
// in the timer phase of the first frame at or after its time, never in the frame it was set (so a 0 s
// timer runs in the next frame). Timers keep running while the object is inactive or the component is
// disabled (as routines do not); they end with the component or with CancelInvoke.
//
// Cloning: Instantiate copies a component with its copy constructor (captured by AddComponent when
// the type is copy constructible). A type that is not copyable declares
// `static constexpr bool kCloneable = false;` or overrides Clone(). Handles among the fields are
// re-pointed into the copied tree automatically; OnCloned() can fix anything else (raw pointers).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/EngineObject.h"
#include "platform/engine/Routine.h"

namespace platform::engine {

class SceneObject;
class Transform;
class CloneMap;
class RenderImage;  // defined by the render layer
class ComponentList;

class Component : public EngineObject {
 public:
  ~Component() override;

  // --- Lifecycle hooks ------------------------------------------------------------------------------
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults do nothing and say so, so that the engine's per-frame passes skip the types without the
  // hook. An override that calls one of these counts as having none.
  virtual void FixedUpdate() { unusedPasses_ |= kFixedUpdatePass; }
  virtual void Update() { unusedPasses_ |= kUpdatePass; }
  virtual void LateUpdate() { unusedPasses_ |= kLateUpdatePass; }
  virtual void OnGUI() { unusedPasses_ |= kOnGUIPass; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}
  // The default does nothing and says so through DefaultImageHookRan, so that cameras learn which types
  // have no image hook and skip them. An override that calls this one counts as having none.
  virtual void OnRenderImage(RenderImage& source, RenderImage& destination) {
    (void)source;
    (void)destination;
    DefaultImageHookRan() = true;
  }
  // Set by the default OnRenderImage on the calling thread; cleared by the caller before a hook.
  // Process-wide: each thread's flag, cleared by the caller before each hook it asks about.
  static bool& DefaultImageHookRan() {
    thread_local bool ran = false;
    return ran;
  }

  // --- Cloning --------------------------------------------------------------------------------------
  // A field-by-field copy, not yet attached to any object. The default uses the copy constructor
  // captured by AddComponent; nullptr when the type cannot be copied (the clone then lacks it).
  virtual std::unique_ptr<Component> Clone() const;
  // Called on the copy after the whole tree is copied and handles are re-pointed, before Awake.
  virtual void OnCloned(const Component& original, const CloneMap& map) {
    (void)original;
    (void)map;
  }

  // --- Object ---------------------------------------------------------------------------------------
  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Disabled components get no per-frame calls (Transform cannot be disabled).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, awake and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // --- Routines -------------------------------------------------------------------------------------
  // Runs the routine at once up to its first co_await; it then belongs to this component. On an
  // inactive object nothing runs, an error is logged and 0 is answered.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // --- Timers by method name ------------------------------------------------------------------------
  // Registers (or replaces) a method callable by name. Member-function registrations are kept by
  // clones; plain functions are not (they usually capture `this`: register them in Awake).
  void RegisterMethod(const std::string& name, std::function<void()> method);
  template <class T>
  requires std::is_base_of_v<Component, T>
  void RegisterMethod(const std::string& name, void (T::*method)()) {
    RegisterMember(name, [method](Component& self) { (static_cast<T&>(self).*method)(); });
  }
  bool HasMethod(std::string_view name) const;
  // Calls the method after delaySeconds (scaled). An unregistered name logs an error and does nothing.
  void Invoke(const std::string& name, float delaySeconds);
  // Calls it after delaySeconds and then every rateSeconds (> 0; otherwise an error is logged and
  // nothing is scheduled). A frame longer than the rate runs the method once for each period due.
  void InvokeRepeating(const std::string& name, float delaySeconds, float rateSeconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

  // The registered type name (ComponentRegistry) or, when unregistered, a readable C++ type name.
  std::string typeName() const;

 protected:
  Component();
  // Copies what a clone keeps of the base: the enabled flag, member-function registrations and the list it
  // joins while enabled.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  // From the constructor of a kind that per-frame code looks up (renderers, cameras): while the component is
  // enabled on an active object it is in its engine's list of `kind` (ComponentList::NewKind).
  void KeepInListWhileEnabled(int kind) { listKind_ = kind; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Transform;
  friend class InvokeTimers;
  friend class ComponentList;

  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  struct Method {
    std::string name;
    std::function<void()> plain;             // or
    std::function<void(Component&)> member;  // kept by clones
  };
  void RegisterMember(const std::string& name, std::function<void(Component&)> method);
  const Method* FindMethod(std::string_view name) const;
  void CallMethod(const std::string& name);
  void SetCloner(Cloner cloner) { cloner_ = cloner; }

  SceneObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  std::vector<Method> methods_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableNotified_ = false;  // OnEnable delivered, OnDisable not yet
  bool started_ = false;
  bool startQueued_ = false;
  bool awakeQueued_ = false;
  bool isTransform_ = false;
  // The per-frame passes, as bits: those whose default hook ran on this component (its type has none).
  static constexpr std::uint8_t kFixedUpdatePass = 1, kUpdatePass = 2, kLateUpdatePass = 4, kOnGUIPass = 8,
                                kEveryPass = 15;
  std::uint8_t unusedPasses_ = 0;
  std::size_t updateIndex_ = 0;                           // position in the engine's creation-order list
  int listKind_ = 0;                                      // 0: in no list
  ComponentList* list_ = nullptr;                         // the list it is in, while enabled
  std::size_t listIndex_ = static_cast<std::size_t>(-1);  // position in list_ while in it
};

namespace detail {
template <class T>
std::unique_ptr<Component> CloneByCopy(const Component& original) {
  return std::make_unique<T>(static_cast<const T&>(original));
}
template <class T>
constexpr bool ComponentCloneable() {
  if constexpr (requires { T::kCloneable; }) {
    return T::kCloneable;
  } else {
    return std::is_copy_constructible_v<T>;
  }
}
// Live components in creation order (some entries may be null); defined by the engine.
const std::vector<Component*>& LiveComponents();
bool FindableComponent(const Component& c, bool includeInactive);
}  // namespace detail

template <class T>
T* EngineObject::FindObjectOfType(bool includeInactive) {
  for (Component* c : detail::LiveComponents()) {
    if (!c) continue;
    if (T* t = dynamic_cast<T*>(c); t && detail::FindableComponent(*c, includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> EngineObject::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Component* c : detail::LiveComponents()) {
    if (!c) continue;
    if (T* t = dynamic_cast<T*>(c); t && detail::FindableComponent(*c, includeInactive)) out.push_back(t);
  }
  return out;
}

}  // namespace platform::engine

// Component templates need SceneObject; every user of Component gets both.
#include "platform/engine/SceneObject.h"
