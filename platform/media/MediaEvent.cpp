/*
 * Logs a given exception to the current engine's log, or to the global log when no engine is
 * current.
 */
#include "platform/media/MediaEvent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::media::detail {

void LogListenerException(std::exception_ptr error) {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  (current ? current->log() : engine::EngineLog::Global()).LogException(error);
}

}  // namespace platform::media::detail
