#include "app/SimRunner.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <thread>

#include <fmt/format.h>

#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"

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
    } else if (a == "--realtime") {
      options.realtime = true;
    } else if (a == "--log") {
      options.log = true;
    } else if (a == "--data") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--data needs a folder";
        return std::nullopt;
      }
      options.dataDir = args[++i];
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return options;
}

void SimRunner::PrintUsage(std::ostream& out) {
  out << "usage: vessa-sim [--frames N] [--realtime] [--data DIR] [--log]\n"
         "  --frames N   frames to run (default 300)\n"
         "  --realtime   run on real time instead of simulated 1/30 s frames\n"
         "  --data DIR   persistent data folder (default: a temporary folder)\n"
         "  --log        print the engine log to stderr\n";
}

int SimRunner::Run(std::ostream& out) {
  platform::engine::EngineOptions engineOptions;
  if (options_.realtime) engineOptions.clockMode = platform::engine::ClockMode::Realtime;
  platform::engine::Engine engine(engineOptions);
  engine.log().SetEchoToStderr(options_.log);
  if (!options_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.dataDir, ec);
    if (ec) {
      std::cerr << "vessa-sim: cannot use data folder " << options_.dataDir << ": " << ec.message() << "\n";
      return 2;
    }
    engine.resources().SetPersistentDataPath(options_.dataDir);
  }
  platform::engine::AppLifecycle& lifecycle = engine.lifecycle();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double, std::milli> busy{0};  // frame work, without the real-time pacing
  for (int i = 0; i < options_.frames; ++i) {
    // The run ends as the host would end the app: the quit arrives with the last frame.
    if (i + 1 == options_.frames) lifecycle.SimulateQuit();
    // Real time runs at the simulated rate: one frame every 1/30 s.
    if (options_.realtime)
      std::this_thread::sleep_until(
          start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(i * platform::engine::EngineClock::kDefaultFrameTime)));
    const auto frameStart = std::chrono::steady_clock::now();
    engine.RunFrame();
    busy += std::chrono::steady_clock::now() - frameStart;
    // A quit the app asked for ends the run once a frame has delivered it.
    if (lifecycle.quitRequested() && !lifecycle.hasEvents()) break;
  }
  const auto frames = engine.clock().frameCount();
  const double mean = frames > 0 ? busy.count() / static_cast<double>(frames) : 0.0;
  out << fmt::format("vessa-sim: {} frames, {:.3f} s {}, mean frame cost {:.4f} ms\n", frames,
                     engine.clock().time(), options_.realtime ? "real time" : "simulated", mean);
  return lifecycle.exitCode();
}

}  // namespace vessa::app
