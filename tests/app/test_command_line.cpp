// The command line of vessa-sim: each option read into its field, every malformed line refused with the
// reason (main() answers a refusal with exit status 2 and the usage text).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/SimCommandLine.h"

namespace {

using vessa::app::SimCommandLine;
using vessa::app::SimOptions;

// Parsing is tested as a pure function from a list of arguments to an optional SimOptions, with
// the reason for a refusal left in a string passed by reference. The tests go from defaults
// through accepted values to refusals, then check the address rule and the usage text on their
// own. A result is asserted before it is dereferenced, since a refused line yields an empty
// optional.
TEST(SimCommandLine, NoArgumentsPlaysTheSampleVisitAsFastAsItCan) {
  std::string error;
  const auto options = SimCommandLine::Parse({}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->scenario.empty()) << "no --scenario means the built-in sample visit";
  EXPECT_FALSE(options->realtime) << "the default run is as fast as it can";
  EXPECT_TRUE(options->outDir.empty());
  EXPECT_TRUE(options->cloudUrl.empty()) << "the default cloud is the embedded stand-in";
  // Just the folder is checked, so the sample visit's file can be renamed without touching this
  // test.
  EXPECT_NE(SimCommandLine::DefaultScenarioPath().find("assets/sim/"), std::string::npos);
}

TEST(SimCommandLine, EveryOptionReachesItsField) {
  std::string error;
  // Flags stand between options that take a value, so a flag that swallowed the next argument, or
  // a value read as an option, would shift the fields checked below.
  const auto options = SimCommandLine::Parse(
      {"--scenario", "v.json", "--realtime", "--data", "d", "--out", "o", "--cloud-url",
       "http://127.0.0.1:8080/base/", "--log", "--no-coupling", "--frame-data", "--content-port", "47600"},
      error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->scenario, "v.json");
  EXPECT_TRUE(options->realtime);
  EXPECT_EQ(options->dataDir, "d");
  EXPECT_EQ(options->outDir, "o");
  EXPECT_EQ(options->cloudUrl, "http://127.0.0.1:8080/base") << "paths are appended: no trailing slash kept";
  EXPECT_TRUE(options->log);
  EXPECT_FALSE(options->coupling) << "--no-coupling switches coupling off";
  EXPECT_TRUE(options->frameData) << "--frame-data switches frame capture on";
  EXPECT_EQ(options->contentPort, 47600) << "--content-port fixes the content stand-in's port";
  // Defaults are read from separate empty lines, which shows that the values above came from the
  // options and not from the initial state.
  EXPECT_EQ(SimCommandLine::Parse({}, error)->contentPort, 0) << "a free port unless one is given";
  EXPECT_TRUE(SimCommandLine::Parse({}, error)->coupling) << "coupling is on unless switched off";
  EXPECT_FALSE(SimCommandLine::Parse({}, error)->frameData) << "frame capture is off unless switched on";
}

TEST(SimCommandLine, MalformedLinesAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reasonPart;
  };
  // The cases run from unknown options through missing and empty values to bad addresses and
  // ports. In the "--bogus" line everything before the last argument is valid, so one bad argument
  // refuses the whole line. Port 0 is refused when typed, although 0 is also the field's default
  // for a free port. "80x" shows that the number must fill the whole argument.
  const std::vector<Case> cases = {
      {{"--frames", "3"}, "unknown option '--frames'"},
      {{"scenario.json"}, "unknown option 'scenario.json'"},
      {{"--scenario"}, "--scenario needs a scenario file"},
      {{"--scenario", ""}, "--scenario needs a scenario file"},
      {{"--data"}, "--data needs a folder"},
      {{"--out"}, "--out needs a folder"},
      {{"--out", "o", "--realtime", "--bogus"}, "unknown option '--bogus'"},
      {{"--cloud-url"}, "--cloud-url needs the address"},
      {{"--cloud-url", "ftp://127.0.0.1/"}, "http:// or https://"},
      {{"--cloud-url", "127.0.0.1:8080"}, "http:// or https://"},
      {{"--cloud-url", "http://"}, "http:// or https://"},
      {{"--cloud-url", "http://127.0.0.1:0"}, "http:// or https://"},
      {{"--cloud-url", "http://127.0.0.1:99999"}, "http:// or https://"},
      {{"--cloud-url", "http://127.0.0.1:"}, "http:// or https://"},
      {{"--cloud-url", "http://user:pw@127.0.0.1"}, "http:// or https://"},
      {{"--content-port"}, "--content-port needs a port number"},
      {{"--content-port", "0"}, "--content-port needs a port number from 1 to 65535, not '0'"},
      {{"--content-port", "65536"}, "from 1 to 65535"},
      {{"--content-port", "80x"}, "from 1 to 65535"},
      {{"--content-port", "-1"}, "from 1 to 65535"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a reason left by an earlier case can't satisfy this one.
    std::string error;
    std::string line;
    // Brackets keep an empty argument visible in a failure message: {"--scenario", ""} prints as
    // "[--scenario] [] ".
    for (const auto& a : c.args)
      line += "[" + a + "] ";
    EXPECT_FALSE(SimCommandLine::Parse(c.args, error)) << "a malformed line must be refused: " << line;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos)
        << "the refusal must say why: " << line << "-> '" << error << "'";
  }
}

TEST(SimCommandLine, ServiceAddressesOfAnyHostAreTaken) {
  for (const char* url :
       {"http://127.0.0.1:8080", "https://biz.example/lens", "http://[::1]:9000/x", "http://localhost"}) {
    EXPECT_TRUE(SimCommandLine::IsServiceUrl(url)) << "an http(s) address of a host must be taken: " << url;
  }
}

TEST(SimCommandLine, UsageNamesEveryOption) {
  std::ostringstream usage;
  // The text goes to a stream given by the caller, so it can be searched here without capturing
  // standard output.
  SimCommandLine::PrintUsage(usage);
  for (const char* option : {"--scenario", "--realtime", "--data", "--out", "--cloud-url", "--log",
                             "--no-coupling", "--frame-data"})
    EXPECT_NE(usage.str().find(option), std::string::npos) << "the usage text must name " << option;
  EXPECT_NE(usage.str().find("standins/README.md"), std::string::npos)
      << "the usage text points to the scenario reference:\n"
      << usage.str();
}

}  // namespace
