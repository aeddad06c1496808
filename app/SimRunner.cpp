#include "app/SimRunner.h"

#include <charconv>
#include <chrono>
#include <ostream>

#include <fmt/format.h>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"

namespace vessa::app {

std::optional<SimOptions> SimRunner::Parse(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frames") {
      if (i + 1 >= args.size()) {
        error = "--frames needs a number";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      int n = 0;
      auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 0) {
        error = "--frames needs a whole number of frames, not '" + v + "'";
        return std::nullopt;
      }
      options.frames = n;
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return options;
}

void SimRunner::PrintUsage(std::ostream& out) {
  out << "usage: vessa-sim [--frames N]\n"
         "  --frames N   frames to run (default 300)\n";
}

int SimRunner::Run(std::ostream& out) {
  platform::engine::Engine engine;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < options_.frames && !engine.lifecycle().quitRequested(); ++i)
    engine.RunFrame();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  const auto frames = engine.clock().frameCount();
  const double mean = frames > 0 ? spent.count() / static_cast<double>(frames) : 0.0;
  out << fmt::format("vessa-sim: {} frames, {:.3f} s simulated, mean frame cost {:.4f} ms\n", frames,
                     engine.clock().time(), mean);
  return engine.lifecycle().quitRequested() ? engine.lifecycle().exitCode() : 0;
}

}  // namespace vessa::app
