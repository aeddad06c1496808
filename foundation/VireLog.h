// The system's logging facade: one master switch (off by default; then nothing is logged through it) and
// four category switches for verbose groups of lines that the settings page toggles.
// The switches are set on the main thread and read on any thread (host callbacks log too), so they are
// atomics. Logging itself is safe from any thread.
#pragma once

#include <atomic>
#include <string_view>

class VireLog {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    m_testLogSwitch = false;
    m_updateLogSwitch = false;
    m_navigationLogSwitch = false;
    m_detectionLogSwitch = false;
    m_UseLog = false;
  }
  static inline std::atomic<bool> m_testLogSwitch = false;
  static inline std::atomic<bool> m_updateLogSwitch = false;
  static inline std::atomic<bool> m_navigationLogSwitch = false;
  static inline std::atomic<bool> m_detectionLogSwitch = false;
  // Master switch, set at session-manager creation from the build switch `vireLog`.
  static inline std::atomic<bool> m_UseLog = false;

  // Information and error lines on the engine log, only while the master switch is on.
  static void Log(std::string_view msg);
  static void LogError(std::string_view msg);
  // Information lines of a category: only while both its switch and the master switch are on.
  static void TestLog(std::string_view log);
  static void UpdateLog(std::string_view log);
  static void NavigationLog(std::string_view log);
  static void DetectionLog(std::string_view log);
};
