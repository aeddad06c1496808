// SimRunner: the body of vessa-sim. Reads the command line, makes the engine, runs the frames of an
// empty scene and prints the one-line summary (frames, simulated seconds, mean real cost of a frame).
// The last frame delivers the app's quit (OnApplicationQuit, stored settings saved); a quit the app
// requests earlier ends the run after the frame that delivered it. main() only hands over argc/argv.
// Main thread.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vessa::app {

struct SimOptions {
  int frames = 300;       // --frames N
  bool realtime = false;  // --realtime: frames take real time instead of 1/30 s each
  std::string dataDir;    // --data DIR: the persistent data folder (default: a fresh temporary one)
  bool log = false;       // --log: engine log lines to stderr
};

class SimRunner {
 public:
  // Parses the arguments (without the program name). nullopt, with the reason in `error`, when they
  // are not understood.
  static std::optional<SimOptions> Parse(const std::vector<std::string>& args, std::string& error);
  static void PrintUsage(std::ostream& out);

  explicit SimRunner(SimOptions options) : options_(options) {}
  // Runs the frames of an empty scene; answers the process exit status.
  int Run(std::ostream& out);

 private:
  SimOptions options_;
};

}  // namespace vessa::app
