// Engine: the one engine instance — owner of every scene object, the frame runner and the engine's
// services (clock, input, screen, log, worker pool, main-thread queue, permissions, app lifecycle,
// scenes, templates, resources, stored settings). Tests make one `Engine engine;` per test: the
// constructor makes it Engine::Current() (what static accessors such as SceneObject::Find use), the
// destructor destroys every object, routine and timer and restores the previous current engine.
// Everything here is main-thread only unless a member says otherwise.
//
// The frame (RunFrame), in this fixed order — the one place it is written down is Engine::RunFrame:
//    1. clock advances (frameCount + 1, deltaTime, time)
//    2. hooks BeforeInput
//    3. input: queued input events apply (Input::BeginFrame)
//    4. hooks AfterInput
//    5. app lifecycle events: OnApplicationPause / OnApplicationFocus / OnApplicationQuit; after a
//       pause (true) or the quit, changed stored settings are saved (written off the main thread)
//    6. main-thread queue drained (completions from other threads: HTTP, host, workers)
//    7. scene loads and unloads requested earlier (Awake/OnEnable of the new objects)
//    8. Start of new components
//    9. for each fixed step due: FixedUpdate, hooks FixedStep (physics), NextFixedStep routines
//   10. Update, in component creation order
//   11. hooks AfterUpdate
//   12. timers by method name (Invoke / InvokeRepeating) that are due
//   13. routines resumed (NextFrame, WaitForSeconds[Realtime], WaitUntil, awaited operations)
//   14. LateUpdate, in creation order
//   15. hooks AfterLateUpdate
//   16. hooks Render (cameras render)
//   17. OnGUI
//   18. EndOfFrame routines
//   19. hooks EndOfFrame
//   20. deferred destroys that are due (Destroy, Destroy with delay)
//   21. hooks AfterFrame
// Components added during a frame get Start in the next frame (before their first Update).
// Hooks of one phase run in the order added; a hook or callback that throws is logged as an exception
// through the engine log and the frame goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EngineClock.h"
#include "platform/engine/FramePhase.h"
#include "platform/engine/Handle.h"
#include "platform/engine/LogContext.h"

namespace platform::engine {

class Input;
class Screen;
class MainThreadQueue;
class EngineLog;
class WorkerPool;
class Permissions;
class AppLifecycle;
class SceneManager;
class Resources;
class StoredSettings;
class TemplateRegistry;
class ComponentRegistry;
class RoutineScheduler;
class InvokeTimers;
class SceneObject;
class Component;
class EngineObject;
class Transform;
class CloneMap;
class ComponentList;
struct Vector3;
struct Quaternion;

struct EngineOptions {
  ClockMode clockMode = ClockMode::Simulated;
  double frameTime = EngineClock::kDefaultFrameTime;  // seconds per simulated frame
  std::size_t workerThreads = 2;
};

class Engine {
 public:
  Engine();
  explicit Engine(const EngineOptions& options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The current engine; aborts with a message when there is none.
  static Engine& Current();
  static Engine* CurrentOrNull();

  // Runs one frame (see the order above) / n frames.
  void RunFrame();
  void RunFrames(int frames);
  bool inFrame() const { return inFrame_; }
  // Scaled time at the start of the current (or last) frame, seconds; 0 before the first frame. Unlike
  // clock().time() it does not switch to the fixed time inside a fixed step.
  double frameTime() const { return frameTime_; }
  // The step of the frame being run (meaningful while inFrame()).
  int framePhaseIndex() const { return phaseIndex_; }

  // Where a frame's time goes, for runs that report their long frames. While on, every frame is timed by
  // callback (CallbackTimer) and lastFrameCause() names the callback with the most time of its own in the
  // last frame, as a log trace names it ("VireSessionManager.Update on 'Trevane'"), or the engine's own
  // work outside every callback. Off by default: it costs two clock reads a callback. `leftOut` (may be
  // null): the main thread's seconds of work done for someone else, which no callback is charged with
  // (CallbackTimer). `ticks` (may be null: the steady clock): the clock the callbacks are timed by.
  void SetCallbackTiming(bool on, CallbackTimer::LeftOut leftOut = nullptr,
                         CallbackTimer::Ticks ticks = nullptr) {
    callbackTiming_ = on;
    callbackLeftOut_ = leftOut;
    callbackTicks_ = ticks;
  }
  struct FrameCause {
    std::string what;  // empty when nothing took a measurable time
    double milliseconds = 0;
  };
  const FrameCause& lastFrameCause() const { return lastFrameCause_; }

  // Extension point for the platform layers: fn runs at `phase` of every frame (FixedStep: every
  // fixed step). Answers an id for RemoveFrameHook. Hooks may be added and removed from inside hooks.
  int AddFrameHook(FramePhase phase, std::function<void()> fn);
  void RemoveFrameHook(int id);

  // --- Services -------------------------------------------------------------------------------------
  EngineClock& clock() { return clock_; }
  Input& input() { return *input_; }
  Screen& screen() { return *screen_; }
  MainThreadQueue& mainThread() { return *mainThread_; }  // Post from any thread
  EngineLog& log() { return *log_; }                      // any thread
  WorkerPool& workers() { return *workers_; }
  Permissions& permissions() { return *permissions_; }
  AppLifecycle& lifecycle() { return *lifecycle_; }
  SceneManager& scenes() { return *scenes_; }
  Resources& resources() { return *resources_; }
  StoredSettings& settings() { return *settings_; }
  TemplateRegistry& templates() { return *templates_; }
  ComponentRegistry& registry();
  RoutineScheduler& routines() { return *routines_; }
  InvokeTimers& timers() { return *timers_; }

  // --- Objects --------------------------------------------------------------------------------------
  std::size_t objectCount() const { return liveObjects_; }  // scene objects alive (templates included)
  std::size_t componentCount() const { return liveComponents_; }
  // Live objects in creation order (may contain nulls for objects destroyed this frame).
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  const std::vector<Component*>& componentsInOrder() const { return components_; }
  // The components of a kind (ComponentList::NewKind) enabled on active objects, in no particular order.
  const std::vector<Component*>& EnabledOfKind(int kind);

  // Runs fn with Awake/OnEnable of newly active components held back until it returns (then they run
  // in attach order). Used for scene builds and Instantiate so that a component's Awake sees the
  // whole tree. Nests.
  void WithAwakeDeferred(const std::function<void()>& fn);

  // Calls fn, catching anything it throws and logging it as an exception through the engine log. While
  // fn runs it is the calling thread's innermost LogContext, so whatever it logs (the exception too)
  // carries a stack trace naming `what` (a literal), the component when given ("Spinner.Update on
  // 'door'"), the callbacks around it and the frame. Every component callback, hook and timer runs
  // through this, so one failing component does not stop the frame. The component may be destroyed
  // inside fn (the trace then keeps only `what`).
  template <class F>
  void SafeCall(const char* what, F&& fn, const Component* component = nullptr) noexcept {
    LogContext context(what, component, component ? &DescribeCallback : nullptr);
    try {
      fn();
    } catch (...) {
      LogCaughtException(std::current_exception());
    }
  }
  // Logs an exception caught outside SafeCall as one of callback `what` of `component` (nullptr when
  // none, or when it is gone; it must be alive when given).
  void LogCallbackException(const char* what, std::exception_ptr e,
                            const Component* component = nullptr) noexcept;
  // The LogContext line of component callback `what`: "<type name>.<what> on '<object name>'".
  static std::string DescribeCallback(const void* component, const char* what);

  // Instantiate's work: clones `original` (see EngineObject::Instantiate); position/rotation, when
  // given, set the copy's world pose; mapOut receives the original-to-copy map.
  Handle<SceneObject> Clone(const SceneObject& original, Transform* parent, const Vector3* position,
                            const Quaternion* rotation, CloneMap* mapOut);

 private:
  friend class EngineObject;
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class SceneManager;
  friend class TemplateRegistry;

  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> fn;
  };
  struct DeferredDestroy {
    Handle<EngineObject> object;
    double atTime;  // scaled time; destroyed at the end of the first frame at or after it
  };

  // Logs e (being handled) as an exception with the calling thread's LogContext trace.
  void LogCaughtException(std::exception_ptr e) noexcept;
  static std::string DescribeFrame(const void* engine, const char* what);
  void SaveSettingsIfChanged();

  void RunFramePhases();
  void RunHooks(FramePhase phase);
  void CompactHooks();
  void RunStartPhase();
  void RunFixedSteps(int steps);
  void RunUpdate();
  void RunLateUpdate();
  void RunOnGUI();
  void RunLifecycleEvents();
  void RunDeferredDestroys();
  void Compact();

  // Object management (called by SceneObject / Component / EngineObject).
  SceneObject& NewObject(std::string name);
  void RegisterComponent(Component& c);
  ComponentList& ListOfKind(int kind);
  void QueueStart(Component& c);
  // One per-frame pass: `hook` on every component whose entry of ticks_ has the `pass` bit, in creation
  // order.
  void RunPass(std::uint8_t pass, const char* what, void (Component::*hook)());
  // Brings c's entry of ticks_ in line with its state.
  void UpdateTicks(const Component& c);
  // Delivers Awake/OnEnable to components of `object` (and, recursively, children) that became active.
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void AwakeAndEnable(Component& c);
  void Enable(Component& c);
  void Disable(Component& c);
  void RequestDestroy(EngineObject* object, float delaySeconds);
  void DestroyNow(EngineObject* object);
  void DestroyObjectNow(SceneObject& object);
  void DestroyComponentNow(Component& c);
  void ReleaseComponent(Component& c);
  // Recomputes cached activeInHierarchy for the subtree and runs the matching callbacks.
  void RefreshActive(SceneObject& object);
  void KeepAcrossScenes(SceneObject& root);

  Engine* previous_ = nullptr;
  // Before the objects, so that it outlives every component that may still be in a list.
  std::vector<std::unique_ptr<ComponentList>> lists_;
  EngineClock clock_;
  std::unique_ptr<EngineLog> log_;
  std::unique_ptr<MainThreadQueue> mainThread_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<Permissions> permissions_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<StoredSettings> settings_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<InvokeTimers> timers_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<TemplateRegistry> templates_;

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> components_;
  // One entry per slot of components_: the per-frame passes (Component's pass bits) its component gets, none
  // unless it is started, enabled on an active object and not a transform, and only those its type has a
  // hook for. The passes over all components read these bytes, not the scattered components themselves.
  std::vector<std::uint8_t> ticks_;
  std::vector<Handle<Component>> pendingStart_;
  std::vector<Handle<Component>> pendingAwake_;
  std::vector<DeferredDestroy> deferredDestroys_;
  std::vector<Hook> hooks_;
  std::size_t liveObjects_ = 0;
  std::size_t liveComponents_ = 0;
  std::size_t deadSlots_ = 0;
  double frameTime_ = 0.0;
  int nextHookId_ = 1;
  int hookDepth_ = 0;
  bool hooksDirty_ = false;
  int fixedStepsThisFrame_ = 0;
  int awakeDeferral_ = 0;
  int phaseIndex_ = 0;
  bool inFrame_ = false;
  bool tearingDown_ = false;
  bool callbackTiming_ = false;
  CallbackTimer::LeftOut callbackLeftOut_ = nullptr;
  CallbackTimer::Ticks callbackTicks_ = nullptr;
  FrameCause lastFrameCause_;
};

}  // namespace platform::engine
