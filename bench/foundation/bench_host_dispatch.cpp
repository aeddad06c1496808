// Cost of reaching the host by name: a callback command through the system's proxy (name lookup, strict
// argument matching, unboxing), a queued command from the proxy to the main thread, a getter on a host
// object, and a system-to-host message on the host stand-in's hub (dispatch plus the hub's record).
#include <benchmark/benchmark.h>

#include "foundation/APITest.h"
#include "foundation/AndroidBridge.h"
#include "foundation/AndroidCallbacks.h"
#include "navigation/NavigationManager.h"
#include "platform/host/HostValue.h"
#include "standins/host/HostApp.h"
#include "ui/AppStatics.h"

namespace {

using platform::host::HostArgs;
using platform::host::HostValue;

void BM_ProxyCommandByName(benchmark::State& state) {
  auto proxy = AndroidCallbacks::Create();
  const HostArgs args{HostValue::Bool(true)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(proxy->invoke("isResourceAvailable", args));
  }
}
BENCHMARK(BM_ProxyCommandByName);

void BM_ProxyCommandWithFourArguments(benchmark::State& state) {
  auto proxy = AndroidCallbacks::Create();
  // Refused at once while a route is active; with no hub held nothing is sent, so this is the dispatch.
  NavigationManager::m_IsNavigating = true;
  const HostArgs args{351234.5, 3456789.0, 4.0, "Main gate"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(proxy->invoke("startNavigation", args));
  }
  NavigationManager::m_IsNavigating = false;
}
BENCHMARK(BM_ProxyCommandWithFourArguments);

void BM_QueuedCommandToMainThread(benchmark::State& state) {
  auto proxy = AndroidCallbacks::Create();
  const HostArgs args{HostValue::Bool(false)};
  for (auto _ : state) {
    proxy->invoke("closeNet", args);
    auto action = APITest::ExecuteOnMainThread.TryDequeue();
    (*action)();
  }
  AppStatics::ResetAll();
}
BENCHMARK(BM_QueuedCommandToMainThread);

class HostFixture : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    AppStatics::ResetAll();
    host = std::make_unique<standins::host::HostApp>();
    host->Start();
    AndroidBridge::SetAndroidVessaMessageHub(host->Activity()->call("getMsgHub").asObject());
    AndroidBridge::SetAppEnvironment(host->Activity()->call("getAppEnvironment").asObject());
  }
  void TearDown(const benchmark::State&) override {
    host->Stop();
    host.reset();
    AppStatics::ResetAll();
  }
  std::unique_ptr<standins::host::HostApp> host;
};

BENCHMARK_F(HostFixture, HostGetterByName)(benchmark::State& state) {
  const auto env = AndroidBridge::AppEnvironment();
  for (auto _ : state) {
    benchmark::DoNotOptimize(env->call("getTerminalType"));
  }
}

BENCHMARK_F(HostFixture, MessageToHub)(benchmark::State& state) {
  int sent = 0;
  for (auto _ : state) {
    AndroidBridge::getVessaLocation(121.4737, 31.2304, 4.0, 5.0);
    if (++sent == 4096) {
      state.PauseTiming();
      host->hub().clear();  // the hub records every message; keep its memory bounded
      sent = 0;
      state.ResumeTiming();
    }
  }
}

}  // namespace
