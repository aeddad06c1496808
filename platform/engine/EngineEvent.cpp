/*
 * Connects the header-only event template to the engine and its log, so the event header needs to
 * include neither.
 */
#include "platform/engine/EngineEvent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::engine::detail {

void LogListenerException(std::exception_ptr error) {
  Engine* current = Engine::CurrentOrNull();
  EngineLog& log = current ? current->log() : EngineLog::Global();
  log.LogException(error);
}

}  // namespace platform::engine::detail
