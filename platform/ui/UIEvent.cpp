/*
 * Logs an exception handed over as a pointer, using the current engine's log or the global one
 * when no engine is current.
 */
#include "platform/ui/UIEvent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace platform::ui::detail {

void LogListenerException(std::exception_ptr error) {
  engine::Engine* current = engine::Engine::CurrentOrNull();
  engine::EngineLog& log = current ? current->log() : engine::EngineLog::Global();
  log.LogException(error);
}

}  // namespace platform::ui::detail
