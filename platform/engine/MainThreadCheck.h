// MainThreadCheck: the debug-build check that an entry point documented as "main thread" is called there.
// The main thread is the current engine's (the thread that made it); with no engine, or before its main
// thread is known, every thread passes, so code used without an engine (tools, unit tests of one class)
// keeps working. The check costs a lock of the engine's queue and compiles to nothing under NDEBUG.
#pragma once

#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"

namespace platform::engine {

inline bool OnMainThread() {
  Engine* engine = Engine::CurrentOrNull();
  return engine == nullptr || engine->mainThread().IsMainThread();
}

}  // namespace platform::engine

// `what` names the entry point, e.g. VESSA_ASSERT_MAIN_THREAD("ARSession::Update").
#define VESSA_ASSERT_MAIN_THREAD(what) \
  assert(::platform::engine::OnMainThread() && what " runs on the main thread")
