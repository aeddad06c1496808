/*
 * Holds process-wide settings behind one mutex, locked separately by each getter and setter, so
 * two getter calls in a row may straddle another thread's change.
 */
#include "platform/engine/Profiler.h"

namespace platform::engine {

std::mutex& Profiler::Mutex() {
  // Created on first call, with thread-safe initialisation.
  static std::mutex mutex;
  return mutex;
}

bool Profiler::enabled() {
  std::lock_guard lock(Mutex());
  return enabled_;
}

void Profiler::SetEnabled(bool on) {
  std::lock_guard lock(Mutex());
  enabled_ = on;
}

bool Profiler::enableBinaryLog() {
  std::lock_guard lock(Mutex());
  return enableBinaryLog_;
}

void Profiler::SetEnableBinaryLog(bool on) {
  std::lock_guard lock(Mutex());
  enableBinaryLog_ = on;
}

std::string Profiler::logFile() {
  std::lock_guard lock(Mutex());
  // Returns a copy made while the lock is held.
  return logFile_;
}

void Profiler::SetLogFile(std::string path) {
  std::lock_guard lock(Mutex());
  logFile_ = std::move(path);
}

std::int64_t Profiler::maxUsedMemory() {
  std::lock_guard lock(Mutex());
  return maxUsedMemory_;
}

void Profiler::SetMaxUsedMemory(std::int64_t bytes) {
  std::lock_guard lock(Mutex());
  maxUsedMemory_ = bytes;
}

void Profiler::Reset() {
  std::lock_guard lock(Mutex());
  // Writes the fields directly under one lock: the setters would lock the same non-recursive mutex
  // again.
  enabled_ = false;
  enableBinaryLog_ = false;
  logFile_.clear();
  maxUsedMemory_ = kDefaultMaxUsedMemory;
}

}  // namespace platform::engine
