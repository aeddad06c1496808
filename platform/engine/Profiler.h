// Profiler: the engine's profiler switches as an app sets them for a profiling run: on/off, the raw
// log file and whether samples go to it, and the memory the profiler may use. The headless engine
// records no samples; the switches are kept so that whoever turns profiling on or off can be checked.
// Process-wide; any thread (the values are guarded).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace platform::engine {

class Profiler {
 public:
  static bool enabled();
  static void SetEnabled(bool on);
  // Raw-file logging of samples to logFile.
  static bool enableBinaryLog();
  static void SetEnableBinaryLog(bool on);
  static std::string logFile();
  static void SetLogFile(std::string path);
  // Bytes the profiler may use for its buffers.
  static std::int64_t maxUsedMemory();
  static void SetMaxUsedMemory(std::int64_t bytes);
  // Back to the start values: off, no raw log, no file, 16 MiB.
  static void Reset();

 private:
  static constexpr std::int64_t kDefaultMaxUsedMemory = 16 * 1024 * 1024;
  static std::mutex& Mutex();
  static inline bool enabled_ = false;
  static inline bool enableBinaryLog_ = false;
  static inline std::string logFile_;
  static inline std::int64_t maxUsedMemory_ = kDefaultMaxUsedMemory;
};

}  // namespace platform::engine
