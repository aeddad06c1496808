// Cost of the frame runner: an empty frame, 1,000 components that do nothing, 1,000 routines that
// wait (pending) or resume every frame, and a clone of a small tree. Per-item counters give the
// cost of one component / routine per frame.
#include <benchmark/benchmark.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {
namespace {

class Idle : public Component {
 public:
  void Update() override {}
  void LateUpdate() override {}
};

class Waiter : public Component {
 public:
  Routine Pending() { co_await WaitForSeconds{1e9f}; }
  Routine EveryFrame() {
    while (true)
      co_await NextFrame{};
  }
};

// Seconds of one item (component, routine, object) per frame: the frame's cost divided by the items.
void PerItem(benchmark::State& state, const char* counter, int items) {
  state.counters[counter] = benchmark::Counter(static_cast<double>(state.iterations()) * items,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameEmpty(benchmark::State& state) {
  Engine engine;
  for (auto _ : state)
    engine.RunFrame();
}
BENCHMARK(BM_FrameEmpty);

void BM_FrameIdleComponents(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i)
    SceneObject::Create("idle")->AddComponent<Idle>();
  engine.RunFrame();  // Start
  for (auto _ : state)
    engine.RunFrame();
  PerItem(state, "per_component", n);
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000);

void BM_FramePendingRoutines(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  auto o = SceneObject::Create("waiters");
  Waiter& w = o->AddComponent<Waiter>();
  for (int i = 0; i < n; ++i)
    w.StartRoutine(w.Pending());
  for (auto _ : state)
    engine.RunFrame();
  PerItem(state, "per_routine", n);
}
BENCHMARK(BM_FramePendingRoutines)->Arg(1000);

void BM_FrameResumingRoutines(benchmark::State& state) {
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  auto o = SceneObject::Create("waiters");
  Waiter& w = o->AddComponent<Waiter>();
  for (int i = 0; i < n; ++i)
    w.StartRoutine(w.EveryFrame());
  for (auto _ : state)
    engine.RunFrame();
  PerItem(state, "per_routine", n);
}
BENCHMARK(BM_FrameResumingRoutines)->Arg(1000);

void BM_InstantiateTree(benchmark::State& state) {
  Engine engine;
  auto root = SceneObject::Create("root");
  for (int i = 0; i < 9; ++i) {
    auto c = SceneObject::Create("child");
    c->transform().SetParent(&root->transform());
    c->AddComponent<Idle>();
  }
  for (auto _ : state) {
    Handle<SceneObject> copy = SceneObject::Instantiate(*root);
    SceneObject::DestroyImmediate(copy.get());
  }
  PerItem(state, "per_object", 10);
}
BENCHMARK(BM_InstantiateTree);

}  // namespace
}  // namespace platform::engine
