// The visit's expectations on recognition: malformed entries are refused with the key named, and a visit in
// which no recognition orchestrator ever appeared fails them rather than passing by absence.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimRecognition.h"

namespace {

using vessa::app::SimRecognition;
using Json = nlohmann::ordered_json;

// Builds the recogniser record from one "expect" object, with "visit.json" as the name that opens
// its errors. The object returned has been fed no frames, so a Check on it judges a visit in which
// nothing was seen.
SimRecognition Read(const std::string& expect) {
  return SimRecognition::Read(Json::parse(R"({"expect": )" + expect + "}"), "visit.json");
}

TEST(SimRecognitionExpectations, MalformedEntriesAreRefusedWithTheirKey) {
  // The region is required, so every row after the first three names one, "r"; otherwise the
  // missing region could be reported instead of the key under test. The "lef" row shows that a
  // misspelt key is refused, not skipped, so a condition cannot drop out unnoticed.
  const struct {
    const char* expect;
    const char* error;
  } cases[] = {
      {R"({"recognition": 1})", "visit.json expect.recognition: expected an object"},
      {R"({"recognition": {}})", "visit.json expect.recognition.region: missing"},
      {R"({"recognition": {"region": ""}})", "visit.json expect.recognition.region: expected the name"},
      {R"({"recognition": {"region": "r", "enteredBefore": -1}})",
       "visit.json expect.recognition.enteredBefore: expected a number of seconds"},
      {R"({"recognition": {"region": "r", "left": "yes"}})",
       "visit.json expect.recognition.left: expected true"},
      {R"({"recognition": {"region": "r", "downloads": "a.model"}})",
       "visit.json expect.recognition.downloads: expected a list of file names"},
      {R"({"recognition": {"region": "r", "downloads": [1]}})",
       "visit.json expect.recognition.downloads[0]: expected a text"},
      {R"({"recognition": {"region": "r", "lef": true}})",
       "visit.json expect.recognition.lef: unknown key (did you mean \"left\"?)"},
      {R"({"recognition": {"region": "r", "gateFails": 1.5}})",
       "visit.json expect.recognition.gateFails: expected a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    try {
      Read(c.expect);
      ADD_FAILURE() << "a malformed expectation must stop the visit before it runs";
    } catch (const std::runtime_error& e) {
      // Compares the start of the message only, so a row may stop early, as "expected the name"
      // does.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
  // Another key under "expect" is no concern of this reader: it neither throws nor adds a
  // condition, and Check has nothing to fail.
  EXPECT_TRUE(Read(R"({"ready": {"before": 3}})").Check().empty()) << "without the key nothing is expected";
}

TEST(SimRecognitionExpectations, NoOrchestratorFailsTheExpectation) {
  const SimRecognition expected =
      Read(R"({"recognition": {"region": "hall_west", "downloads": ["a.model"]}})");
  // One region plus one listed file makes 2.
  EXPECT_EQ(expected.Expectations(), 2) << "the region entered and the file downloaded";
  const auto failures = expected.Check();
  // Guards the two indexed reads below, which also fix the order: the region's verdict first, then
  // the downloads by their index in the list.
  ASSERT_EQ(failures.size(), 2u) << "each condition declared has its verdict";
  EXPECT_EQ(failures[0],
            "expect.recognition.region: recognition region hall_west entered: no recognition orchestrator "
            "appeared");
  // The file is judged by its own absence from the recognition folder, so its text differs from
  // the region's, which blames the orchestrator that never appeared.
  EXPECT_EQ(
      failures[1],
      "expect.recognition.downloads[0]: recognition file a.model downloaded into the recognition folder: "
      "it is not there");
  EXPECT_TRUE(expected.ToJson().is_null()) << "the summary holds null when nothing was seen";
}

}  // namespace
