// What the fuzz targets share: a check that ends the run when a reader breaks its promise (libFuzzer keeps
// the input that did it), and a fresh app for each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::engine {
class Engine;
}

namespace vessa::fuzz {

// Prints the broken promise and aborts, so the input is saved as a crash.
[[noreturn]] void Fail(const char* file, int line, const std::string& promise);

// Counts a check that held, when the environment variable VESSA_FUZZ_TRACE is set: at exit each check's
// place is printed with how often it held, so a run over the seeds (-runs=0) shows which checks they reach.
// Without the variable it costs one test of a flag.
void Held(const char* file, int line);

// The input as text (bytes as they are; readers of outside text get any byte).
inline std::string Text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A fresh app for one input: the class-wide state reset and, when asked, an engine (simulated clock) that
// scene objects and singletons live in. Resets again when it goes, so no input sees another's state.
class FreshApp {
 public:
  explicit FreshApp(bool withEngine);
  ~FreshApp();
  FreshApp(const FreshApp&) = delete;
  FreshApp& operator=(const FreshApp&) = delete;

  platform::engine::Engine& engine() { return *engine_; }
  // Runs frames while `busy()` holds, then one more. Answers and decodes come from other threads: at most
  // `seconds` of real time, so a load that never ends shows as `busy()` still holding afterwards.
  void RunFramesWhile(const std::function<bool()>& busy, double seconds);

 private:
  std::unique_ptr<platform::engine::Engine> engine_;
};

}  // namespace vessa::fuzz

#define FUZZ_REQUIRE(condition, promise)                 \
  ((condition) ? ::vessa::fuzz::Held(__FILE__, __LINE__) \
               : ::vessa::fuzz::Fail(__FILE__, __LINE__, std::string(promise)))
