// The main job's report: the timeline line of a host message (frame and scenario time), host errors kept
// from "fireErrors", the summary JSON with nulls for what was not reached, and a tiny visit played by the
// runner in the process against the real stand-ins, whose printed timeline, progress, summary and JSON
// file must agree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimReport.h"
#include "app/SimRunner.h"
#include "app/SimScenario.h"
#include "standins/host/MessageHub.h"

namespace {

using vessa::app::SimReport;
using vessa::app::SimRunner;
using vessa::app::SimScenario;
using vessa::app::SimSummary;
using Json = nlohmann::ordered_json;

standins::host::HostMessage Message(double t, std::string method, platform::host::HostArgs args = {}) {
  standins::host::HostMessage m;
  m.time = t;
  m.method = std::move(method);
  m.args = std::move(args);
  return m;
}

// A folder of the test's own under the temporary folder, removed afterwards.
class Scratch {
 public:
  // mkdtemp fills in the six X's in the string's own buffer, makes the folder and returns a
  // pointer into that buffer. The pattern must therefore be a writable local string, and path_
  // takes its own copy before the string goes out of scope.
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vessa-sim-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  // The overload with an error code is used because a destructor must not throw: a file that could
  // not be removed would otherwise end the whole test process.
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // Only joins the names and creates nothing on disk, so a nested name such as "a/b" stays a path
  // whose folders do not exist yet.
  std::filesystem::path operator/(const std::string& p) const { return path_ / p; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Parsing throws on a file that is absent or not JSON, so a summary that was never written fails
// the test that reads it. Objects of this ordered JSON type compare as sequences of pairs: the
// order of the keys counts in each comparison of whole objects below.
Json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// Feeds the report seven messages by hand, with frames and times chosen so that every printed line
// can be foretold, then checks the text and the counters the report keeps beside it.
TEST(SimReport, TimelineLinesCarryFrameAndTimeAndErrorsAreKept) {
  std::ostringstream out;
  SimReport report(out, false);
  report.HostMessage(12, Message(0.4, "vessaStart"));
  report.HostMessage(95, Message(3.15, "fireErrors", {platform::host::HostValue::Int(9)}));
  report.HostMessage(96, Message(3.2, "fireErrors", {platform::host::HostValue::Text("x")}));
  // Three messages with the same method and arguments but different times: the first is printed at
  // frame 97 (97 / 30 = 3.233 s) and the other two are only counted. The time therefore plays no
  // part in what counts as a repeat.
  for (int f = 97; f <= 99; ++f)
    report.HostMessage(f, Message(f / 30.0, "getVessaLocation", {platform::host::HostValue::Double(1.5)}));
  // The changed argument ends the run of repeats, so the "repeated 2 more times" line has to come
  // out before the line of this message.
  report.HostMessage(100, Message(100 / 30.0, "getVessaLocation", {platform::host::HostValue::Double(2.5)}));
  report.Notice("end");
  const std::string text = out.str();
  EXPECT_NE(text.find("frame     12  0.400 vessaStart()"), std::string::npos)
      << "a timeline line holds the frame and the scenario time of the message:\n"
      << text;
  // The search text stops after the 9 and leaves open what the report prints between the code and
  // the closing bracket.
  EXPECT_NE(text.find("frame     95  3.150 fireErrors(9"), std::string::npos) << text;
  EXPECT_NE(text.find("frame     97  3.233 getVessaLocation(1.5 (double))\n"
                      "              ... repeated 2 more times to frame 99 (3.300 s)\n"
                      "frame    100  3.333 getVessaLocation(2.5 (double))\n"
                      "vessa-sim: end\n"),
            std::string::npos)
      << "exact repeats are counted on one line when their run ends, a change of arguments is a new line:\n"
      << text;
  // Repeats folded into one line still count one by one: 1 start, 2 errors, 3 equal locations and
  // 1 changed location make 7.
  EXPECT_EQ(report.hostMessages(), 7u);
  // An assertion that stops the test, because the lines below index the first two entries.
  ASSERT_EQ(report.hostErrors().size(), 2u) << "every fireErrors message is a host error";
  EXPECT_EQ(report.hostErrors()[0].code, 9);
  EXPECT_EQ(report.hostErrors()[0].frame, 95);
  EXPECT_DOUBLE_EQ(report.hostErrors()[0].t, 3.15);
  EXPECT_EQ(report.hostErrors()[1].code, -1) << "a code of another type still counts, as -1";
}

// The second constructor argument turns on the terminal style, in which a progress line is
// overwritten by the next one instead of being followed by a line break.
TEST(SimReport, InteractiveProgressIsRewrittenInPlaceAndClearedBeforeALine) {
  std::ostringstream out;
  SimReport report(out, true);
  report.Progress(30, 1.0, 4.0, "None");
  report.Progress(60, 2.0, 4.0, "Ready");
  report.Notice("done");
  const std::string text = out.str();
  // The first and the last line break are at the same place when there is just one, the one that
  // ends the notice. Two progress calls must have added none.
  EXPECT_EQ(text.find('\n'), text.rfind('\n')) << "on a terminal progress must not add lines:\n" << text;
  // The share is the scenario time over the whole duration: 2.0 of 4.0 s gives 50%, padded to
  // three places.
  EXPECT_NE(text.find("progress:   2.000 / 4.000 s ( 50%)  frame     60  status Ready"), std::string::npos)
      << text;
  // The carriage return goes back to the start of the line and the escape sequence erases to its
  // end. Without the erasing, the tail of a longer progress line would stay visible behind the
  // notice.
  EXPECT_NE(text.find("\r\033[Kvessa-sim: done\n"), std::string::npos)
      << "a notice first clears the progress line";
}

// One summary is filled in step by step, from nearly empty to a full visit, and turned into JSON
// again after each step. Later checks build on fields set earlier, so a change to an early value
// can reach expectations far below it.
TEST(SimReport, JsonHoldsWhatWasMeasuredAndNullForWhatWasNot) {
  SimSummary s;
  s.scenario = "tiny.json";
  s.frames = 31;
  s.seconds = 31.0 / 30.0;
  // The members are code, time and frame: 2.5 s at 30 frames a second is frame 75.
  s.hostErrors = {{1, 2.5, 75}};
  Json j = SimReport::ToJson(s);
  EXPECT_EQ(j["ready"]["reached"], false);
  EXPECT_TRUE(j["ready"]["t"].is_null()) << "a time to Ready never reached is null, not 0";
  EXPECT_TRUE(j["ready"]["frame"].is_null());
  EXPECT_EQ(j["frames"], 31);
  EXPECT_EQ(j["hostErrors"][0]["code"], 1);
  EXPECT_EQ(j["hostErrors"][0]["frame"], 75);
  EXPECT_EQ(j["expectations"]["held"], true) << "no failure: the expectations hold";
  EXPECT_TRUE(j["quit"].is_null()) << "a visit that played its whole duration was not quit";
  EXPECT_TRUE(j["status"]["final"].is_null()) << "no session manager: no status, not None";
  EXPECT_EQ(j["tracking"]["reached"], false);
  EXPECT_TRUE(j["tracking"]["t"].is_null()) << "a time to Tracking never reached is null, not 0";
  EXPECT_EQ(j["alignment"]["samples"], 0);
  EXPECT_TRUE(j["alignment"]["position"]["worst"].is_null()) << "an alignment never measured is null, not 0";
  EXPECT_TRUE(j["alignment"]["first"].is_null());
  EXPECT_TRUE(j["autoScans"].is_null()) << "no automatic-scan component: null, not 0 scans";
  EXPECT_TRUE(j["yawRelocalisations"].is_null()) << "no yaw judge or coupling component: null, not none";
  EXPECT_EQ(j["coupling"]["records"], 0);
  EXPECT_EQ(j["frameCostMs"]["localisationFrames"], 0);
  EXPECT_TRUE(j["frameCostMs"]["longestLocalisation"].is_null())
      << "no frame sent a localisation request: null, not a frame of 0 ms";

  s.localisationFrames = 2;
  // The members are frame, time, cost in milliseconds and cause. Frame 176 at 30 frames a second
  // is 5.867 s, and the JSON gives the same four values under frame, at, ms and cause.
  s.longestLocalisationFrame = SimSummary::LongFrame{176, 5.867, 12.5, "a localisation request: x 9.0 ms"};
  j = SimReport::ToJson(s);
  EXPECT_EQ(j["frameCostMs"]["localisationFrames"], 2);
  EXPECT_EQ(
      j["frameCostMs"]["longestLocalisation"],
      Json::parse(R"({"frame": 176, "at": 5.867, "ms": 12.5, "cause": "a localisation request: x 9.0 ms"})"));
  {
    // A fresh stream and report for each printed summary, so that the search cannot find text left
    // from an earlier step.
    std::ostringstream text;
    SimReport(text, false).Summary(s);
    EXPECT_NE(
        text.str().find("localisation   2 frames sent a request; longest: frame 176 at 5.867 s, 12.5 ms "
                        "(a localisation request: x 9.0 ms)\n"),
        std::string::npos)
        << text.str();
  }

  s.readyTime = 4.5;
  s.readyFrame = 135;
  s.expectationFailures = {"the app quit by itself at 1.100 s"};
  // The members are the time, whether the app itself quit, and whether the scenario expected it.
  // The JSON turns the second into the word "app" under "by".
  s.quit = vessa::app::SimQuit{1.1, true, false};
  s.statusChanges = {{4.5, 135, "Ready"}, {6.0, 180, "Tracking"}};
  s.finalStatus = "Tracking";
  s.localisations = {{5.9, 177}};
  j = SimReport::ToJson(s);
  EXPECT_EQ(j["ready"]["reached"], true);
  EXPECT_DOUBLE_EQ(j["ready"]["t"].get<double>(), 4.5);
  EXPECT_EQ(j["ready"]["frame"], 135);
  EXPECT_EQ(j["expectations"]["held"], false) << "a failure: the expectations do not hold";
  EXPECT_EQ(j["quit"], Json::parse(R"({"t": 1.1, "by": "app", "expected": false})"));
  EXPECT_EQ(j["status"]["final"], "Tracking");
  EXPECT_EQ(j["status"]["changes"][1]["status"], "Tracking");
  EXPECT_EQ(j["localisations"][0]["frame"], 177);
  {
    std::ostringstream text;
    SimReport(text, false).Summary(s);
    for (const char* line :
         {"quit           the app quit at 1.100 s\n", "session status Tracking at the end, 2 changes",
          "expectation    FAILED: the app quit by itself at 1.100 s"})
      EXPECT_NE(text.str().find(line), std::string::npos) << "the summary must say: " << line << "\n"
                                                          << text.str();
  }
  // The failure and the quit are taken back, so the document built from here on is that of a visit
  // which ran to its end and held.
  s.expectationFailures.clear();
  s.quit.reset();

  s.trackingTime = 6.0;
  s.trackingFrame = 180;
  s.coupling = false;
  s.autoScans = 2;
  // The first list holds the turns out of bounds, the second the coupling requests that followed.
  // The count in the JSON comes from the second list alone: 1 here, although two turns went out of
  // bounds.
  s.yawRelocalisations = vessa::app::SimYawRelocalisations{{10.0, 31.5}, {10.0333}};
  // Each record is a time and a coupling type: 1 is user, 2 auto, 3 slam. The two records of type
  // 2 give auto 2, and the 9 falls outside the types and is counted as unknown, so the four counts
  // still add up to the 5 records.
  s.couplingRecords = {{6.1, 1}, {21.0, 2}, {37.0, 3}, {52.0, 2}, {60.0, 9}};
  vessa::app::SimErrorAccumulator alignment;
  // A sample is time, position error and yaw error. The worst position (0.6 at 6.5 s) and the
  // worst yaw (1.0 at 6.0 s) lie in different samples on purpose, which shows that each is tracked
  // by itself. The means are (0.2 + 0.6) / 2 = 0.4 m and (1.0 + 0.5) / 2 = 0.75 degrees.
  alignment.Add({6.0, 0.2, 1.0});
  alignment.Add({6.5, 0.6, 0.5});
  s.alignment = alignment.stats();
  // The last member of a path point is optional: the first point has no aligned position and must
  // become null, the second has one and must become a pair.
  s.path = {{1.0, {10, 20}, {11, 21}, std::nullopt},
            {2.0, {12, 22}, {13, 23}, std::array<double, 2>{14, 24}}};
  j = SimReport::ToJson(s);
  EXPECT_EQ(j["tracking"]["frame"], 180);
  EXPECT_EQ(j["coupling"]["switch"], false);
  EXPECT_EQ(j["coupling"]["records"], 5);
  EXPECT_EQ(j["coupling"]["types"], Json::parse(R"({"user": 1, "auto": 2, "slam": 1, "unknown": 1})"))
      << "records are counted by their coupling type; a value outside the types is unknown";
  EXPECT_EQ(j["coupling"]["list"][2]["name"], "slam");
  EXPECT_EQ(j["autoScans"], 2);
  EXPECT_EQ(j["yawRelocalisations"],
            Json::parse(R"({"count": 1, "requests": [10.0333], "outOfBounds": [10, 31.5]})"))
      << "the count is that of the coupling requests a turn asked for";
  EXPECT_DOUBLE_EQ(j["alignment"]["position"]["worst"].get<double>(), 0.6);
  EXPECT_DOUBLE_EQ(j["alignment"]["position"]["worstAt"].get<double>(), 6.5);
  EXPECT_DOUBLE_EQ(j["alignment"]["yaw"]["worst"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(j["alignment"]["position"]["mean"].get<double>(), 0.4);
  EXPECT_TRUE(j["path"][0]["aligned"].is_null()) << "no aligned point while the virtual world is hidden";
  EXPECT_EQ(j["path"][1]["aligned"], Json::parse("[14, 24]"));

  std::ostringstream text;
  SimReport(text, false).Summary(s);
  for (const char* line :
       {"time to Ready  4.500 s (frame 135)", "time to Tracking 6.000 s (frame 180)",
        "alignment      position mean 0.400 m, worst 0.600 m at 6.500 s; yaw mean 0.75 deg, worst 1.00 deg",
        "first aligned  position 0.200 m, yaw 1.00 deg at 6.000 s",
        "coupling       off, 5 records (user 1, auto 2, slam 1, unknown 1)", "auto scans     2",
        "yaw relocalise coupling requests after a turn 1 at 10.033 s; turns out of bounds 2 at 10.000, "
        "31.500 s"})
    EXPECT_NE(text.str().find(line), std::string::npos) << "the summary must say: " << line << "\n"
                                                        << text.str();

  Scratch scratch;
  std::string error;
  // Neither "a" nor "a/b" exists in the new folder, so the writer has to make both levels itself.
  ASSERT_TRUE(SimReport::WriteJson(s, scratch / "a/b", error)) << error;
  // This works only while the checks above index keys that the document really has: on a document
  // that is not const, square brackets add a null for a missing key, and the two would then
  // differ.
  EXPECT_EQ(ReadJson(scratch / "a/b/summary.json"), j) << "the file holds exactly the summary document";
  EXPECT_FALSE(std::filesystem::exists(scratch / "a/b/summary.json.tmp")) << "no temporary file is left";

  // A plain file now stands where a folder would be needed, so making "file/sub" fails whatever
  // rights the user has. The unnamed stream closes at the end of the statement, so the file is
  // there before the next call.
  std::ofstream(scratch / "file") << "x";
  EXPECT_FALSE(SimReport::WriteJson(s, scratch / "file/sub", error)) << "a folder that cannot be made fails";
  EXPECT_FALSE(error.empty());
}

TEST(SimScenario, MainJobKeysAreReadAndMalformedOnesNamed) {
  // An empty engine section still counts as present, while hostExpectations counts only the
  // entries of expect.hostMessages: the ready limit beside them does not add to the 1 expected
  // below.
  const auto s = SimScenario::FromText(
      R"({"site": {"name": "tiny"}, "sim": {"duration": 2.5}, "expect": {"ready": {"before": 1},
          "hostMessages": [{"method": "vessaStart"}]}, "engine": {}})");
  EXPECT_EQ(s.siteName, "tiny");
  EXPECT_DOUBLE_EQ(s.duration, 2.5);
  ASSERT_TRUE(s.readyBefore);
  EXPECT_DOUBLE_EQ(*s.readyBefore, 1.0);
  EXPECT_TRUE(s.hasEngine);
  EXPECT_EQ(s.hostExpectations, 1);
  EXPECT_DOUBLE_EQ(SimScenario::FromText("{}").duration, SimScenario::kDefaultDuration);
  EXPECT_FALSE(SimScenario::FromText("{}").hasEngine) << "no engine section: the engine keeps its own walk";
  const auto cloud = SimScenario::FromText(
      R"({"expect": {"tracking": {"before": 12}}, "cloud": {"positioning": {"positionNoiseMetres": 0.25,
          "yawNoiseDeg": 0.5, "seed": 9, "latencySeconds": 0.1, "confidence": 0.35}}})");
  ASSERT_TRUE(cloud.trackingBefore);
  EXPECT_DOUBLE_EQ(*cloud.trackingBefore, 12.0);
  EXPECT_DOUBLE_EQ(cloud.positioning.positionNoiseMetres, 0.25);
  EXPECT_DOUBLE_EQ(cloud.positioning.yawNoiseDeg, 0.5);
  EXPECT_EQ(cloud.positioning.seed, 9u);
  EXPECT_DOUBLE_EQ(cloud.positioning.latencySeconds, 0.1);
  EXPECT_DOUBLE_EQ(cloud.positioning.confidence, 0.35);
  const auto screen = SimScenario::FromText(R"({"sim": {"screen": {"width": 360, "height": 640}}})");
  EXPECT_EQ(screen.screenWidth, 360);
  EXPECT_EQ(screen.screenHeight, 640);
  EXPECT_FALSE(SimScenario::FromText("{}").screenWidth) << "without sim.screen the engine's display is kept";
  EXPECT_DOUBLE_EQ(SimScenario::FromText("{}").positioning.positionNoiseMetres, 0.0)
      << "without the section the positioning stand-in answers the ground truth exactly";

  // The list is out of time order on purpose: the quit at 20 s comes first, then the pause from 9
  // s, then the one from 4 s. After reading, the pause from 4 s must be at index 0. The refusal
  // gives only a count, which shows the default texts for its information and status.
  const auto lifecycle = SimScenario::FromText(
      R"({"sim": {"lifecycle": [{"quit": {"t": 20}}, {"pause": {"from": 9, "to": 10, "frames": "running"}},
          {"pause": {"from": 4, "to": 6}}]}, "expect": {"quit": {"before": 21}},
          "cloud": {"positioning": {"refuse": {"count": 3}, "malform": {"count": 2, "text": "garbage"}}}})");
  ASSERT_EQ(lifecycle.pauses.size(), 2u);
  EXPECT_DOUBLE_EQ(lifecycle.pauses[0].from, 4.0) << "pauses are kept in time order";
  EXPECT_DOUBLE_EQ(lifecycle.pauses[0].to, 6.0);
  EXPECT_FALSE(lifecycle.pauses[0].framesRun) << "by default a paused app runs no frames, as on a phone";
  EXPECT_TRUE(lifecycle.pauses[1].framesRun);
  EXPECT_EQ(lifecycle.quitAt, 20.0);
  EXPECT_EQ(lifecycle.quitBefore, 21.0);
  EXPECT_EQ(lifecycle.positioning.refuseCount, 3);
  EXPECT_EQ(lifecycle.positioning.refuseInformation, "no match");
  EXPECT_EQ(lifecycle.positioning.refuseStatus, "failed");
  EXPECT_EQ(lifecycle.positioning.malformCount, 2);
  EXPECT_EQ(lifecycle.positioning.malformText, "garbage");
  EXPECT_TRUE(SimScenario::FromText("{}").pauses.empty());
  EXPECT_FALSE(SimScenario::FromText("{}").quitAt);

  // Each entry is a scenario and a piece of the message that must refuse it. In the nesting case
  // the opening text takes 8 columns and its brace is level 1, so the 256th square bracket would
  // open level 257, at column 8 + 256 = 264. The number 1e400 is beyond the range of a double.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"[]", "expected a JSON object"},
      {R"({"sim": {"duration": 3600.5}})", "t.json: sim.duration: at most 3600 scenario seconds"},
      {R"({"sim": {"lifecycle": {"quit": {"t": 1}}}})", "sim.lifecycle: expected a list"},
      {R"({"sim": {"lifecycle": [{"stop": {"t": 1}}]}})", "sim.lifecycle[0].stop: unknown key"},
      {R"({"sim": {"lifecycle": [{}]}})", "sim.lifecycle[0]: expected"},
      {R"({"sim": {"lifecycle": [{"quit": {}}]}})", "sim.lifecycle[0].quit.t: missing"},
      {R"({"sim": {"lifecycle": [{"quit": {"t": 1}}, {"quit": {"t": 2}}]}})",
       "sim.lifecycle[1]: the app can be quit only once"},
      {R"({"sim": {"lifecycle": [{"pause": {"from": 2}}]}})", "sim.lifecycle[0].pause.to: missing"},
      {R"({"sim": {"lifecycle": [{"pause": {"from": 2, "to": 2}}]}})",
       "sim.lifecycle[0].pause.to: must be later"},
      {R"({"sim": {"lifecycle": [{"pause": {"from": 2, "to": 3, "frames": "frozen"}}]}})",
       "sim.lifecycle[0].pause.frames"},
      {R"({"sim": {"lifecycle": [{"pause": {"from": 2, "to": 5}}, {"pause": {"from": 4, "to": 6}}]}})",
       "sim.lifecycle: the pause from 4 s starts before the one from 2 s has ended"},
      {R"({"expect": {"quit": {}}})", "expect.quit.before: missing"},
      {R"({"cloud": {"positioning": {"refuse": {"count": -1}}}})", "cloud.positioning.refuse.count"},
      {R"({"cloud": {"positioning": {"refuse": {}}}})", "cloud.positioning.refuse.count: missing"},
      {R"({"cloud": {"positioning": {"malform": {"count": 1, "text": 5}}}})",
       "cloud.positioning.malform.text"},
      {"{", "not JSON"},
      {R"({"sim": {"duration": 1e400}})", "t.json: the number '1e400' is too large to read"},
      {"{\"sim\": " + std::string(300, '[') + std::string(300, ']') + "}",
       "t.json: not JSON (a scenario is one JSON object): nested deeper than 256 levels at line 1, column "
       "264"},
      {R"({"sim": {"duration": 0}})", "sim.duration"},
      {R"({"sim": {"duration": "10"}})", "sim.duration"},
      {R"({"expect": {"ready": {}}})", "expect.ready.before"},
      {R"({"expect": {"ready": {"before": -1}}})", "expect.ready.before"},
      {R"({"site": {"name": 3}})", "site.name"},
      {R"({"expect": {"tracking": {}}})", "expect.tracking.before"},
      {R"({"sim": {"screen": {"width": 360}}})", "sim.screen.height"},
      {R"({"sim": {"screen": {"width": 0, "height": 640}}})", "sim.screen.width"},
      {R"({"expect": {"tracking": {"before": "soon"}}})", "expect.tracking.before"},
      {R"({"cloud": []})", "cloud"},
      {R"({"cloud": {"positioning": {"positionNoiseMetres": -0.1}}})",
       "cloud.positioning.positionNoiseMetres"},
      {R"({"cloud": {"positioning": {"yawNoiseDeg": "1"}}})", "cloud.positioning.yawNoiseDeg"},
      {R"({"cloud": {"positioning": {"confidence": 1.5}}})", "cloud.positioning.confidence"},
      {R"({"cloud": {"positioning": {"seed": -1}}})", "cloud.positioning.seed"},
  };
  for (const auto& [text, key] : bad) {
    // Only runtime errors are caught. The JSON library's own exceptions do not derive from that
    // type, so a raw parser error that got through the scenario reader untranslated would fail the
    // test here.
    try {
      SimScenario::FromText(text, "t.json");
      // Reached only when the reader accepted the text, since a refusal leaves the block by the
      // exception.
      ADD_FAILURE() << "a malformed scenario must be refused: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos)
          << "the refusal must name the key: " << e.what();
    }
  }
}

// A one-second visit played by the runner in the process.
class TinyVisit : public ::testing::Test {
 protected:
  // Writes the scenario to a file, plays it and keeps the summary. The result is the run's exit
  // status: 0 when the expectations held, 1 when one failed, 2 when the scenario could not be
  // played.
  int Play(const std::string& scenarioJson, std::string& printed) {
    const auto file = scratch_ / "tiny.json";
    // The unnamed stream is closed at the end of this statement, so the runner finds the complete
    // file. A second call in the same test overwrites it.
    std::ofstream(file) << scenarioJson;
    vessa::app::SimOptions options;
    options.scenario = file.string();
    // The output folder is the same for each call within a test. Read summary.json before the next
    // call, which writes to the same place.
    options.outDir = (scratch_ / "out").string();
    options.dataDir = (scratch_ / "data").string();
    SimRunner runner(options);
    std::ostringstream out;
    const int status = runner.Run(out, false);
    printed = out.str();
    // The runner ends with this method, so the summary is kept in the fixture for the checks that
    // follow.
    summary_ = runner.summary();
    return status;
  }
  // Each test gets its own fixture and so an empty folder: a summary file found there was written
  // by that test.
  Scratch scratch_;
  SimSummary summary_;
};

TEST_F(TinyVisit, TimelineProgressSummaryAndJsonAgree) {
  std::string printed;
  const int status = Play(R"({"site": {"name": "tiny"}, "sim": {"duration": 1},
      "host": {"permissions": {"granted": ["android.permission.CAMERA"]}}})",
                          printed);
  EXPECT_EQ(status, 0) << "a visit without expectations holds:\n" << printed;
  // One second at 30 frames a second gives 30 frames, and the one more makes 31 / 30 = 1.033 s,
  // the time the printed summary shows.
  EXPECT_EQ(summary_.frames, 31) << "30 frames of 1/30 s, then the frame that delivers the quit";
  EXPECT_NE(printed.find("progress:"), std::string::npos) << "a progress line is printed:\n" << printed;
  EXPECT_NE(printed.find("--- summary ---"), std::string::npos) << printed;
  EXPECT_NE(printed.find("frames         31 in 1.033 s simulated"), std::string::npos) << printed;
  // Every timeline line is one host message, every "repeated" line its count; together the summary's count.
  std::size_t messages = 0;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    // The pattern wants "frame" at the start of the line and two spaces after the number. That
    // leaves out the "frames" line of the summary, and progress lines, where the word stands
    // further on.
    if (std::regex_search(line, std::regex("^frame +[0-9]+  "))) ++messages;
    // The searched text is 13 characters long, so the number starts right behind it, and the
    // conversion stops at the first character that is no digit. A line printed once and "repeated
    // 2 more times" adds 1 + 2 = 3 messages.
    if (const auto at = line.find("... repeated "); at != std::string::npos)
      messages += std::stoul(line.substr(at + 13));
  }
  EXPECT_EQ(messages, summary_.hostMessages) << "every host message is in the timeline:\n" << printed;

  const Json j = ReadJson(scratch_ / "out/summary.json");
  EXPECT_EQ(j["frames"], 31);
  EXPECT_EQ(j["site"], "tiny");
  EXPECT_EQ(j["hostMessages"], summary_.hostMessages);
  EXPECT_EQ(j["exitStatus"], 0);
  EXPECT_EQ(j["cloud"]["embedded"], true);
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // beginning of the address and leaves the port open.
  EXPECT_EQ(j["cloud"]["url"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u)
      << "the embedded business stand-in listens on 127.0.0.1 only";
}

TEST_F(TinyVisit, AnExpectationThatDoesNotHoldGivesExitStatusOne) {
  std::string printed;
  const int status = Play(R"({"sim": {"duration": 1},
      "expect": {"hostMessages": [{"method": "navigationComplete", "count": 1}]}})",
                          printed);
  EXPECT_EQ(status, 1) << "a failed expectation must fail the run:\n" << printed;
  ASSERT_EQ(summary_.expectationFailures.size(), 1u);
  EXPECT_NE(printed.find("expectation    FAILED"), std::string::npos) << printed;
  // A failed expectation does not keep the file from being written: the JSON holds the same status
  // that the run returned.
  EXPECT_EQ(ReadJson(scratch_ / "out/summary.json")["exitStatus"], 1);
}

// The closing line says how many of the scenario's expectations were checked and held, so a visit that
// checked nothing cannot read as one that passed; a failure names the key of the expectation.
TEST_F(TinyVisit, TheClosingLineCountsTheExpectationsAndAFailureNamesItsKey) {
  const std::string camera = R"("host": {"permissions": {"granted": ["android.permission.CAMERA"]}})";
  // The expect member is pasted between the braces of the "expect" object, so an empty string
  // declares nothing. The declared number adds the host messages and the quit: 2 + 1 = 3 in the
  // last two cases. The index in the failure text counts from 0, so [1] is the second host
  // message.
  const struct {
    const char* name;
    std::string expect;  // "expect" members
    int status;
    int declared;
    const char* line;
    const char* failure;  // "" when none
  } cases[] = {
      {"none declared", "", 0, 0, "expectations   none declared: nothing was checked\n", ""},
      {"three that hold",
       R"("hostMessages": [{"method": "vessaStart", "before": 2}, {"method": "fireErrors", "args": [9],
          "absent": true}], "quit": {"before": 3})",
       0, 3, "expectations   3 expectations hold\n", ""},
      {"one of three fails",
       R"("hostMessages": [{"method": "vessaStart", "before": 2},
          {"method": "navigationComplete", "count": 1}], "quit": {"before": 3})",
       1, 3, "expectations   2 of 3 hold\n",
       "expect.hostMessages[1]: host message navigationComplete arrived 0 times, expected 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The user denies the camera: the app quits by itself at about 1.1 s (expect.quit says so).
    const std::string host =
        c.expect.find("quit") == std::string::npos
            ? camera
            : R"("host": {"permissions": {"answers": {"android.permission.CAMERA": false}}})";
    std::string printed;
    const int status =
        Play(R"({"sim": {"duration": 3}, )" + host + R"(, "expect": {)" + c.expect + "}}", printed);
    EXPECT_EQ(status, c.status) << printed;
    EXPECT_NE(printed.find(c.line), std::string::npos) << "the closing line must say: " << c.line << printed;
    const Json j = ReadJson(scratch_ / "out/summary.json");
    EXPECT_EQ(j["expectations"]["declared"], c.declared) << j["expectations"].dump();
    // The first character of an empty C string is its terminating zero, which marks a case without
    // a failure.
    if (*c.failure == 0) {
      EXPECT_TRUE(summary_.expectationFailures.empty()) << printed;
    } else {
      ASSERT_EQ(summary_.expectationFailures.size(), 1u) << printed;
      // Compared as a whole, which is possible because this message contains no measured time.
      EXPECT_EQ(summary_.expectationFailures[0], c.failure);
      EXPECT_NE(printed.find(std::string("expectation    FAILED: ") + c.failure), std::string::npos)
          << printed;
    }
  }
}

// The visit ends after 1 s without reaching Tracking, so the limit of 0.5 s is missed and
// everything that is measured only from Tracking on must stay empty or zero.
TEST_F(TinyVisit, TrackingNotReachedInTimeFailsTheRunAndNothingIsMeasured) {
  std::string printed;
  const int status = Play(R"({"sim": {"duration": 1, "screen": {"width": 160, "height": 90}},
      "expect": {"tracking": {"before": 0.5}}})",
                          printed);
  EXPECT_EQ(status, 1) << "a visit that must reach Tracking and does not fails:\n" << printed;
  ASSERT_EQ(summary_.expectationFailures.size(), 1u) << printed;
  EXPECT_EQ(summary_.expectationFailures[0], "expect.tracking: Tracking reached by 0.500 s: never reached");
  EXPECT_NE(printed.find("time to Tracking not reached"), std::string::npos) << printed;
  EXPECT_EQ(summary_.alignment.samples, 0u) << "nothing is aligned before Tracking";
  EXPECT_TRUE(summary_.couplingRecords.empty());
  EXPECT_EQ(summary_.localisationRequests, 0);
  const Json j = ReadJson(scratch_ / "out/summary.json");
  EXPECT_TRUE(j["tracking"]["t"].is_null());
  // The limit from the scenario stays in the JSON even when the time reached is null, so a reader
  // can see what was asked for.
  EXPECT_DOUBLE_EQ(j["tracking"]["before"].get<double>(), 0.5);
}

TEST_F(TinyVisit, AnAppThatQuitsByItselfFailsTheVisitUnlessTheScenarioExpectsIt) {
  // The user denies the camera: the app shows its message and quits at about 1.1 s.
  const std::string denied = R"("host": {"permissions": {"answers": {"android.permission.CAMERA": false}}})";
  struct Case {
    const char* name;
    std::string expect;  // "expect" members
    int status;
    const char* failure;  // "" when none
  };
  // The same quit at about 1.1 s is judged three ways: with no expectation it is a failure, with a
  // limit of 3 s it holds, and with a limit of 0.5 s it comes too late and fails again.
  const Case cases[] = {
      {"not expected", "", 1, "the app quit by itself at 1."},
      {"expected in time", R"("quit": {"before": 3})", 0, ""},
      {"expected sooner", R"("quit": {"before": 0.5})", 1,
       "expect.quit: the app quits by itself by 0.500 s: it quit at 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string printed;
    const int status =
        Play(R"({"sim": {"duration": 10}, )" + denied + R"(, "expect": {)" + c.expect + "}}", printed);
    EXPECT_EQ(status, c.status) << printed;
    // Stops the test when there is no quit, because the next lines read through the optional
    // value.
    ASSERT_TRUE(summary_.quit) << "the summary says the app quit:\n" << printed;
    EXPECT_TRUE(summary_.quit->byApp);
    EXPECT_LT(summary_.quit->t, 3.0);
    // The scenario asks for 10 s, so a visit shorter than 3 s shows that the run stopped with the
    // app and did not play on without it.
    EXPECT_LT(summary_.seconds, 3.0) << "the visit ends with the app";
    EXPECT_NE(printed.find("quit           the app quit at 1."), std::string::npos) << printed;
    if (*c.failure == 0) {
      EXPECT_TRUE(summary_.expectationFailures.empty()) << printed;
    } else {
      ASSERT_EQ(summary_.expectationFailures.size(), 1u) << printed;
      // Only the beginning is compared, since the message goes on with the decimals of the
      // measured quit time.
      EXPECT_EQ(summary_.expectationFailures[0].rfind(c.failure, 0), 0u) << summary_.expectationFailures[0];
    }
  }
  std::string printed;
  // The opposite case: the visit plays its full second and the app does not quit. The runner's own
  // quit at the end of the duration is not recorded as one, so the optional value checked below
  // stays empty.
  EXPECT_EQ(Play(R"({"sim": {"duration": 1}, "expect": {"quit": {"before": 1}}})", printed), 1)
      << "an app expected to quit that does not fails the visit";
  EXPECT_FALSE(summary_.quit);
  EXPECT_NE(printed.find("FAILED: expect.quit: the app quits by itself by 1.000 s: it did not"),
            std::string::npos)
      << printed;
}

// Three scenarios are refused for different reasons: a bad duration, an engine section and a host
// command. All must give status 2, apart from the 1 of a failed expectation.
TEST_F(TinyVisit, AScenarioThatCannotBePlayedStopsBeforeAnythingRuns) {
  std::string printed;
  EXPECT_EQ(Play(R"({"sim": {"duration": -1}})", printed), 2);
  EXPECT_NE(printed.find("sim.duration"), std::string::npos) << "the notice names the key:\n" << printed;
  EXPECT_EQ(Play(R"({"engine": {"frameRate": 0}})", printed), 2) << "an engine section the engine refuses";
  EXPECT_NE(printed.find("engine"), std::string::npos) << printed;
  EXPECT_EQ(Play(R"({"host": {"commands": [{"t": 1, "method": "startScan", "args": [1]}]}})", printed), 2)
      << "a host command that does not fit its method";
  // Checked once after all three runs, which share one output folder that was new at the start of
  // the test: a file written by any of them would still be there.
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "out/summary.json"))
      << "a run that did not start writes none";
}

}  // namespace
