// Scenario files vessa-sim cannot play, given to the built vessa-sim: each must be refused before the visit
// starts, with exit status 2 and a message that names the file and the place of the fault in it, in the
// main job's own words (never the JSON library's).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
       {"engine.trajectory[1]: missing key \"t\""}},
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
    const SimProcess run = SimProcess::Run({"--scenario", file.string(), "--out", out.string()});
    EXPECT_EQ(run.status, 2) << "a scenario that cannot be played is a run that cannot start:\n"
                             << run.output;
    EXPECT_EQ(run.output.find("playing "), std::string::npos) << "nothing may be played:\n" << run.output;
    EXPECT_LT(run.seconds, 60) << "the refusal comes before the visit, not after it";
    if (c.outIsUnder)
      EXPECT_NE(run.output.find(out.string()), std::string::npos) << "the message names the folder:\n"
                                                                  << run.output;
    else
      EXPECT_NE(run.output.find(file.string()), std::string::npos) << "the message names the file:\n"
                                                                   << run.output;
    for (const auto& part : c.says)
      EXPECT_NE(run.output.find(part), std::string::npos) << "the message must say \"" << part << "\":\n"
                                                          << run.output;
    EXPECT_EQ(run.output.find("json.exception"), std::string::npos) << "no library text:\n" << run.output;
    EXPECT_EQ(run.output.find("ELF"), std::string::npos) << "a binary file's bytes are not echoed:\n"
                                                         << run.output;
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
