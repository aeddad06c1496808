// Cost of one frame update through the render-thread plugin (issue render event 1, wait for the
// render thread, fetch the frame) against the floor of any such hand-off: a bare condition-variable
// ping-pong between two threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/native/TrevaneBindings.h"
#include "standins/trevane/VxStandin.h"

namespace {

using platform::native::TrevaneBindings;

void BM_RenderEventHandoff(benchmark::State& state) {
  const TrevaneBindings& api = TrevaneBindings::Get();
  VxStandin_Reset();
  // Static storage keeps both addresses valid for the whole run; the session is created from the
  // addresses, not from the numbers.
  static int env = 1, activity = 2;
  VxArSession* session = nullptr;
  VxArConfig* config = nullptr;
  if (api.VxArSession_create(&env, &activity, &session) != 0) {
    state.SkipWithError("session create failed");
    return;
  }
  api.VxArConfig_create(session, &config);
  api.VxArSession_configure(session, config);
  api.VxArSession_resume(session);
  api.SetCurrentSessionHandle(session);
  const VxRenderEventFunc renderEvent = api.GetRenderEventFunc();
  VxArFrame* frame = nullptr;
  for (auto _ : state) {
    // Each pass releases the frame fetched by the pass before it, so at most one is held; the last
    // one is released after the loop.
    if (frame != nullptr) api.VxArFrame_destroy(frame);
    frame = nullptr;
    renderEvent(1);
    api.WaitForRenderingThreadFinished();
    int32_t status = 0;
    api.GetCurrentFrameHandleAndStatus(&frame, &status);
    benchmark::DoNotOptimize(frame);
  }
  if (frame != nullptr) api.VxArFrame_destroy(frame);
  api.VxArSession_destroy(session);
  api.VxArConfig_destroy(config);
}
BENCHMARK(BM_RenderEventHandoff);

void BM_ConditionVariablePingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable cv;
  // The mutex guards all three flags, and both waits test them as predicates, so a spurious
  // wake-up or an early notify does no harm.
  bool request = false, done = false, stop = false;
  std::thread worker([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      cv.wait(lock, [&] { return request || stop; });
      if (stop) return;
      // Cleared before the lock is given up, otherwise the worker would answer the same request
      // twice.
      request = false;
      done = true;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(mutex);
    request = true;
    cv.notify_all();
    // Waiting releases the mutex, which lets the worker take the request.
    cv.wait(lock, [&] { return done; });
    // Left set, it would let the next pass through without the worker having run.
    done = false;
  }
  {
    // Setting the flag under the mutex means the worker cannot miss it between testing its
    // predicate and going to sleep.
    std::lock_guard lock(mutex);
    stop = true;
  }
  cv.notify_all();
  worker.join();
}
BENCHMARK(BM_ConditionVariablePingPong);

}  // namespace
