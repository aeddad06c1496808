#include "platform/engine/AsyncOperation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine {

namespace {
void RunCallback(const AsyncOperation::Callback& callback, AsyncOperation& op) {
  try {
    callback(op);
  } catch (...) {
    Engine* engine = Engine::CurrentOrNull();
    (engine ? engine->log() : EngineLog::Global()).LogException(std::current_exception());
  }
}
}  // namespace

void AsyncOperation::OnCompleted(Callback callback) {
  if (!callback) return;
  if (isDone()) {
    RunCallback(callback, *this);
    return;
  }
  callbacks_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
  if (done_.exchange(true, std::memory_order_acq_rel)) return;
  progress_ = 1.0f;
  // Callbacks may add callbacks (they run at once, the operation being done) or drop the last owner.
  std::vector<Callback> callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (const Callback& c : callbacks)
    RunCallback(c, *this);
}

}  // namespace platform::engine
