/*
 * Owns the scene objects and services of a running world and drives the components through a fixed
 * order of phases in each frame. Components stand in a flat list beside a byte list, ticks_, that
 * says which per-frame hooks each slot still wants; awake, enable, start and destroy keep the two
 * in step. Callbacks may add or destroy objects while a list is being walked, so the loops go by
 * index, hold handles, and leave emptied slots in place until Compact closes them at the end of
 * the frame. Cloning copies a whole object tree and holds back Awake until the copy is complete.
 */
#include "platform/engine/Engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <typeinfo>
#include <unordered_set>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/CloneMap.h"
#include "platform/engine/ComponentList.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/InvokeTimers.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Permissions.h"
#include "platform/engine/Resources.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/StoredSettings.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/WorkerPool.h"

namespace platform::engine {

namespace {
// Process-wide: the engine alive, set by its constructor and put back by its destructor.
Engine* currentEngine = nullptr;
// Added to the frame time when a due time is compared: a destroy due at 1.0 goes in the frame
// whose summed time came out as 0.9999999, not one frame later.
constexpr double kTimeSlack = 1e-6;  // frame times are sums of 1/30 s steps

// __cxa_demangle allocates its answer with malloc, so it is released with free; on failure it
// gives null, which free accepts, and the mangled name is used as it is.
std::string Demangle(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : mangled;
  std::free(d);
  return out;
}

// Handles copied while components are cloned (see Engine::Clone).
class CloneRecorder final : public detail::HandleRecorder {
 public:
  void Added(HandleBase* h) override { handles_.insert(h); }
  void Removed(HandleBase* h) override { handles_.erase(h); }
  const std::unordered_set<HandleBase*>& handles() const { return handles_; }

 private:
  std::unordered_set<HandleBase*> handles_;
};

// Makes `recorder` the active one for the scope.
class RecordingScope {
 public:
  // The recorder active before is put back at the end of the scope, so scopes may nest.
  explicit RecordingScope(detail::HandleRecorder* r) : previous_(detail::activeHandleRecorder) {
    detail::activeHandleRecorder = r;
  }
  ~RecordingScope() { detail::activeHandleRecorder = previous_; }
  RecordingScope(const RecordingScope&) = delete;
  RecordingScope& operator=(const RecordingScope&) = delete;

 private:
  detail::HandleRecorder* previous_;
};
}  // namespace

namespace detail {
const std::vector<Component*>& LiveComponents() {
  return Engine::Current().componentsInOrder();
}
bool FindableComponent(const Component& c, bool includeInactive) {
  const SceneObject& o = c.gameObject();
  if (o.isTemplate()) return false;
  return includeInactive || o.activeInHierarchy();
}
// Clones the whole object that carries the component, then looks up which copy belongs to it. Null
// when the object is already being destroyed or the component could not be copied.
Component* InstantiateComponent(const Component& original, Transform* parent) {
  CloneMap map;
  Handle<SceneObject> copy = Engine::Current().Clone(original.gameObject(), parent, nullptr, nullptr, &map);
  if (!copy) return nullptr;
  return map.Find(&original);
}
}  // namespace detail

// --- Construction and teardown ---------------------------------------------------------------------

Engine::Engine() : Engine(EngineOptions{}) {}

// The order matters. currentEngine is set first, so code that asks for the current engine during
// construction gets this one. The log follows because the queue, the workers, the resources and
// the settings are handed its pointer, and the queue exists before the permissions that refer to
// it. Engines may nest: each remembers the one before it, so they have to be destroyed in the
// reverse order.
Engine::Engine(const EngineOptions& options)
    : previous_(currentEngine), clock_(options.clockMode, options.frameTime) {
  currentEngine = this;
  log_ = std::make_unique<EngineLog>();
  mainThread_ = std::make_unique<MainThreadQueue>(log_.get());
  mainThread_->SetMainThread(std::this_thread::get_id());
  input_ = std::make_unique<Input>();
  screen_ = std::make_unique<Screen>();
  workers_ = std::make_unique<WorkerPool>(options.workerThreads, log_.get());
  permissions_ = std::make_unique<Permissions>(*mainThread_);
  lifecycle_ = std::make_unique<AppLifecycle>();
  resources_ = std::make_unique<Resources>(log_.get());
  settings_ = std::make_unique<StoredSettings>([r = resources_.get()] { return r->persistentDataPath(); },
                                               log_.get());
  routines_ = std::make_unique<RoutineScheduler>(*this);
  timers_ = std::make_unique<InvokeTimers>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  templates_ = std::make_unique<TemplateRegistry>(*this);
  // Set last, since the lookup holds a raw pointer to the templates; the destructor takes it out
  // again.
  resources_->SetTemplateLookup([t = templates_.get()](std::string_view path) { return t->Get(path).get(); });
}

Engine::~Engine() {
  tearingDown_ = true;
  // Routines first: their frames refer to the components.
  routines_->Clear();
  timers_->Clear();
  // Every object, roots first in creation order (children go with their roots), templates included.
  // OnDestroy may create objects or start routines: repeat until nothing is left.
  for (int round = 0; round < 8 && liveObjects_ > 0; ++round) {
    // Indexes stay valid here because DestroyObjectNow empties a slot and does not erase it, and
    // objects created by OnDestroy are appended and met later in the loop. The limit of eight
    // rounds stops an OnDestroy that creates a new object each time; what is left then goes with
    // objects_.clear().
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      SceneObject* o = objects_[i].get();
      if (o && !o->transform().parent()) DestroyObjectNow(*o);
    }
    routines_->Clear();
    timers_->Clear();
  }
  templates_->Clear();
  pendingStart_.clear();
  pendingAwake_.clear();
  deferredDestroys_.clear();
  hooks_.clear();
  objects_.clear();
  components_.clear();
  ticks_.clear();
  resources_->SetTemplateLookup(nullptr);
  // Jobs may still post to the main thread queue: stop them, then drop what they posted.
  workers_->Shutdown();
  mainThread_->Clear();
  currentEngine = previous_;
}

// For code that cannot work without an engine: it ends the process when there is none.
// CurrentOrNull is for callers that can go on without one.
Engine& Engine::Current() {
  if (!currentEngine) {
    std::fprintf(stderr, "platform::engine::Engine::Current(): no engine exists\n");
    std::abort();
  }
  return *currentEngine;
}

Engine* Engine::CurrentOrNull() {
  return currentEngine;
}

ComponentRegistry& Engine::registry() {
  return ComponentRegistry::Global();
}

// --- The frame ------------------------------------------------------------------------------------

void Engine::RunFrame() {
  assert(mainThread_->IsMainThread() && "Engine::RunFrame runs on the thread that made the engine");
  // A callback that calls RunFrame would move the clock and walk lists that the outer frame is
  // still walking, so the inner call does nothing but log.
  if (inFrame_) {
    log_->LogError("Engine::RunFrame called from inside a frame; ignored");
    return;
  }
  inFrame_ = true;
  if (!callbackTiming_) {
    RunFramePhases();
  } else {
    // Contexts of under 0.1 ms are no frame's cause worth a line.
    CallbackTimer timer(0.1, callbackLeftOut_, callbackTicks_);
    RunFramePhases();
    lastFrameCause_ = {timer.longest(), timer.longestMs()};
    // rfind with position 0 tests whether the text starts with the prefix. DescribeFrame writes
    // that prefix, so the two strings have to change together.
    if (lastFrameCause_.what.rfind("in frame ", 0) == 0)
      lastFrameCause_.what = "the engine's own frame work, outside every callback";
  }
  inFrame_ = false;
}

// phaseIndex_ names the phase being run and is 0 outside the phases. frameTime_ is read once after
// the clock has moved, so timers, routines and destroys of one frame all compare against the same
// time.
void Engine::RunFramePhases() {
  // What is logged during the frame is traced to it ("in frame 12").
  LogContext frameContext("frame", this, &DescribeFrame);
  const std::int64_t frame = [&] {
    phaseIndex_ = 1;  // clock
    fixedStepsThisFrame_ = clock_.AdvanceFrame();
    frameTime_ = clock_.time();
    return clock_.frameCount();
  }();
  // The frame order. Keep in step with the list in Engine.h.
  phaseIndex_ = 2;
  RunHooks(FramePhase::BeforeInput);
  phaseIndex_ = 3;
  SafeCall("Input", [&] { input_->BeginFrame(); });
  phaseIndex_ = 4;
  RunHooks(FramePhase::AfterInput);
  phaseIndex_ = 5;
  RunLifecycleEvents();
  phaseIndex_ = 6;
  SafeCall("MainThreadQueue", [&] { mainThread_->Drain(); });
  phaseIndex_ = 7;
  SafeCall("SceneManager", [&] { scenes_->ProcessPending(); });
  phaseIndex_ = 8;
  // Start comes before the fixed steps and Update, so a component has been started before its
  // first hook of either kind. One that is added during Update is started in the next frame and
  // gets no per-frame hook until then.
  RunStartPhase();
  phaseIndex_ = 9;
  RunFixedSteps(fixedStepsThisFrame_);
  phaseIndex_ = 10;
  RunUpdate();
  phaseIndex_ = 11;
  RunHooks(FramePhase::AfterUpdate);
  phaseIndex_ = 12;
  timers_->RunDue(frame, frameTime_);
  phaseIndex_ = 13;
  routines_->ResumeFramePass(frame, frameTime_, clock_.realtimeSinceStartup());
  phaseIndex_ = 14;
  RunLateUpdate();
  phaseIndex_ = 15;
  RunHooks(FramePhase::AfterLateUpdate);
  phaseIndex_ = 16;
  RunHooks(FramePhase::Render);
  phaseIndex_ = 17;
  RunOnGUI();
  phaseIndex_ = 18;
  routines_->ResumeEndOfFrame();
  phaseIndex_ = 19;
  RunHooks(FramePhase::EndOfFrame);
  phaseIndex_ = 20;
  // An object given to RequestDestroy in Update is still there for LateUpdate, Render and OnGUI of
  // the same frame and goes only here.
  RunDeferredDestroys();
  phaseIndex_ = 21;
  RunHooks(FramePhase::AfterFrame);
  // No loop over the components or objects is running at this point, so slots may move.
  Compact();
  phaseIndex_ = 0;
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i)
    RunFrame();
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> fn) {
  const int id = nextHookId_++;
  hooks_.push_back(Hook{id, phase, std::move(fn)});
  return id;
}

// Only marks the hook with id 0, because a running pass goes through hooks_ by index and erasing
// would shift the entries under it. A marked hook that the pass has not reached yet is no longer
// called.
void Engine::RemoveFrameHook(int id) {
  for (Hook& h : hooks_) {
    if (h.id == id) {
      h.id = 0;  // removed; dropped when no pass is running
      hooksDirty_ = true;
    }
  }
  if (hookDepth_ == 0) CompactHooks();
}

void Engine::CompactHooks() {
  if (!hooksDirty_) return;
  hooksDirty_ = false;
  std::erase_if(hooks_, [](const Hook& h) { return h.id == 0; });
}

// The count is taken before the loop, so a hook added by a hook of this pass first runs in a later
// pass. Hooks of one phase run in the order they were added. hookDepth_ counts passes inside
// passes; only the outermost one drops the removed entries.
void Engine::RunHooks(FramePhase phase) {
  ++hookDepth_;
  const std::size_t n = hooks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (hooks_[i].id == 0 || hooks_[i].phase != phase) continue;
    // Copy: the hook may add hooks (reallocating) or remove itself.
    std::function<void()> fn = hooks_[i].fn;
    SafeCall(ToString(phase), fn);
  }
  --hookDepth_;
  if (hookDepth_ == 0) CompactHooks();
}

void Engine::RunLifecycleEvents() {
  if (!lifecycle_->hasEvents()) return;
  for (const LifecycleEvent& e : lifecycle_->TakeEvents()) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      // The component's own enabled flag is not asked: a disabled component on an active object
      // hears these events too, once it is awake.
      if (!c || c->isTransform_ || !c->awoken_ || !c->owner_->activeInHierarchy_) continue;
      switch (e.type) {
        case LifecycleEventType::Pause:
          SafeCall(
              "OnApplicationPause", [&] { c->OnApplicationPause(e.value); }, c);
          break;
        case LifecycleEventType::Focus:
          SafeCall(
              "OnApplicationFocus", [&] { c->OnApplicationFocus(e.value); }, c);
          break;
        case LifecycleEventType::Quit:
          SafeCall(
              "OnApplicationQuit", [&] { c->OnApplicationQuit(); }, c);
          break;
      }
    }
    // What the components stored on their way to the background or out is written now: a paused app
    // may be killed without another frame.
    if (e.type == LifecycleEventType::Quit || (e.type == LifecycleEventType::Pause && e.value))
      SaveSettingsIfChanged();
  }
}

void Engine::SaveSettingsIfChanged() {
  // On the settings' own thread: the frame does not wait for the disk (a flushed write takes tens of
  // milliseconds). A failure is logged there and the values stay to retry.
  if (!settings_->dirty()) return;
  LogContext context("stored settings save");
  settings_->SaveInBackground();
}

void Engine::RunStartPhase() {
  // Starts queued while this runs (a Start that adds components) run in the same pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    // Taken by value: a Start that adds components can make pendingStart_ reallocate, which would
    // leave a reference dangling.
    Handle<Component> h = pendingStart_[i];
    Component* c = h.get();
    if (!c) continue;
    c->startQueued_ = false;
    if (c->started_ || !c->enableNotified_) continue;  // disabled meanwhile: queued again on enable
    // Set before the call, so a Start that switches its own component off and on again does not
    // queue it a second time.
    c->started_ = true;
    UpdateTicks(*c);
    SafeCall(
        "Start", [&] { c->Start(); }, c);
  }
  pendingStart_.clear();
}

// Calls one hook on the components whose tick byte has the pass bit. Multiplying by
// 0x0101010101010101 repeats the bit in all eight bytes: a pass of 2 gives 0x0202020202020202, and
// a zero AND with eight tick bytes means none of them wants the pass.
void Engine::RunPass(std::uint8_t pass, const char* what, void (Component::*hook)()) {
  // Most components have no hook in a pass: their entries are skipped eight at a time.
  const std::uint64_t inPass = pass * 0x0101010101010101ull;
  for (std::size_t i = 0; i < ticks_.size(); ++i) {
    // Only whole blocks are tested. With 20 entries the blocks start at 0 and 8, and entries 16 to
    // 19 are looked at singly. After a skipped block, i += 7 and the loop's own step lead to the
    // next block.
    if (i % 8 == 0 && i + 8 <= ticks_.size()) {
      std::uint64_t eight;
      // memcpy reads the eight bytes without breaking the alignment and aliasing rules that a
      // pointer cast would.
      std::memcpy(&eight, ticks_.data() + i, sizeof eight);
      if ((eight & inPass) == 0) {
        i += 7;
        continue;
      }
    }
    // Read again right before the call, so a component disabled by an earlier hook of this pass is
    // passed over, even inside a block that was already tested.
    if (!(ticks_[i] & pass)) continue;
    Component* c = components_[i];
    SafeCall(
        what, [&] { (c->*hook)(); }, c);
    // The default hook ran: the component's type has none, and the pass skips it from now on. (A component
    // destroyed by its own hook has left its slot.)
    if (components_[i] == c && (c->unusedPasses_ & pass)) ticks_[i] &= static_cast<std::uint8_t>(~pass);
  }
}

// A frame may have no step or several. Fixed routines resume inside the step, between
// BeginFixedStep and EndFixedStep, after FixedUpdate and the step hooks.
void Engine::RunFixedSteps(int steps) {
  for (int s = 0; s < steps; ++s) {
    clock_.BeginFixedStep();
    RunPass(Component::kFixedUpdatePass, "FixedUpdate", &Component::FixedUpdate);
    RunHooks(FramePhase::FixedStep);
    routines_->ResumeFixedStep();
    clock_.EndFixedStep();
  }
}

void Engine::RunUpdate() {
  RunPass(Component::kUpdatePass, "Update", &Component::Update);
}

void Engine::RunLateUpdate() {
  RunPass(Component::kLateUpdatePass, "LateUpdate", &Component::LateUpdate);
}

void Engine::RunOnGUI() {
  RunPass(Component::kOnGUIPass, "OnGUI", &Component::OnGUI);
}

void Engine::RunDeferredDestroys() {
  if (deferredDestroys_.empty()) return;
  std::vector<DeferredDestroy> later;
  // Destroys requested by OnDestroy of this pass are handled in this pass when due.
  for (std::size_t i = 0; i < deferredDestroys_.size(); ++i) {
    // Copied out because DestroyNow can run OnDestroy, which may append to this vector and
    // reallocate it.
    DeferredDestroy d = deferredDestroys_[i];
    EngineObject* o = d.object.get();
    // An object requested twice stands here twice: the first due entry destroys it, and the handle
    // of the other is then empty.
    if (!o) continue;
    if (d.atTime <= frameTime_ + kTimeSlack) {
      DestroyNow(o);
    } else {
      later.push_back(std::move(d));
    }
  }
  // Replaces the whole list, which also drops the entries handled above; those not yet due wait
  // for the next frame.
  deferredDestroys_ = std::move(later);
}

// Closes the emptied slots and keeps the order of the rest, so hooks go on running in registration
// order. Slots A, null, B become A, B, and B's updateIndex_ goes from 2 to 1. The tick bytes are
// rebuilt from the components, whose unusedPasses_ remembers which hooks were found to be missing.
// deadSlots_ counts objects as well as components, so either kind triggers the work.
void Engine::Compact() {
  if (deadSlots_ == 0) return;
  deadSlots_ = 0;
  std::erase(components_, nullptr);
  ticks_.assign(components_.size(), 0);
  for (std::size_t i = 0; i < components_.size(); ++i) {
    components_[i]->updateIndex_ = i;
    UpdateTicks(*components_[i]);
  }
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o; });
  for (std::size_t i = 0; i < objects_.size(); ++i)
    objects_[i]->objectIndex_ = i;
}

void Engine::LogCallbackException(const char* what, std::exception_ptr e,
                                  const Component* component) noexcept {
  LogContext context(what, component, component ? &DescribeCallback : nullptr);
  LogCaughtException(e);
}

void Engine::LogCaughtException(std::exception_ptr e) noexcept {
  try {
    std::string message;
    try {
      // The type and text behind an exception_ptr can only be read by throwing it again and
      // catching it.
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      message = Demangle(typeid(ex).name()) + ": " + ex.what();
    } catch (...) {
      message = "unknown exception";
    }
    log_->Write(LogType::Exception, message, LogContext::CurrentTrace());
  } catch (...) {
    // Logging itself failed (out of memory): nothing sensible is left to do.
  }
}

std::string Engine::DescribeCallback(const void* component, const char* what) {
  const auto* c = static_cast<const Component*>(component);
  std::string line = c->typeName() + "." + (what ? what : "?");
  // A component that is not attached to an object has no name to give.
  if (c->owner_) line += " on '" + c->name() + "'";
  return line;
}

std::string Engine::DescribeFrame(const void* engine, const char* what) {
  (void)what;
  return "in frame " + std::to_string(static_cast<const Engine*>(engine)->clock_.frameCount());
}

// --- Objects and components -----------------------------------------------------------------------

SceneObject& Engine::NewObject(std::string name) {
  std::unique_ptr<SceneObject> owned(new SceneObject(std::move(name)));
  SceneObject& o = *owned;
  // Set before the activity is worked out below, which depends on the scene.
  o.sceneHandle_ = scenes_->creationSceneHandle();
  o.objectIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  ++liveObjects_;
  auto transform = std::make_unique<Transform>();
  transform->SetCloner(&detail::CloneByCopy<Transform>);
  o.AttachComponent(std::move(transform));
  // An object of the template scene is inactive whatever its own flag says, so the components of a
  // template are not woken, enabled or given per-frame hooks.
  o.activeInHierarchy_ = o.activeSelf_ && o.sceneHandle_ != SceneManager::kTemplateSceneHandle;
  if (o.activeInHierarchy_) AwakeAndEnable(*o.transform_);
  return o;
}

// Slot i of components_ and slot i of ticks_ describe the same component, so both grow together.
// The byte stays 0 until the component has been started.
void Engine::RegisterComponent(Component& c) {
  c.updateIndex_ = components_.size();
  components_.push_back(&c);
  ticks_.push_back(0);
  UpdateTicks(c);
  ++liveComponents_;
}

// Cuts the ties to a component that is about to be freed: its routines, its timers, its log
// context, its slot and its handles. The memory itself belongs to the object's component list, and
// the caller releases it afterwards.
void Engine::ReleaseComponent(Component& c) {
  routines_->ReleaseOwner(c);
  timers_->CancelAll(c);
  // A callback of c may still be on the stack (DestroyImmediate from inside it): its log lines stop
  // naming the component, which is about to be freed.
  LogContext::Forget(&c);
  if (c.updateIndex_ < components_.size() && components_[c.updateIndex_] == &c) {
    // Emptied and not erased, since a pass may be walking the list right now; Compact removes the
    // slot later.
    components_[c.updateIndex_] = nullptr;
    ticks_[c.updateIndex_] = 0;
    ++deadSlots_;
  }
  --liveComponents_;
  // Handles to the component are empty from here on, which is how callers holding one notice that
  // it died in a callback.
  c.token_->object = nullptr;
}

// To be called after each change of started_ or enableNotified_. A started and enabled component
// gets every pass except those its type turned out not to have; anything else, transforms
// included, gets 0. The index check leaves a component without a slot of its own alone.
void Engine::UpdateTicks(const Component& c) {
  if (c.updateIndex_ < components_.size() && components_[c.updateIndex_] == &c)
    ticks_[c.updateIndex_] = !c.isTransform_ && c.started_ && c.enableNotified_
                                 ? static_cast<std::uint8_t>(Component::kEveryPass & ~c.unusedPasses_)
                                 : 0;
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  pendingStart_.emplace_back(&c);
}

// Runs Awake once in a component's life, then OnEnable if it should be enabled. Awake does not
// depend on the enabled flag, so a disabled component on an active object is woken but not
// enabled. During a deferral the component is only queued, at most once at a time.
void Engine::AwakeAndEnable(Component& c) {
  if (awakeDeferral_ > 0) {
    if (!c.awakeQueued_) {
      c.awakeQueued_ = true;
      pendingAwake_.emplace_back(&c);
    }
    return;
  }
  // Awake may destroy its own component; after that c must not be touched.
  Handle<Component> alive(&c);
  if (!c.awoken_) {
    c.awoken_ = true;
    SafeCall(
        "Awake", [&] { c.Awake(); }, &c);
    if (!alive) return;
  }
  // Checked after Awake, which may have disabled the component or switched its object off.
  if (c.enabled_ && !c.enableNotified_ && c.owner_->activeInHierarchy_) Enable(c);
}

// enableNotified_ pairs the callbacks: OnEnable is not repeated without an OnDisable between, and
// Disable does nothing for a component that was not enabled. It is set before the callback, so an
// OnEnable that disables its own component is answered by OnDisable at once.
void Engine::Enable(Component& c) {
  if (c.enableNotified_) return;
  c.enableNotified_ = true;
  UpdateTicks(c);
  // Kind 0 stands for a component that is kept in no list.
  if (c.listKind_ != 0) ListOfKind(c.listKind_).Add(c);
  Handle<Component> alive(&c);
  SafeCall(
      "OnEnable", [&] { c.OnEnable(); }, &c);
  // OnEnable may have destroyed or disabled the component, so both are asked again before Start is
  // queued.
  if (alive && c.enableNotified_ && !c.started_ && !c.isTransform_) QueueStart(c);
}

// The kind is the index, so asking for kind 3 first makes room for four entries and fills only the
// last. The lists are held by pointer: growing lists_ does not move them, and the list_ pointers
// in the components stay good.
ComponentList& Engine::ListOfKind(int kind) {
  if (kind >= static_cast<int>(lists_.size())) lists_.resize(static_cast<std::size_t>(kind) + 1);
  auto& list = lists_[static_cast<std::size_t>(kind)];
  if (!list) list = std::make_unique<ComponentList>();
  return *list;
}

// The list behind the reference changes as components are enabled and disabled, and a removal
// moves the last one into the gap. A caller whose loop can cause that should walk a copy.
const std::vector<Component*>& Engine::EnabledOfKind(int kind) {
  return ListOfKind(kind).items();
}

// The component has left the passes and its kind's list before OnDisable runs, so the callback
// already sees it gone from there.
void Engine::Disable(Component& c) {
  if (!c.enableNotified_) return;
  c.enableNotified_ = false;
  UpdateTicks(c);
  if (c.list_) c.list_->Remove(c);
  SafeCall(
      "OnDisable", [&] { c.OnDisable(); }, &c);
}

// Deferrals nest, and only the end of the outermost one wakes the queued components, in the order
// they were queued. Code that builds a tree can therefore finish it before any Awake in it looks
// around.
void Engine::WithAwakeDeferred(const std::function<void()>& fn) {
  ++awakeDeferral_;
  SafeCall("build", fn);
  if (--awakeDeferral_ > 0) return;
  // Awake of one may add components: those run at once (the deferral is over).
  for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
    Handle<Component> h = pendingAwake_[i];
    Component* c = h.get();
    if (!c) continue;
    c->awakeQueued_ = false;
    // A component whose object is inactive is dropped from the queue here; Activate wakes it when
    // the object is switched on.
    if (c->owner_->activeInHierarchy_) AwakeAndEnable(*c);
  }
  pendingAwake_.clear();
}

namespace {
// Parents come before their children, siblings in order. DestroyObjectNow walks the result
// backwards to free children first.
void CollectSubtree(SceneObject& o, std::vector<Handle<SceneObject>>& out) {
  out.emplace_back(&o);
  for (Transform* child : o.transform().children())
    CollectSubtree(child->gameObject(), out);
}
// A snapshot to walk while callbacks add or remove components; those removed meanwhile show up as
// empty handles.
std::vector<Handle<Component>> ComponentHandles(const SceneObject& o) {
  std::vector<Handle<Component>> out;
  for (Component* c : o.components())
    out.emplace_back(c);
  return out;
}
}  // namespace

// An object is active when its own flag is set and its parent is active; a root counts as having
// an active parent unless it is in the template scene. Without a change of that result no callback
// runs.
void Engine::RefreshActive(SceneObject& object) {
  Transform* parent = object.transform().parent();
  const bool parentActive = parent ? parent->gameObject().activeInHierarchy_
                                   : object.sceneHandle_ != SceneManager::kTemplateSceneHandle;
  const bool now = object.activeSelf_ && parentActive;
  if (now == object.activeInHierarchy_) return;
  if (now) {
    Activate(object);
  } else {
    Deactivate(object);
  }
}

void Engine::Activate(SceneObject& object) {
  // Flags first for the whole subtree, then the callbacks in hierarchy order.
  std::vector<Handle<SceneObject>> changed;
  // Depth first with an explicit stack. Children are pushed in reverse, so with children A and B,
  // A is popped first and its whole subtree comes before B.
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->activeInHierarchy_ = true;
    changed.emplace_back(o);
    const auto& kids = o->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      // A child switched off by its own flag stops the walk, and everything below it stays
      // inactive.
      if ((*it)->gameObject().activeSelf_) stack.push_back(&(*it)->gameObject());
    }
  }
  for (const Handle<SceneObject>& h : changed) {
    for (const Handle<Component>& ch : ComponentHandles(*h.get())) {
      Component* c = ch.get();
      if (!c || !h || !h->activeInHierarchy_) continue;
      AwakeAndEnable(*c);
    }
  }
}

void Engine::Deactivate(SceneObject& object) {
  std::vector<Handle<SceneObject>> changed;
  std::vector<SceneObject*> stack{&object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // What was inactive already had its components disabled earlier, and so had everything under
    // it.
    if (!o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = false;
    changed.emplace_back(o);
    const auto& kids = o->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  for (const Handle<SceneObject>& h : changed) {
    if (!h) continue;
    for (const Handle<Component>& ch : ComponentHandles(*h.get())) {
      Component* c = ch.get();
      if (!c) continue;
      Disable(*c);
      // Routines end with the activity of their object; timers do not.
      routines_->StopAll(*c);
    }
  }
}

// --- Destroy --------------------------------------------------------------------------------------

void Engine::RequestDestroy(EngineObject* object, float delaySeconds) {
  if (object->destroying_) return;
  // A transform lives as long as its object, because hierarchy code calls transform() without
  // asking whether there is one.
  if (auto* c = dynamic_cast<Component*>(object); c && c->isTransform_) {
    log_->LogError("Destroying the transform component is not permitted. Destroy the scene object '" +
                   c->name() + "' instead.");
    return;
  }
  object->destroyRequested_ = true;
  // Without a positive delay the time is minus infinity, so the next destroy pass takes it
  // whatever the clock says. Otherwise the delay counts from the time of the current frame: 0.5
  // asked for at 2.0 is due at 2.5.
  const double at =
      delaySeconds > 0.0f ? frameTime_ + delaySeconds : -std::numeric_limits<double>::infinity();
  deferredDestroys_.push_back(DeferredDestroy{Handle<EngineObject>(object), at});
}

void Engine::DestroyNow(EngineObject* object) {
  if (auto* o = dynamic_cast<SceneObject*>(object)) {
    DestroyObjectNow(*o);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (c->isTransform_) {
      log_->LogError("Destroying the transform component is not permitted. Destroy the scene object '" +
                     c->name() + "' instead.");
      return;
    }
    DestroyComponentNow(*c);
  }
}

void Engine::DestroyObjectNow(SceneObject& object) {
  if (object.destroying_) return;
  std::vector<Handle<SceneObject>> tree;
  CollectSubtree(object, tree);
  // The whole tree is marked before the first callback, so an OnDisable or OnDestroy that destroys
  // an object of this tree returns at once and does not start a second teardown.
  for (const auto& h : tree)
    h->destroying_ = true;
  // OnDisable of what was enabled, then OnDestroy of what was awake, in hierarchy order.
  for (const auto& h : tree) {
    if (!h) continue;
    for (const Handle<Component>& ch : ComponentHandles(*h.get())) {
      if (Component* c = ch.get()) {
        c->destroying_ = true;
        Disable(*c);
      }
    }
  }
  // A second walk, so that every component found above was disabled before the first OnDestroy.
  // Components that were never awake get no OnDestroy.
  for (const auto& h : tree) {
    if (!h) continue;
    for (const Handle<Component>& ch : ComponentHandles(*h.get())) {
      Component* c = ch.get();
      if (c && c->awoken_)
        SafeCall(
            "OnDestroy", [&] { c->OnDestroy(); }, c);
    }
  }
  // The callbacks may have added children: take the tree again, then free it bottom-up.
  tree.clear();
  CollectSubtree(object, tree);
  // Takes the root out of its parent's child list, which would otherwise keep a pointer to a freed
  // transform.
  object.transform().Unlink();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject* o = it->get();
    if (!o) continue;
    for (const auto& c : o->components_)
      ReleaseComponent(*c);
    o->token_->object = nullptr;
    const std::size_t index = o->objectIndex_;
    if (index < objects_.size() && objects_[index].get() == o) {
      // Moved into a local so the slot is already empty when the object's destructor runs.
      std::unique_ptr<SceneObject> dying = std::move(objects_[index]);
      ++deadSlots_;
      --liveObjects_;
      // Children's transforms point at freed parents only after their own release: unlink first.
      dying->transform().children_.clear();
    }
  }
}

void Engine::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  // OnDisable or OnDestroy may destroy the owning object and this component with it; the handle
  // tells, and nothing is left to do then.
  Handle<Component> alive(&c);
  Disable(c);
  if (alive && c.awoken_)
    SafeCall(
        "OnDestroy", [&] { c.OnDestroy(); }, &c);
  if (!alive) return;
  SceneObject& o = *c.owner_;
  ReleaseComponent(c);
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
  if (it != o.components_.end()) {
    // Taken out of the list before it is freed, so the destructor runs when the object no longer
    // holds the component.
    std::unique_ptr<Component> dying = std::move(*it);
    o.components_.erase(it);
  }
}

// --- Scenes ---------------------------------------------------------------------------------------

void Engine::KeepAcrossScenes(SceneObject& object) {
  if (object.transform().parent()) {
    log_->LogWarning(
        "DontDestroyOnLoad only works for root scene objects or components on root scene objects ('" +
        object.name() + "' has a parent).");
    return;
  }
  // Moving a template out of its scene would let RefreshActive treat it as a live root and wake
  // it.
  if (object.sceneHandle_ == SceneManager::kTemplateSceneHandle) return;
  object.sceneHandle_ = scenes_->keptSceneHandle();
}

// --- Cloning --------------------------------------------------------------------------------------

Handle<SceneObject> Engine::Clone(const SceneObject& original, Transform* parent, const Vector3* position,
                                  const Quaternion* rotation, CloneMap* mapOut) {
  if (original.destroying_) return {};
  CloneMap map;
  CloneRecorder recorder;
  std::vector<std::pair<const Component*, Component*>> copies;
  Handle<SceneObject> result;

  // Copies one object and then its children. Each source is entered in the map with its copy,
  // which later serves to re-point handles and to find the copy of a given component. Nothing
  // wakes meanwhile, as the whole run is inside WithAwakeDeferred.
  std::function<SceneObject&(const SceneObject&, Transform*)> copyTree =
      [&](const SceneObject& src, Transform* dstParent) -> SceneObject& {
    SceneObject& dst = NewObject(src.name_);
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.isStatic_ = src.isStatic_;
    dst.hideFlags_ = src.hideFlags_;
    map.Add(&src, &dst);
    const Transform& srcT = src.transform();
    // A derived transform is copied by its own cloner and attached. If that fails, the object
    // keeps the plain transform NewObject gave it, and the local pose is copied below in either
    // case.
    if (typeid(srcT) != typeid(Transform)) {
      std::unique_ptr<Component> t;
      try {
        t = srcT.Clone();
      } catch (...) {
        LogCallbackException("Clone", std::current_exception(), &srcT);
      }
      if (t) {
        t->cloner_ = srcT.cloner_;
        dst.AttachComponent(std::move(t));
      }
    }
    dst.transform().localPosition_ = srcT.localPosition_;
    dst.transform().localRotation_ = srcT.localRotation_;
    dst.transform().localScale_ = srcT.localScale_;
    dst.transform().Moved();
    map.Add(&srcT, &dst.transform());
    copies.emplace_back(&srcT, &dst.transform());
    // Linked before RefreshActive, which judges the copy by its parent.
    if (dstParent) dst.transform().Link(dstParent);
    dst.activeSelf_ = src.activeSelf_;
    RefreshActive(dst);
    for (const auto& c : src.components_) {
      if (c->isTransform_) continue;
      std::unique_ptr<Component> copy;
      try {
        copy = c->Clone();
      } catch (...) {
        LogCallbackException("Clone", std::current_exception(), c.get());
      }
      if (!copy) {
        log_->LogError("Instantiate: component " + c->typeName() + " on '" + src.name_ +
                       "' cannot be copied; the clone has none");
        continue;
      }
      const Component& made = *copy;
      const Component& source = *c;
      // The cloner fits one exact type, so it is handed on only if the copy has the type of its
      // source.
      if (typeid(made) == typeid(source)) copy->cloner_ = c->cloner_;
      Component* raw = copy.get();
      dst.AttachComponent(std::move(copy));
      map.Add(c.get(), raw);
      copies.emplace_back(c.get(), raw);
    }
    for (Transform* child : srcT.children_)
      copyTree(child->gameObject(), &dst.transform());
    return dst;
  };

  WithAwakeDeferred([&] {
    // Every handle made while the tree is copied is recorded (and forgotten again when it dies), so
    // the survivors — the fields of the copies — can be re-pointed below.
    std::optional<RecordingScope> recording(std::in_place, &recorder);
    const Vector3 worldPosition = original.transform().position();
    const Quaternion worldRotation = original.transform().rotation();
    // Copied without a parent and attached afterwards. If the parent lies inside the original
    // tree, linking first would add the copy to a child list that is still being walked, and the
    // copy would be copied again without end.
    SceneObject& root = copyTree(original, nullptr);
    root.name_ = original.name_ + "(Clone)";
    result = Handle<SceneObject>(&root);
    if (parent) {
      root.transform().SetParent(parent, false);
    } else {
      // Without a parent the copy is a root, so the original's world pose becomes its local one:
      // an unrotated, unscaled child at local x 1 under a parent at x 10 is cloned to x 11.
      root.transform().localPosition_ = worldPosition;
      root.transform().localRotation_ = worldRotation;
      root.transform().Moved();
    }
    // A given position or rotation is applied last and so replaces what either branch above has
    // set.
    if (position) root.transform().SetPosition(*position);
    if (rotation) root.transform().SetRotation(*rotation);
    // Recording ends before the loop, since a handle made or dropped during it would change the
    // set being walked.
    recording.reset();
    // Handles copied into the clone that point into the original tree now point into the copy.
    for (HandleBase* h : recorder.handles())
      map.RemapInPlace(*h);
    // Runs after all handles are re-pointed, so OnCloned sees a finished tree. Plain transforms
    // are left out: their pose was copied above.
    for (const auto& [from, to] : copies) {
      if (!to->isTransform_ || typeid(*to) != typeid(Transform)) {
        SafeCall(
            "OnCloned", [&, from = from, to = to] { to->OnCloned(*from, map); }, to);
      }
    }
  });
  // Filled only now because the OnCloned calls still used the map. Awake has run by then, unless
  // an outer deferral holds it back, and may have destroyed the copy, in which case the returned
  // handle is empty.
  if (mapOut) *mapOut = std::move(map);
  return result;
}

}  // namespace platform::engine
