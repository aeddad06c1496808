// The IoT signs end to end (assets/sim/iot-visit.json, played by the built vessa-sim as a separate process):
// the court's three meeting-room signs are placed with the gate-court world and each asks the IoT stand-in
// once, with the configured token, under the configured IoT base address; their labels show a scheduled
// meeting, an empty schedule (no meeting texts, no people count) and a time text too short to read (the
// topic but no time), and the visit holds its expectations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class IotVisit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new SimScratch;
    visit_ = new SimVisit(
        SimVisit::Play(scratch_->dir(),
                       {"--scenario", (fs::path(VESSA_SOURCE_DIR) / "assets/sim/iot-visit.json").string()}));
  }
  static void TearDownTestSuite() {
    delete visit_;
    delete scratch_;
  }
  static const Json* Sign(const char* name) {
    for (const auto& sign : visit_->summary["iot"]["signs"])
      if (sign["name"] == name) return &sign;
    return nullptr;
  }
  static inline SimScratch* scratch_ = nullptr;
  static inline SimVisit* visit_ = nullptr;
};

TEST_F(IotVisit, HoldsItsExpectationsAndEverySignAsksOnceWithTheToken) {
  ASSERT_EQ(visit_->run.status, 0) << visit_->run.output;
  ASSERT_TRUE(visit_->summary.contains("iot") && visit_->summary["iot"].is_object()) << visit_->run.output;
  const Json& iot = visit_->summary["iot"];
  ASSERT_EQ(iot["signs"].size(), 3u) << "the court's three meeting rooms:\n" << iot.dump(2);
  EXPECT_EQ(iot["requests"], 3) << "one request a sign, when it starts; no refresh";
  EXPECT_EQ(iot["refused"], 0) << "every request carried the accepted token";
  EXPECT_NE(visit_->run.output.find("iot            iot_room_101 meetingroom/gate-101: "), std::string::npos)
      << "a summary line a sign:\n"
      << visit_->run.output;
}

TEST_F(IotVisit, TheLabelsOfAMeetingAnEmptyScheduleAndAShortTimeText) {
  struct Case {
    const char* sign;
    Json labels;
  };
  const Case cases[] = {
      {"iot_room_101",
       {{"RoomName", "Gate room 101"},
        {"Description", "Site walk review"},
        {"Time", "04.28 14:30-04.28 15:30"},
        {"Temperature", "21"},
        {"Humidity", "38"},
        {"Formaldehyde", ""},
        {"PM2Dot5", ""},
        {"PM10", ""},
        {"Nop", "6"}}},
      {"iot_room_102",
       {{"RoomName", "Gate room 102"},
        {"Description", ""},
        {"Time", ""},
        {"Temperature", "20"},
        {"Humidity", "44"},
        {"Nop", ""}}},
      {"iot_room_103",
       {{"RoomName", "Gate room 103"},
        {"Description", "Stand-up"},
        {"Time", ""},
        {"Temperature", "22"},
        {"Humidity", "50"},
        {"Nop", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sign);
    const Json* sign = Sign(c.sign);
    ASSERT_NE(sign, nullptr) << visit_->summary["iot"].dump(2);
    for (const auto& [label, text] : c.labels.items())
      EXPECT_EQ((*sign)["labels"][label], text) << label;
    ASSERT_TRUE((*sign)["filled"].is_number()) << "the readings arrive during the visit";
    EXPECT_LT((*sign)["filled"].get<double>(), 10.0) << "right after the sign is placed at Tracking";
  }
}

}  // namespace
