// Scenario files vessa-sim cannot play, given to the built vessa-sim: each must be refused before the visit
// starts, with exit status 2 and a message on stderr that names the file and the place of the fault in it,
// in the main job's own words (never the JSON library's). A key no reader knows is such a fault: ignored, a
// misspelt section or expectation would read as a visit that passed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

struct BadScenario {
  const char* name;
  std::string text;               // the file's bytes ("" with `folder`)
  bool folder = false;            // the scenario path is a folder
  bool outIsUnder = false;        // --out lies under a plain file (so it cannot be made)
  std::vector<std::string> says;  // what the message must hold, besides the file's name
  bool portTaken = false;         // --content-port names a port another socket listens on
};

// A socket listening on a free port of 127.0.0.1, closed with the object.
class TakenPort {
 public:
  TakenPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 1) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~TakenPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  TakenPort(const TakenPort&) = delete;
  TakenPort& operator=(const TakenPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(BadScenarios, AreRefusedBeforeTheVisitNamingTheFileAndTheKey) {
  SimScratch scratch;
  const std::string binary(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0\0\xff\xfe\x00\x10",
      17);
  const std::vector<BadScenario> cases = {
      {"misspelt host command",
       R"({"host": {"commands": [{"t": 1, "method": "startScan"}, {"t": 2, "method": "startscan"}]}})",
       false,
       false,
       {"host.commands[1].method", "unknown host command \"startscan\""}},
      {"host command argument of the wrong type (named by its place in the file, not its place in time)",
       R"({"host": {"commands": [{"t": 5, "method": "startScan"},
          {"t": 1, "method": "startNavigation", "args": [351200.0, "north", 4.0, "Hall"]}]}})",
       false,
       false,
       {"host.commands[1].args[1]", "startNavigation", "expected a number for a double"}},
      {"host command with too few arguments",
       R"({"host": {"commands": [{"t": 1, "method": "shootPhoto", "args": [1]}]}})",
       false,
       false,
       {"host.commands[0].args", "shootPhoto takes 2 arguments"}},
      {"GPS track point without its latitude",
       R"({"host": {"gps": {"tracks": [{"every": 1, "points": [{"t": 0, "latitude": 31.2, "longitude": 121.4},
          {"t": 9, "longitude": 121.4}]}]}}})",
       false,
       false,
       {"host.gps.tracks[0].points[1].latitude: missing"}},
      {"GPS fix without its longitude",
       R"({"host": {"gps": {"fixes": [{"t": 0, "latitude": 31.2}]}}})",
       false,
       false,
       {"host.gps.fixes[0].longitude: missing"}},
      {"trajectory key without its time",
       R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5]},
          {"position": [351200, 3456790, 5.5]}]}})",
       false,
       false,
       {"engine.trajectory[1].t: missing"}},
      {"a folder", "", true, false, {"a folder, not a scenario file"}},
      {"a binary file", binary, false, false, {"not JSON", "line 1, column 1"}},
      {"a duration without bound",
       R"({"sim": {"duration": 1e12}})",
       false,
       false,
       {"sim.duration", "at most 3600 scenario seconds"}},
      {"an --out that cannot be made",
       R"({"sim": {"duration": 1}})",
       false,
       true,
       {"--out", "cannot make the folder"}},
      {"a --content-port another program listens on",
       R"({"sim": {"duration": 1}})",
       false,
       false,
       {"--content-port", "is taken"},
       true},
      // Keys no reader knows: a misspelt section, key or expectation would be ignored and the visit pass.
      {"misspelt expect section",
       R"({"expekt": {"ready": {"before": 10}}})",
       false,
       false,
       {"expekt: unknown key (did you mean \"expect\"?)"}},
      {"misspelt host-message expectations",
       R"({"expect": {"hostMesages": [{"method": "vessaStart", "before": 2}]}})",
       false,
       false,
       {"expect.hostMesages: unknown key (did you mean \"hostMessages\"?)"}},
      {"an absent host message of a misspelt method",
       R"({"expect": {"hostMessages": [{"method": "fireError", "args": [9], "absent": true}]}})",
       false,
       false,
       {"expect.hostMessages[0].method",
        "unknown host message \"fireError\" (did you mean \"fireErrors\"?)"}},
      {"misspelt host commands",
       R"({"host": {"comands": [{"t": 1, "method": "startScan"}]}})",
       false,
       false,
       {"host.comands: unknown key (did you mean \"commands\"?)"}},
      {"misspelt duration",
       R"({"sim": {"durration": 20}})",
       false,
       false,
       {"sim.durration: unknown key (did you mean \"duration\"?)"}},
      {"misspelt tracking loss",
       R"({"engine": {"trackingLos": [{"from": 10, "to": 12}]}})",
       false,
       false,
       {"engine.trackingLos: unknown key (did you mean \"trackingLoss\"?)"}},
      {"a key nothing is near, deep in the engine's scene",
       R"({"engine": {"scene": {"buildings": [{"from": [0, 0], "to": [10, 0], "colour": "red"}]}}})",
       false,
       false,
       {"engine.scene.buildings[0].colour: unknown key", "\"from\", \"to\", \"height\""}},
      {"an empty scenario", "{}", false, false, {"empty"}},
      // Spans that end before they start, or where they start, play nothing: refused as a pause is.
      {"a reversed tracking loss",
       R"({"engine": {"trackingLoss": [{"from": 12, "to": 10}]}})",
       false,
       false,
       {"engine.trackingLoss[0].to: must be later than from"}},
      {"an empty tracking loss",
       R"({"engine": {"trackingLoss": [{"from": 1, "to": 3}, {"from": 12, "to": 12}]}})",
       false,
       false,
       {"engine.trackingLoss[1].to: must be later than from"}},
      {"a host-message window that closes before it opens",
       R"({"expect": {"hostMessages": [{"method": "vessaStart", "after": 5, "before": 2}]}})",
       false,
       false,
       {"expect.hostMessages[0].before: must not be earlier than after"}},
      {"a sensor stream that ends before it starts",
       R"({"host": {"sensors": [{"t": 5, "type": 11, "every": 0.1, "until": 3}]}})",
       false,
       false,
       {"host.sensors[0].until: must not be earlier than t"}},
      {"a GPS track that ends before its first point",
       R"({"host": {"gps": {"tracks": [{"until": 2, "points": [{"t": 5, "latitude": 31.2, "longitude": 121.4}]}]}}})",
       false,
       false,
       {"host.gps.tracks[0].until: must not be earlier than the track's first point"}},
      {"a building whose ends are one point",
       R"({"engine": {"scene": {"buildings": [{"from": [5, 5], "to": [5, 5]}]}}})",
       false,
       false,
       {"engine.scene.buildings[0].to: must differ from from"}},
      // A wrong type deep in an engine entry names its key, not only the entry.
      {"an engine entry's key of the wrong type",
       R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": "north"}]}})",
       false,
       false,
       {"engine.trajectory[0].yawDeg: expected a number"}},
      {"a tracking state of the wrong type",
       R"({"engine": {"tracking": [{"from": 0, "state": true}]}})",
       false,
       false,
       {"engine.tracking[0].state: expected"}},
  };
  std::ofstream(scratch.dir() / "plain-file") << "x";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const BadScenario& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto file = scratch.dir() / ("bad-" + std::to_string(i) + ".json");
    if (c.folder)
      std::filesystem::create_directories(file);
    else
      std::ofstream(file, std::ios::binary) << c.text;
    const auto out =
        c.outIsUnder ? scratch.dir() / "plain-file" / "out" : scratch.dir() / ("out-" + std::to_string(i));
    std::vector<std::string> args = {"--scenario", file.string(), "--out", out.string()};
    std::optional<TakenPort> taken;
    if (c.portTaken) {
      taken.emplace();
      ASSERT_GT(taken->port(), 0) << "a port of 127.0.0.1 to take";
      args.insert(args.end(), {"--content-port", std::to_string(taken->port())});
    }
    const SimProcess run = SimProcess::RunApart(args);
    const std::string both = "stdout:\n" + run.output + "stderr:\n" + run.errors;
    EXPECT_EQ(run.status, 2) << "a scenario that cannot be played is a run that cannot start:\n" << both;
    EXPECT_EQ(both.find("playing "), std::string::npos) << "nothing may be played:\n" << both;
    EXPECT_LT(run.seconds, 60) << "the refusal comes before the visit, not after it";
    if (c.outIsUnder)
      EXPECT_NE(run.errors.find(out.string()), std::string::npos) << "the message names the folder:\n"
                                                                  << both;
    else if (c.portTaken)
      EXPECT_NE(run.errors.find(std::to_string(taken->port())), std::string::npos)
          << "the message names the port:\n"
          << both;
    else
      EXPECT_NE(run.errors.find(file.string()), std::string::npos) << "the message names the file:\n" << both;
    for (const auto& part : c.says) {
      EXPECT_NE(run.errors.find(part), std::string::npos)
          << "the refusal on stderr must say \"" << part << "\":\n"
          << both;
      EXPECT_EQ(run.output.find(part), std::string::npos) << "a refusal is no output of the visit:\n" << both;
    }
    EXPECT_EQ(both.find("json.exception"), std::string::npos) << "no library text:\n" << both;
    EXPECT_EQ(both.find("ELF"), std::string::npos) << "a binary file's bytes are not echoed:\n" << both;
  }
}

// A tap on a UI element is a fault of the scenario when the app has no such element: neither in the scene
// nor in its panel's template. The visit stops there with exit status 2, naming the file and the key. An
// element the app has but does not show is a tap not made, and the visit goes on.
TEST(BadScenarios, ATapOnAUiElementTheAppDoesNotHaveStopsTheVisitWithItsKey) {
  SimScratch scratch;
  struct Case {
    const char* name;
    const char* ui;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a button its panel does not have", "UILobby/PictureWindow/NoSuchButton", 2,
       "sim.taps[1].ui: the app has no UI element \"UILobby/PictureWindow/NoSuchButton\""},
      {"a panel the app does not have", "NoSuchPanel/Button", 2,
       "sim.taps[1].ui: the app has no UI element \"NoSuchPanel/Button\""},
      {"a button the app has, not shown", "UILobby/PictureWindow/ExitBtn", 0,
       "not made, UILobby/PictureWindow/ExitBtn (not shown)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::ordered_json s = SimVisit::Sample();
    s["sim"]["duration"] = 9;
    s["sim"]["taps"] = nlohmann::ordered_json::array({{{"t", 8.5}}, {{"t", 8}, {"ui", c.ui}}});
    s["expect"] = nlohmann::ordered_json::object();
    const auto folder = scratch.dir() / c.name;
    const SimVisit v = SimVisit::PlayScenario(folder, s);
    EXPECT_EQ(v.run.status, c.status) << v.run.output;
    EXPECT_NE(v.run.output.find(c.says), std::string::npos) << v.run.output;
    if (c.status == 2) {
      EXPECT_NE(v.run.output.find((folder / "scenario.json").string() + ": sim.taps[1].ui"),
                std::string::npos)
          << "the message names the file and the key:\n"
          << v.run.output;
    }
  }
}

}  // namespace
