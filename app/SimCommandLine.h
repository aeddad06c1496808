// The command line of vessa-sim: what each option means, how it is read and the usage text shown with a
// refusal. Nothing here touches the engine; parsing is a pure function of the argument list.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace vessa::app {

struct SimOptions {
  std::string scenario;   // --scenario FILE: the visit to play (default: the sample visit in assets/sim/)
  bool realtime = false;  // --realtime: frames take real time instead of running as fast as they can
  std::string dataDir;    // --data DIR: the persistent data folder (default: a fresh temporary one)
  std::string outDir;     // --out DIR: where the summary JSON is written (default: not written)
  std::string cloudUrl;   // --cloud-url URL: an outside business service instead of the embedded one
  bool log = false;       // --log: engine log lines to stderr
  bool coupling = true;   // --no-coupling: the coupling switch off (cloud poses are not fed back to tracking)
  bool help = false;      // --help / -h: print the usage and exit 0
  bool frameData =
      false;            // --frame-data: capture frame data; the file is written at quit under the data folder
  int contentPort = 0;  // --content-port PORT: the content stand-in's port (0: a free one)
};

class SimCommandLine {
 public:
  // The sample visit played without --scenario.
  static std::string DefaultScenarioPath();

  // Parses the arguments (without the program name). nullopt, with the reason in `error`, when they are
  // not understood: an unknown option, an option without its value, an empty value, a cloud address that
  // is not an http(s) address of a host.
  static std::optional<SimOptions> Parse(const std::vector<std::string>& args, std::string& error);
  static void PrintUsage(std::ostream& out);

  // True for "http://host[:port][/path]" and "https://..." with a non-empty host and, when given, a port
  // of 1..65535.
  static bool IsServiceUrl(const std::string& url);
};

}  // namespace vessa::app
