/*
 * Counts the checks that held, ends the process on one that did not, and brackets each input with
 * resets of the class-wide state. Held and the exit handler share one Trace behind its mutex,
 * while Fail takes no lock and aborts. FreshApp owns the engine, when one is asked for, between
 * its two resets.
 */
#include "fuzz/support/FuzzCheck.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/engine/Engine.h"
#include "ui/AppStatics.h"

namespace vessa::fuzz {

namespace {

struct Trace {
  std::mutex mutex;  // checks may run on a reader's own threads
  std::map<std::pair<std::string, int>, long> held;
};

// Made at the first check when the variable is set; printed at exit. Never destroyed: checks may still run
// on other threads while the process ends.
Trace* Tracing() {
  static Trace* const trace = [] {
    if (std::getenv("VESSA_FUZZ_TRACE") == nullptr) return static_cast<Trace*>(nullptr);
    auto* made = new Trace();
    std::atexit([] {
      // Asked for again instead of captured: atexit takes a plain function pointer, which a
      // capturing lambda cannot become.
      Trace* t = Tracing();
      std::lock_guard lock(t->mutex);
      for (const auto& [place, count] : t->held)
        std::fprintf(stderr, "check held: %s:%d %ld times\n", place.first.c_str(), place.second, count);
    });
    return made;
  }();
  return trace;
}

}  // namespace

void Held(const char* file, int line) {
  Trace* trace = Tracing();
  if (trace == nullptr) return;
  std::lock_guard lock(trace->mutex);
  ++trace->held[{file, line}];
}

void Fail(const char* file, int line, const std::string& promise) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, promise.c_str());
  std::fflush(stderr);
  // abort skips the atexit handlers, so a run that ends here prints no counts.
  std::abort();
}

FreshApp::FreshApp(bool withEngine) {
  if (withEngine) {
    platform::engine::EngineOptions options;
    options.workerThreads = 1;
    engine_ = std::make_unique<platform::engine::Engine>(options);
  }
  AppStatics::ResetAll();
}

void FreshApp::RunFramesWhile(const std::function<bool()>& busy, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (busy() && std::chrono::steady_clock::now() < deadline) {
    engine_->RunFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  engine_->RunFrame();
}

FreshApp::~FreshApp() {
  // The statics go first, while the engine that scene objects and singletons live in still exists.
  AppStatics::ResetAll();
  engine_.reset();
}

}  // namespace vessa::fuzz
