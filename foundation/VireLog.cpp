/*
 * Passes lines to the engine's global log when the switches allow it. Category lines go through
 * Log, which reads the master switch again; LogError depends on the master switch alone.
 */
#include "foundation/VireLog.h"

#include "platform/engine/EngineLog.h"

void VireLog::Log(std::string_view msg) {
  if (m_UseLog) platform::engine::EngineLog::Global().Log(msg);
}

void VireLog::LogError(std::string_view msg) {
  if (m_UseLog) platform::engine::EngineLog::Global().LogError(msg);
}

void VireLog::TestLog(std::string_view log) {
  if (m_testLogSwitch && m_UseLog) Log(log);
}

void VireLog::UpdateLog(std::string_view log) {
  if (m_updateLogSwitch && m_UseLog) Log(log);
}

void VireLog::NavigationLog(std::string_view log) {
  if (m_navigationLogSwitch && m_UseLog) Log(log);
}

void VireLog::DetectionLog(std::string_view log) {
  if (m_detectionLogSwitch && m_UseLog) Log(log);
}
