/*
 * Turns the arguments of vessa-sim into `SimOptions`, or into one sentence saying what is wrong.
 * `Parse` goes left to right and stops at the first bad argument; it prints nothing and opens no
 * file, so a missing scenario or folder is not noticed here. `IsServiceUrl` judges only the form
 * of an address, not whether anything answers there. `PrintUsage` writes to whatever stream the
 * caller hands it.
 */
#include "app/SimCommandLine.h"

#include <charconv>
#include <ostream>

namespace vessa::app {

// The root comes from a macro fixed at build time; `PrintUsage` shows this same path as the
// default.
std::string SimCommandLine::DefaultScenarioPath() {
  return std::string(VESSA_SOURCE_DIR) + "/assets/sim/sample-visit.json";
}

bool SimCommandLine::IsServiceUrl(const std::string& url) {
  std::string rest;
  if (url.rfind("http://", 0) == 0)
    rest = url.substr(7);
  else if (url.rfind("https://", 0) == 0)
    rest = url.substr(8);
  else
    return false;
  // With no path, query or fragment the search returns npos, and `substr` then takes the whole
  // rest.
  const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  // An "@" would mean a user name or password before the host, which is not accepted.
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  // A bracketed IPv6 literal keeps its colons; the port follows the bracket.
  std::string host = authority;
  // Empty means no port was given. A colon with nothing after it is refused where it is found, so
  // the later range check can skip an empty port.
  std::string port;
  if (authority.front() == '[') {
    const auto close = authority.find(']');
    // A closing bracket at position 1 means "[]", a literal with no address in it.
    if (close == std::string::npos || close == 1) return false;
    host = authority.substr(0, close + 1);
    const std::string after = authority.substr(close + 1);
    if (!after.empty()) {
      // Only a port may follow the bracket: "[::1]x" is refused.
      if (after.front() != ':') return false;
      port = after.substr(1);
      if (port.empty()) return false;
    }
  } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
    // Splits at the first colon, so in "a:b:80" the port is "b:80", which fails the number check
    // below.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty()) return false;
  for (char c : host)
    if (c == ' ' || c == '\t') return false;
  if (!port.empty()) {
    int value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be consumed: "80x" stops at the x and is refused. "70000" parses but is
    // out of range, and a number too big for int sets `ec`.
    if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) return false;
  }
  return true;
}

// Expects the arguments without the program name, which would be refused as an unknown option.
// `error` is written only on failure. When an option is repeated, the last one counts.
std::optional<SimOptions> SimCommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  SimOptions options;
  // An option that takes a value: the next argument, which must be present and not empty.
  auto value = [&](std::size_t& i, const char* what, std::string& into) {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      error = args[i] + " needs " + what;
      return false;
    }
    // `i` is the loop's own index, so advancing it here keeps the value from being read as an
    // option on the next pass. The value is taken as it stands, even if it begins with dashes.
    into = args[++i];
    return true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--realtime") {
      options.realtime = true;
    } else if (a == "--log") {
      options.log = true;
    } else if (a == "--no-coupling") {
      options.coupling = false;
    } else if (a == "--frame-data") {
      options.frameData = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still gives an error
      // instead of the help.
      options.help = true;
    } else if (a == "--scenario") {
      if (!value(i, "a scenario file", options.scenario)) return std::nullopt;
    } else if (a == "--content-port") {
      std::string port;
      if (!value(i, "a port number", port)) return std::nullopt;
      const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), options.contentPort);
      // Same whole-text rule as for the port in an address. 0 is refused: a free port is had by
      // leaving the option out.
      if (ec != std::errc() || end != port.data() + port.size() || options.contentPort < 1 ||
          options.contentPort > 65535) {
        error = "--content-port needs a port number from 1 to 65535, not '" + port + "'";
        return std::nullopt;
      }
    } else if (a == "--data") {
      if (!value(i, "a folder", options.dataDir)) return std::nullopt;
    } else if (a == "--out") {
      if (!value(i, "a folder", options.outDir)) return std::nullopt;
    } else if (a == "--cloud-url") {
      if (!value(i, "the address of a business service", options.cloudUrl)) return std::nullopt;
      if (!IsServiceUrl(options.cloudUrl)) {
        error = "--cloud-url needs an http:// or https:// address of a host, not '" + options.cloudUrl + "'";
        return std::nullopt;
      }
      // Paths are appended to the base address; a trailing slash would double them.
      while (options.cloudUrl.back() == '/')
        options.cloudUrl.pop_back();
    } else {
      // Anything unmatched ends up here, including a bare word, since there are no positional
      // arguments.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return options;
}

// The options are listed by hand, so a new branch in `Parse` needs its line here too. Adjacent
// literals join into one string, and the spaces inside them make the columns.
void SimCommandLine::PrintUsage(std::ostream& out) {
  out << "usage: vessa-sim [--scenario FILE] [--realtime] [--data DIR] [--out DIR] [--cloud-url URL] "
         "[--log]\n"
         "                 [--no-coupling] [--frame-data] [--content-port PORT]\n"
         "  --scenario FILE  the visit to play (default: "
      << DefaultScenarioPath()
      << ")\n"
         "  --realtime       run on real time instead of as fast as it can (1/30 s frames)\n"
         "  --data DIR       persistent data folder (default: a fresh temporary folder)\n"
         "  --out DIR        write the summary as DIR/summary.json and the visit's drawing as DIR/visit.svg\n"
         "  --cloud-url URL  use the business service at URL instead of the embedded stand-in\n"
         "  --log            print the engine log to stderr\n"
         "  --no-coupling    switch SLAM-VPS coupling off (to compare a run without it)\n"
         "  --frame-data     capture every frame's sensor data and the localisation answers; the file is\n"
         "                   written at quit as DATA/Download/Log/Frames_<start>.txt (kept with --data)\n"
         "  --content-port PORT  serve the content stand-in on 127.0.0.1:PORT instead of a free port: "
         "cached\n"
         "                   content is named after its address, so a later run with the same --data and\n"
         "                   PORT plays from what an earlier one stored\n"
         "scenario files: every section and key of a visit, with a whole file to start from, is described\n"
         "in the scenario reference, "
      << VESSA_SOURCE_DIR
      << "/standins/README.md\n"
         "exit status: 0 when the scenario's expectations hold (the summary says how many were checked;\n"
         "a visit that declares none checks nothing), 1 when one does not (an app that quits\n"
         "by itself fails the visit unless the scenario expects it), 2 for a bad command line or a run that\n"
         "cannot start (a scenario that cannot be read, an --out that cannot be written)\n";
}

}  // namespace vessa::app
