// Reading the host side of scenario files, and checking the expected host messages.
#include <gmock/gmock.h>

#include "standins/host/HostExpectations.h"
#include "standins/host/HostScenario.h"

namespace standins::host {
namespace {

using platform::host::HostArgs;
using ::testing::HasSubstr;

// Covers two steps that need no running host: HostScenario::FromText turns JSON text into a
// scenario or throws an error naming the place, and HostExpectations::Check compares the expected
// messages with a recorded run and returns the failures. The first test reads one text that
// touches many sections, the second feeds texts that must be refused, and the third builds a run
// by hand and sends each expectation through the reader first. Reader and checker are therefore
// tested together there, and an expectation the reader refuses would never reach the checker.
TEST(HostScenarioRead, ReadsEverySectionAndIgnoresOthers) {
  // The engine section and alignmentError are present only to show that they do not disturb the
  // reading. Unknown keys under host get no such tolerance, as the next test shows.
  const auto s = HostScenario::FromText(R"({
    "site": {"name": "Sample", "location": {"latitude": 31.5, "longitude": 121.25, "altitude": 4}, "utm": {"zone": 51}},
    "engine": {"drift": {"yaw": 0.5}},
    "host": {
      "environment": {"terminalType": "VSS-X", "inServiceArea": false},
      "apiKey": "k",
      "account": {"token": "t", "loggedIn": true, "loginAfterAccountLogIn": null},
      "permissions": {"granted": ["a"], "answers": {"b": false}, "defaultAnswer": false, "answerDelay": 0},
      "gps": {"tracks": [{"every": 2, "accuracy": 3, "longitude": 121,
                          "points": [{"t": 5, "latitude": 1}, {"t": 1, "latitude": 2}]}]},
      "sensors": [{"t": 1, "type": 11, "values": [1, 2, 3, 4]}],
      "intranetLogin": {"users": {"alice": "pw"}},
      "commands": [{"t": 5, "method": "endRecord"}, {"t": 1, "method": "startScan"}],
      "autoNavigate": {}
    },
    "expect": {"hostMessages": [{"method": "vessaStart", "before": 2}], "alignmentError": 1.0}
  })");
  EXPECT_EQ(s.site.name, "Sample");
  ASSERT_TRUE(s.site.location);
  EXPECT_EQ(s.site.location->longitude, 121.25);
  // The environment is keyed by the name of the getter, not by the JSON key: terminalType becomes
  // getTerminalType.
  EXPECT_EQ(s.environment.at("getTerminalType"), "VSS-X");
  EXPECT_FALSE(s.inServiceArea);
  EXPECT_EQ(s.apiKey, "k");
  EXPECT_TRUE(s.account.loggedIn);
  EXPECT_FALSE(s.account.loginAfterAccountLogIn) << "null: the user never logs in";
  EXPECT_EQ(s.permissions.granted.count("a"), 1u);
  EXPECT_FALSE(s.permissions.answers.at("b"));
  EXPECT_FALSE(s.permissions.defaultAnswer);
  ASSERT_EQ(s.gpsTracks.size(), 1u);
  // The text lists the point at 5 before the point at 1, so the front shows the sorting. Neither
  // point has an accuracy or a longitude of its own; the 3 and 121 checked below come from the
  // track.
  EXPECT_EQ(s.gpsTracks[0].points.front().t, 1) << "track points are sorted by time";
  EXPECT_EQ(s.gpsTracks[0].points.front().accuracy, 3.0f) << "a track's keys are its points' defaults";
  EXPECT_EQ(s.gpsTracks[0].points.front().position.longitude, 121.0) << "the position's too";
  EXPECT_EQ(s.sensors[0].values[3], 4.0f);
  EXPECT_EQ(s.intranetUsers->at("alice"), "pw");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[0].method, "startScan") << "commands are sorted by time";
  // An empty autoNavigate object is enough to set the delay, here to its default of 0.5.
  EXPECT_EQ(s.autoNavigateDelay, 0.5);
  ASSERT_EQ(s.expectedMessages.size(), 1u);
  EXPECT_EQ(s.expectedMessages[0].before, 2.0);
}

TEST(HostScenarioRead, MalformedValuesNameTheirPlace) {
  // Each text is paired with a part its error message must contain; where that is only a path, the
  // rest of the wording is free. The integer rows sit just past a limit: 2147483648 is one more
  // than a signed 32-bit integer holds, 4294967296 would become 0 if cut to 32 bits, and
  // 9223372036854775808 is one more than a signed 64-bit integer holds. The 300 nested brackets
  // exceed the depth limit of 256.
  const std::pair<std::string, const char*> bad[] = {
      {R"([])", "top level"},
      {R"({"host": {"gps": {"fixes": [{"t": 1, "latitude": "north"}]}}})", "host.gps.fixes[0].latitude"},
      {R"({"host": {"commands": [{"t": -1, "method": "startScan"}]}})", "host.commands[0].t"},
      {R"({"host": {"commands": [{"t": 1}]}})", "host.commands[0].method"},
      {R"({"host": {"commands": [{"t": 1, "method": "startscan"}]}})",
       "host.commands[0].method: unknown host command \"startscan\" (did you mean \"startScan\"?)"},
      {R"({"host": {"commands": [{"t": 1, "method": "startScan"}, {"t": 2, "method": "fly"}]}})",
       "host.commands[1].method: unknown host command \"fly\""},
      {R"({"host": {"gps": {"fixes": [{"t": 1, "latitude": 31}]}}})", "host.gps.fixes[0].longitude: missing"},
      {R"({"host": {"gps": {"tracks": [{"points": [{"t": 0, "latitude": 31, "longitude": 121}, {"t": 5,
          "longitude": 121}]}]}}})",
       "host.gps.tracks[0].points[1].latitude: missing"},
      {R"({"host": {"gps": {"tracks": [{"every": 0, "points": [{"t": 0}]}]}}})", "host.gps.tracks[0].every"},
      {R"({"host": {"indoor": [{"t": 1, "floor": 1.5}]}})", "host.indoor[0].floor"},
      // Whole numbers their integer cannot hold, in every way JSON writes them.
      {R"({"host": {"indoor": [{"t": 1, "floor": 1e30}]}})", "host.indoor[0].floor: integer out of range"},
      {R"({"host": {"indoor": [{"t": 1, "floor": 2147483648.0}]}})",
       "host.indoor[0].floor: integer out of range"},
      {R"({"host": {"indoor": [{"t": 1, "floor": 4294967296}]}})",
       "host.indoor[0].floor: integer out of range"},
      {R"({"host": {"indoor": [{"t": 1, "startTime": 9223372036854775808}]}})",
       "host.indoor[0].startTime: integer out of range"},
      {R"({"host": {"indoor": [{"t": 1, "startTime": 9.3e18}]}})",
       "host.indoor[0].startTime: integer out of range"},
      {R"({"host": {"indoor": [{"t": 1, "floor": )" + std::string(300, '[') + std::string(300, ']') + "}]}}",
       "nested deeper than 256"},
      {R"({"host": {"sensors": [{"t": 1, "values": [1, 2, 3, 4, 5, 6, 7]}]}})", "host.sensors[0].values"},
      {R"({"expect": {"hostMessages": [{"args": []}]}})", "expect.hostMessages[0].method"},
      {R"({"host": )", "not valid JSON"},
      // The host's own keys are all listed: another is refused, with the one meant when it is near.
      {R"({"host": {"environment": {"future": 1}}})", "host.environment.future: unknown key"},
      {R"({"host": {"comands": []}})", "host.comands: unknown key (did you mean \"commands\"?)"},
      {R"({"expect": {"hostMessages": [{"method": "vesaStart"}]}})",
       "expect.hostMessages[0].method: unknown host message \"vesaStart\" (did you mean \"vessaStart\"?)"},
      {R"({"host": {"sensors": [{"t": 4, "every": 1, "until": 2}]}})",
       "host.sensors[0].until: must not be earlier"},
  };
  for (const auto& [text, where] : bad) {
    try {
      HostScenario::FromText(text);
      // Reached only when FromText did not throw. The failure is recorded and the loop goes on, so
      // one run reports each text that was wrongly accepted.
      ADD_FAILURE() << "must be refused: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(where)) << text;
    }
  }
}

TEST(HostExpectationsCheck, MethodArgumentsTimesAndCounts) {
  // Sets just the fields the expectations look at; sequence and thread keep their defaults.
  auto msg = [](double t, const char* method, HostArgs args) {
    HostMessage m;
    m.time = t;
    m.method = method;
    m.args = std::move(args);
    return m;
  };
  // The last location argument is a float widened to double, about 5.5999999 and not exactly 5.6.
  // The row that expects 5.6 holds only because numbers are compared with some tolerance.
  const std::vector<HostMessage> run = {
      msg(0.5, "vessaStart", {}),
      msg(3.0, "serviceAreaStatus", {true}),
      msg(4.0, "getVessaLocation", {121.5, 31.25, 4.0, static_cast<double>(5.6f)}),
      msg(9.0, "fireErrors", {std::int32_t{10}}),
  };
  // The flag says whether the run meets the expectation; every expectation text here is itself
  // valid.
  struct Case {
    const char* expectation;
    bool holds;
  };
  // The rows come in pairs around one rule. vessaStart at 0.5 is before 1 but not after 1. A
  // shorter argument list matches on its leading values, so [121.5] fits a message with four
  // arguments. With args [9] no fireErrors matches, because the run sent 10, and absent holds;
  // without args the same message at 9.0 breaks it. navigationComplete was never sent, so
  // expecting it fails.
  const Case cases[] = {
      {R"({"method": "vessaStart", "before": 1})", true},
      {R"({"method": "vessaStart", "after": 1})", false},
      {R"({"method": "serviceAreaStatus", "args": [true]})", true},
      {R"({"method": "serviceAreaStatus", "args": [false]})", false},
      {R"({"method": "getVessaLocation", "args": [121.5, 31.25, 4.0, 5.6]})", true},
      {R"({"method": "getVessaLocation", "args": [121.5]})", true},
      {R"({"method": "fireErrors", "args": [9], "absent": true})", true},
      {R"({"method": "fireErrors", "absent": true})", false},
      {R"({"method": "fireErrors", "count": 1})", true},
      {R"({"method": "fireErrors", "count": 2})", false},
      {R"({"method": "navigationComplete"})", false},
  };
  for (const auto& c : cases) {
    // The expectation is wrapped in a whole scenario text, so it gets the same parsing and
    // defaults as one in a scenario file.
    const auto s =
        HostScenario::FromText(std::string(R"({"expect": {"hostMessages": [)") + c.expectation + "]}}");
    const auto failures = HostExpectations::Check(s.expectedMessages, run);
    // The first failure is read only when there is one, since the list is empty for an expectation
    // that holds.
    EXPECT_EQ(failures.empty(), c.holds) << c.expectation << (failures.empty() ? "" : ": " + failures[0]);
  }
}

}  // namespace
}  // namespace standins::host
