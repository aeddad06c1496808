// The cloud localisation client against the loopback business service and the positioning stand-in: the
// payload as the server receives it (golden body), the direct multipart form, the answer parser's case
// table, the stale-answer drop, answers that are no JSON, error bodies that look like poses, and a record
// that cannot be turned into a payload. Also the request records and the request filling.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CloudServiceApi.h"
#include "foundation/GlobalStatic.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/io/Base64.h"
#include "platform/io/HttpResult.h"
#include "session/AngleYawJudger.h"
#include "session/GpsPosition.h"
#include "session/LocalizationData.h"
#include "session/QuorApi.h"
#include "session/QuorData.h"
#include "session/VirePositionInfoStruct.h"
#include "session/VireSessionManager.h"
#include "session/VireliaUtil.h"
#include "standins/cloud/business/BusinessService.h"
#include "standins/cloud/kit/CloudKit.h"
#include "standins/cloud/positioning/PositioningService.h"
#include "tests/common/EnginePicture.h"
#include "ui/AppStatics.h"
#include "world/ResourceManager.h"

namespace quor_test {
namespace {

using Json = nlohmann::ordered_json;
using standins::cloud::business::BusinessService;
using standins::cloud::business::BusinessServiceOptions;
using standins::cloud::positioning::PositioningService;
using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::QuorData;
using Virelia::QuorModule::RequestType;

// One second plus a thirtieth: 1'000'000'000 + 33'333'333 ns. The same value goes into
// uploadTimestamps in SetUp, into the image timestamps of FixedRecord and into the AnswerFor
// calls. The three must agree, or an answer counts as stale or is compared with the truth of
// another frame.
constexpr std::int64_t kFrameNs = 1'033'333'333;  // frame 1 of the default scenario (30 fps)

// The picture of that frame, as the engine stand-in takes it and the host encodes it: the positioning
// stand-in answers the camera that took the picture it is sent.
const std::vector<std::uint8_t>& FramePicture() {
  // Built on the first call and kept for the whole run, so each test sends and compares the same
  // bytes and the picture is taken and encoded once.
  static const std::vector<std::uint8_t> picture = vessa::test::EnginePicture("", 1);
  return picture;
}

// A record with every group filled, gpose empty (not Tracking), lbs times and slam2 index unset.
std::shared_ptr<QuorData> FixedRecord() {
  // Each call builds a new record. Tests change their copy, and the direct path writes an offset
  // longitude back into the record it sends, so a shared one would carry changes from test to
  // test.
  auto d = std::make_shared<QuorData>();
  d->user_id = "123";
  d->user_vpsType = "vps-test";
  d->user_vpsMode = "FullMode";
  d->user_intfVersion = "sfsfs";
  d->user_slamSession = "haha";
  // The four intrinsics all differ, so a swap of axes, or of focal length and principal point,
  // shows up in the golden body.
  d->camera_fx = "500";
  d->camera_fy = "501";
  d->camera_cx = "240";
  d->camera_cy = "320";
  d->camera_UTMcode = "50N";
  d->camera_weather = "0";
  d->distortion_k1 = "0.05";
  d->distortion_k2 = "-0.01";
  d->distortion_k3 = "0";
  d->distortion_r1 = "0";
  d->distortion_r2 = "0";
  // Empty text is not the same as unset. With the three gpose positions empty, the payload and the
  // form leave the whole group out, while an unset optional such as slam2_index is written as null
  // in the payload.
  d->gpose_x = d->gpose_y = d->gpose_z = d->gpose_qx = d->gpose_qy = d->gpose_qz = d->gpose_qw = "";
  d->slam2_x = "1";
  d->slam2_y = "2";
  d->slam2_z = "3";
  d->slam2_qx = d->slam2_qy = d->slam2_qz = "0";
  d->slam2_qw = "1";
  d->slam_x = "0.5";
  d->slam_y = "1.5";
  d->slam_z = "-2";
  d->slam_qx = d->slam_qz = "0";
  d->slam_qy = d->slam_qw = "0.7071068";
  d->slam_mode = "0";
  d->slam_index = "7";
  // This text is also read as a number: it is the yaw of the request, and an accepted answer
  // leaves 12.5 in AngleYawJudger::yaw_old. A text that is no number makes the whole request fail
  // before it is sent.
  d->imu_azimuth = "12.5";
  d->imu_pitch = "5";
  d->imu_roll = "0";
  d->imu_qx = "0.1";
  d->imu_qy = "0.2";
  d->imu_qz = "0.3";
  d->imu_qw = "0.9";
  d->imu_accuracy = "3";
  d->gps_longitude = "121.4737";
  d->gps_latitude = "31.2304";
  d->gps_altitude = "4.5";
  d->gps_accuracy = "8";
  d->gps_utcTime = d->gps_timeStamp = "1767225600000";
  d->gps_hz = "0.2";
  d->gps_speed = "0";
  d->gps_bearing = "90";
  d->lbs_env = "1";
  d->lbs_envConfidence = "90";
  d->lbs_floor = "2";
  d->lbs_floorConfidence = "80";
  d->lbs_hz = "0.2";
  d->imgDetail_aperture = "1.8";
  d->imgDetail_exposureTime = "0.01";
  d->imgDetail_iso = "100";
  d->imgDetail_timestamp = d->image_timeStamp = std::to_string(kFrameNs);
  d->imgDetail_utcTime = d->image_utcTime = "1767225600033";
  d->magnet_x = "10";
  d->magnet_y = "20";
  d->magnet_z = "30";
  d->magnet_accuracy = "3";
  d->gravity_x = "0";
  d->gravity_y = "9.81";
  d->gravity_z = "0";
  d->gravity_accuracy = "3";
  d->image_bytes = FramePicture();
  return d;
}

// The payload the service receives, "%IMAGE%" standing for the picture's Base64 text.
constexpr const char* kGoldenPayload =
    R"({"user":{"id":"123","vpsType":"vps-test","vpsMode":"FullMode","intfVersion":"sfsfs","slamSession":"haha",)"
    R"("image":"%IMAGE%"},"camera":{"fx":"500","fy":"501","cx":"240","cy":"320","utmcode":"50N","weather":"0"},)"
    R"("distortion":{"k1":"0.05","k2":"-0.01","k3":"0","r1":"0","r2":"0"},)"
    R"("slam2":[{"x":"1","y":"2","z":"3","qx":"0","qy":"0","qz":"0","qw":"1","index":null}],)"
    R"("slam":[{"x":"0.5","y":"1.5","z":"-2","qx":"0","qy":"0.7071068","qz":"0","qw":"0.7071068","mode":"0",)"
    R"("index":"7"}],"imu":[{"azimuth":"12.5","pitch":"5","roll":"0","qx":"0.1","qy":"0.2","qz":"0.3",)"
    R"("qw":"0.9","accuracy":"3"}],"gps":[{"longitude":"121.4737","latitude":"31.2304","altitude":"4.5",)"
    R"("accuracy":"8","utcTime":"1767225600000","timestamp":"1767225600000","hz":"0.2","speed":"0",)"
    R"("bearing":"90"}],"lbs":[{"env":"1","envConfidence":"90","floor":"2","floorConfidence":"80","hz":"0.2",)"
    R"("utcTime":null,"timestamp":null}],"imgDetail":[{"aperture":"1.8","exposureTime":"0.01","iso":"100",)"
    R"("timestamp":"1033333333","utcTime":"1767225600033"}],"magnet":[{"x":"10","y":"20","z":"30",)"
    R"("accuracy":"3"}],"gravity":[{"x":"0","y":"9.81","z":"0","accuracy":"3"}]})";

// Runs the client against real loopback servers, with the test itself turning the engine's frames.
// The config, the switches, the upload timestamp and yaw_old are statics, so each test starts from
// AppStatics::ResetAll and then sets what it needs.
class QuorApiTest : public ::testing::Test {
 public:
  // The reset comes first because the lines after it write static state: the config, the log
  // switch and the upload timestamp. Moved further down, it could wipe them. The positioning
  // address is read only after StartDirect has brought that listener up.
  void SetUp() override {
    AppStatics::ResetAll();
    business_.Start();
    positioning_.Attach(business_);
    positioning_.StartDirect();
    UseService(positioning_.directUrl());
    VireLog::m_UseLog = true;
    // The subscription captures this fixture, so it must end before the fixture does; TearDown
    // uses logId_ for that. Only the message text is kept, the other two arguments are dropped.
    logId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& m, const std::string&, platform::engine::LogType) { log_.push_back(m); });
    api_ = QuorApi::Instance();
    // Marks the frame of FixedRecord as the latest snapshot. The client compares this static with
    // the request's own timestamp when the answer comes, so a test that wants its answer accepted
    // must leave it alone until then.
    VireSessionManager::uploadTimestamps = kFrameNs;
  }

  void TearDown() override {
    // Unsubscribes before the reset, so that nothing logged from here on reaches a callback that
    // points into a fixture about to be destroyed.
    platform::engine::EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
  }

  // Replaces the whole config instead of adding to it, so there is exactly one positioning service
  // to choose. The config holds both routes: the business service's address for the cloud path and
  // `url` for the direct form; the cloudService switch decides which one a request takes.
  void UseService(const std::string& url) {
    auto config = std::make_shared<ResourceManager::GameConfig>();
    config->CloudServiceUrl = business_.baseUrl();
    config->CloudServiceUrl2 = business_.baseUrl();
    config->QuorServices.push_back({"stand-in", url, false, "vps-test"});
    ResourceManager::m_GameConfig = config;
  }

  // Turns engine frames on the test's thread, as nothing else in this fixture does, and sleeps 1
  // ms between them to let the server threads work. The condition is checked before the first
  // frame, so one that already holds costs no frame. On timeout it returns false and does not fail
  // by itself: the caller has to assert the result.
  bool RunUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      engine_.RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Sends `record` and runs frames until the request's answer handling ran; the accepted result, if any.
  std::shared_ptr<LocalizationData> Send(std::shared_ptr<QuorData> record,
                                         RequestType type = RequestType::MunualClick) {
    // The handler below writes into this local through a reference, so Send has to stay in the
    // function until the request is over.
    std::shared_ptr<LocalizationData> answer;
    // Waiting on a counter instead of on `answer` also notices a handler that was called with a
    // null result.
    const int before = handled_;
    // Emptied first so that the request is built from this record and not from one left by an
    // earlier Send in the same test.
    api_->ClearQuorData();
    api_->AddQuorData(std::move(record));
    api_->StartUpLoading(type, [this, &answer](std::shared_ptr<LocalizationData> result) {
      answer = std::move(result);
      ++handled_;
    });
    // Two ways to finish: the handler ran, or the upload state ended without it, as happens when a
    // stale answer is dropped. Waiting for the handler alone would then run into the 20 second
    // limit. In that second case the returned pointer is null.
    EXPECT_TRUE(RunUntil([&] { return handled_ > before || !api_->IsInUploadingStatus(); }))
        << "every request ends its upload state";
    return answer;
  }

  // Searches every line since SetUp, not just those of the last request. In a test that sends
  // several times, a match may therefore come from an earlier one.
  bool Logged(const std::string& part) const {
    for (const std::string& line : log_) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 protected:
  // Declared first and so destroyed last: the engine is still there while both services shut down.
  platform::engine::Engine engine_;
  // The business service forwards transfers into the positioning stand-in from its own threads, so it is
  // declared after it: it stops (and its handlers end) before the positioning stand-in is destroyed.
  PositioningService positioning_;
  BusinessService business_{BusinessServiceOptions{"", {}, 20}};
  // Not owned. It is fetched in SetUp after the statics have been reset, so it is the instance the
  // test's own requests use.
  QuorApi* api_ = nullptr;
  int handled_ = 0;
  std::vector<std::string> log_;
  int logId_ = 0;
};

// Follows one request through the whole cloud path: record, signed transfer, forwarded payload,
// parsed answer, handler. The switches stay as SetUp leaves them, which selects this path.
TEST_F(QuorApiTest, CloudPayloadArrivesAsTheGoldenBodyAndTheAnswerIsTheGroundTruth) {
  std::shared_ptr<QuorData> record = FixedRecord();
  std::shared_ptr<LocalizationData> answer = Send(record);

  const std::vector<Json> transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 1u) << "one request makes exactly one signed transfer";
  std::string golden = kGoldenPayload;
  golden.replace(golden.find("%IMAGE%"), 7, platform::io::Base64::Encode(FramePicture()));
  // Compared as text, not as JSON values, because key order counts here. ordered_json keeps keys
  // in the order they were received, where the plain json type would sort them and hide a change
  // of order.
  EXPECT_EQ(transfers[0].dump(), golden)
      << "payload keys, order, nulls and Base64 image as the service expects them";
  const auto received = positioning_.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].problems.empty()) << "the stand-in finds the payload well formed: "
                                            << (received[0].problems.empty() ? "" : received[0].problems[0]);
  // "/9j/" is the Base64 text of the bytes FF D8 FF, with which a JPEG begins. Finding it in any
  // logged line would mean that the encoded picture had been logged.
  EXPECT_FALSE(Logged("/9j/")) << "the send log line carries no image";
  // Both sides are shared pointers, so this checks for the very same object and not for an equal
  // copy.
  EXPECT_EQ(QuorApi::curVpsData, record) << "curVpsData is the record of the request sent";

  ASSERT_NE(answer, nullptr) << "the answer to the latest snapshot reaches the handler";
  EXPECT_EQ(answer->status, LocalizationStatus::Success);
  const Json truth = positioning_.AnswerFor(kFrameNs);
  EXPECT_NEAR(answer->UtmPosition.x, truth["pose"]["t"][0].get<double>(), 1e-6);
  EXPECT_NEAR(answer->UtmPosition.y, truth["pose"]["t"][1].get<double>(), 1e-6);
  EXPECT_NEAR(answer->UtmPosition.z, truth["pose"]["t"][2].get<double>(), 1e-6);
  EXPECT_FLOAT_EQ(answer->Confidence, 0.9f);
  EXPECT_DOUBLE_EQ(AngleYawJudger::yaw_old, 12.5) << "an accepted answer records the request's yaw";
  EXPECT_FALSE(api_->IsInUploadingStatus());
}

TEST_F(QuorApiTest, PayloadWithMaskAndGposeWhileTracking) {
  std::shared_ptr<QuorData> record = FixedRecord();
  // Only the three positions are filled; the quaternion keeps the empty texts of FixedRecord. That
  // is enough for the group to appear, and its qw is then written as an empty string.
  record->gpose_x = "351200";
  record->gpose_y = "3456780";
  record->gpose_z = "5.5";
  record->mask_bytes = std::vector<std::uint8_t>{1, 2, 3};
  double yaw = 0.0;
  const Json payload = QuorApi::BuildPayload(*record, yaw);
  std::vector<std::string> keys;
  for (const auto& item : payload.items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"user", "camera", "distortion", "gpose", "slam2", "slam", "imu",
                                            "gps", "lbs", "imgDetail", "magnet", "gravity"}))
      << "gpose follows distortion when the three positions are filled";
  EXPECT_EQ(payload["gpose"][0]["qw"], "") << "an empty text stays an empty JSON string";
  // The bytes 1, 2, 3 are the bits 000000 010000 001000 000011, which Base64 writes as A, Q, I, D.
  EXPECT_EQ(payload["user"]["mask"], "AQID");
}

// The cloud path writes the image and the mask into the body from the record's bytes: the body must be the
// one of the payload with their Base64 texts, also once the caller has let go of the record.
TEST_F(QuorApiTest, TheBodyFromThePayloadPartsIsTheBodyOfThePayloadWithItsImageAndMask) {
  // An unset optional and an empty vector are different inputs: an empty image is still an image
  // field with no bytes in it, while an unset one has none. The table holds both, so the two ways
  // of building the body must treat them alike.
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> image, mask;
  };
  // 150001 is 3 * 50000 + 1, so the Base64 text has 200004 characters and ends in "==". An encoder
  // that works in blocks has to carry its state correctly across a long input and still pad the
  // end.
  std::vector<std::uint8_t> large(150001);
  // 13 is odd, so i * 13 + 5 takes all 256 byte values before it repeats, and a block that was
  // lost, doubled or moved would normally change the text.
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<std::uint8_t>(i * 13 + 5);
  const Case cases[] = {
      {"image and mask", std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}, large},
      {"image only", large, std::nullopt},
      {"mask only", std::nullopt, std::vector<std::uint8_t>{1, 2, 3, 4}},
      {"empty image, no mask", std::vector<std::uint8_t>{}, std::nullopt},
      {"neither", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<QuorData> record = FixedRecord();
    record->image_bytes = c.image;
    record->mask_bytes = c.mask;
    double yaw = 0.0;
    // The expected body is built from the same record by the simpler route, with image and mask as
    // texts inside the JSON. Service, version and signature are equal on both sides, so a
    // difference can only come from how the bytes are written.
    const std::string expected =
        CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", QuorApi::BuildPayload(*record, yaw));
    double partsYaw = 0.0;
    // Takes the shared pointer, not a reference, so that the parts can share ownership of the
    // record whose bytes they point into. The reset below drops the test's own reference before
    // the body is written.
    QuorApi::PayloadParts parts = QuorApi::BuildPayloadParts(record, partsYaw);
    EXPECT_DOUBLE_EQ(partsYaw, yaw);
    EXPECT_FALSE(parts.json["user"].contains("image"))
        << "the image is a byte field, not a text of the payload";
    record.reset();  // the parts keep the bytes they point at
    EXPECT_EQ(
        CloudServiceApi::TransferBody("QUOR", "QUOR", "v1.0.0", "sig", std::move(parts.json), parts.bytes),
        expected)
        << "the body written from the parts is the body of the whole payload";
  }
}

TEST_F(QuorApiTest, DirectFormCarriesThePartsInOrderWithTheirContentTypes) {
  // 0 sends the multipart form straight to the positioning address; the later tests use 2 for the
  // way through the business service. It has to be set before Send, which starts the upload.
  VireSwitch::switchData().cloudService = 0;
  std::shared_ptr<QuorData> record = FixedRecord();
  record->mask_bytes = std::vector<std::uint8_t>{7, 8};
  std::shared_ptr<LocalizationData> answer = Send(record);

  const auto received = positioning_.received();
  ASSERT_EQ(received.size(), 1u) << "the form goes to the configured positioning address";
  ASSERT_TRUE(received[0].direct);
  EXPECT_TRUE(received[0].problems.empty()) << (received[0].problems.empty() ? "" : received[0].problems[0]);
  std::vector<std::string> names;
  for (const auto& part : received[0].parts)
    names.push_back(part.name);
  // The order is part of what is checked. The w-first quaternions are those of slam2 and slam; the
  // imu one goes x, y, z, w. The image and mask parts stand between lbs and imgDetail, and lbs
  // ends after floorConfidence: its times are unset, and its hz, which the cloud payload does
  // carry, has no part here.
  const std::vector<std::string> expected = {
      "user_0_id", "user_0_vpsType", "user_0_vpsMode", "user_0_intfVersion", "user_0_slamSession",
      "camera_0_fx", "camera_0_fy", "camera_0_cx", "camera_0_cy", "camera_0_utmcode", "camera_0_weather",
      "distortion_0_k1", "distortion_0_k2", "distortion_0_k3", "distortion_0_r1", "distortion_0_r2",
      // no gpose parts (empty), no slam2 index (unset); quaternions w first
      "slam2_0_x", "slam2_0_y", "slam2_0_z", "slam2_0_qw", "slam2_0_qx", "slam2_0_qy", "slam2_0_qz",
      "slam_0_x", "slam_0_y", "slam_0_z", "slam_0_qw", "slam_0_qx", "slam_0_qy", "slam_0_qz", "slam_0_mode",
      "slam_0_index", "imu_0_azimuth", "imu_0_pitch", "imu_0_roll", "imu_0_qx", "imu_0_qy", "imu_0_qz",
      "imu_0_qw", "imu_0_accuracy", "gps_0_longitude", "gps_0_latitude", "gps_0_altitude", "gps_0_accuracy",
      "gps_0_utcTime", "gps_0_timestamp", "gps_0_hz", "gps_0_speed", "gps_0_bearing", "lbs_0_env",
      "lbs_0_envConfidence", "lbs_0_floor", "lbs_0_floorConfidence", "image_0_utcTime", "image_0_timestamp",
      "image_0_bytes", "mask_0_bytes", "imgDetail_0_aperture", "imgDetail_0_exposureTime", "imgDetail_0_iso",
      "imgDetail_0_timestamp", "imgDetail_0_utcTime", "magnet_0_x", "magnet_0_y", "magnet_0_z",
      "magnet_0_accuracy", "gravity_0_x", "gravity_0_y", "gravity_0_z", "gravity_0_accuracy"};
  EXPECT_EQ(names, expected) << "the form's part list and order";
  for (const auto& part : received[0].parts) {
    if (part.name == "image_0_bytes") {
      // The cloud path sends the same picture as Base64 text inside the JSON; here the part must
      // hold the raw bytes.
      EXPECT_EQ(part.data, std::string(FramePicture().begin(), FramePicture().end()))
          << "the JPEG goes as it is";
    }
    if (part.name == "slam_0_qw") {
      EXPECT_EQ(part.data, "0.7071068");
    }
  }
  // The two blanks are the one after the colon and the one that closes each entry, with the empty
  // value between them. The field shows here although the form has no gpose part.
  EXPECT_NE(api_->sb.find("gpose_0_x:  "), std::string::npos) << "empty fields still show in the debug line";
  EXPECT_NE(api_->sb.find("image_0_bytes len: " + std::to_string(FramePicture().size()) + " "),
            std::string::npos);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->status, LocalizationStatus::Success);
  EXPECT_DOUBLE_EQ(AngleYawJudger::yaw_old, 12.5);
}

TEST_F(QuorApiTest, DirectFormAddsTheMapOffsetToTheRecord) {
  VireSwitch::switchData().cloudService = 0;
  VireSwitch::switchData().vpsMapOffset = 1;
  std::shared_ptr<QuorData> record = FixedRecord();
  record->gps_longitude = "100";
  Send(record);
  // 100 + 567.805678 = 667.805678. The sum goes into the caller's record and not only into the
  // form, so a record that has been sent no longer holds the longitude it was filled with.
  EXPECT_EQ(record->gps_longitude, "667.805678") << "the offset longitude is written back into the record";
  const auto received = positioning_.received();
  ASSERT_EQ(received.size(), 1u);
  for (const auto& part : received[0].parts) {
    if (part.name == "gps_0_longitude") {
      EXPECT_EQ(part.data, "667.805678");
    }
  }
}

TEST_F(QuorApiTest, AnswerToAnOlderSnapshotIsDropped) {
  // 33 differs from the 12.5 of the record, so an answer that was wrongly accepted would be seen
  // in yaw_old.
  const double yawBefore = AngleYawJudger::yaw_old = 33.0;
  api_->ClearQuorData();
  api_->AddQuorData(FixedRecord());
  bool called = false;
  // Started by hand and not through Send, because the snapshot time has to change after the
  // request has started and before its answer is handled.
  api_->StartUpLoading(RequestType::MunualAuto,
                       [&called](std::shared_ptr<LocalizationData>) { called = true; });
  ASSERT_TRUE(api_->IsInUploadingStatus());
  // One nanosecond is enough to make the request stale. No frame has been run since the upload
  // started, so the change is in place before the loop below lets the answer through.
  VireSessionManager::uploadTimestamps = kFrameNs + 1;  // a newer snapshot was taken meanwhile
  ASSERT_TRUE(RunUntil([&] { return !api_->IsInUploadingStatus(); }));
  EXPECT_FALSE(called) << "an answer to an older request never reaches the handler";
  EXPECT_DOUBLE_EQ(AngleYawJudger::yaw_old, yawBefore) << "a dropped answer leaves yaw_old alone";
  // v1 is the latest snapshot and v2 the one the request was made for.
  EXPECT_TRUE(Logged("v1 = " + std::to_string(kFrameNs + 1) + " v2 = " + std::to_string(kFrameNs)));
}

TEST_F(QuorApiTest, RefusalsAndTransportFailuresReachTheHandlerAsFail) {
  // Refuses one request only. The service did answer, so its text must reach the handler; the
  // stopped service further down gives no answer and so no information.
  positioning_.RefuseNext(1, "too dark");
  std::shared_ptr<LocalizationData> refused = Send(FixedRecord());
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->status, LocalizationStatus::Fail);
  EXPECT_EQ(refused->information, "too dark");

  business_.Stop();
  std::shared_ptr<LocalizationData> failed = Send(FixedRecord(), RequestType::Coupling);
  ASSERT_NE(failed, nullptr) << "a failed transport is a failed localisation";
  EXPECT_EQ(failed->status, LocalizationStatus::Fail);
  EXPECT_FALSE(failed->information.has_value());
  // The type passed to StartUpLoading travels with the request into its result, also when no
  // answer came to fill the rest.
  EXPECT_EQ(failed->requestType, RequestType::Coupling);
}

TEST_F(QuorApiTest, CloudAnswerThatIsNoJsonFailsThroughTheHandler) {
  std::shared_ptr<LocalizationData> answer;
  // Calls the answer handling directly, without a network. The timestamp equals uploadTimestamps,
  // so the answer counts as current and gets past the stale check to the parser.
  QuorApi::Request request{RequestType::MunualClick, kFrameNs, 4.0,
                           [&answer](std::shared_ptr<LocalizationData> r) { answer = std::move(r); }};
  api_->OnCloudAnswer(request, true, "<html>gateway</html>");
  ASSERT_NE(answer, nullptr) << "an answer that is no JSON still calls the handler";
  EXPECT_EQ(answer->status, LocalizationStatus::Fail);
  EXPECT_FALSE(answer->information.has_value())
      << "the parser's error text is no information of the service and must not reach the user's notice";
  // The expected text stops before the number that the JSON library puts after "parse_error", so
  // the test does not depend on which parse error it was.
  EXPECT_TRUE(Logged("QuorApi transfer answer is not JSON: JSON parse error: [json.exception.parse_error"))
      << "the parse error is kept in the log";
  EXPECT_EQ(answer->ResultText, "<html>gateway</html>") << "the raw answer is kept";
  EXPECT_FALSE(api_->IsInUploadingStatus());

  // Wrapped answers without payload/content, or with an empty content, find nothing: None.
  for (const char* text : {R"({"retCode":"0"})", R"({"payload":{}})", R"({"payload":{"content":[]}})"}) {
    // Cleared for each text, so that a handler that is not called is caught here and does not pass
    // on the result of the round before.
    answer.reset();
    api_->OnCloudAnswer(request, true, text);
    ASSERT_NE(answer, nullptr) << text;
    EXPECT_EQ(answer->status, LocalizationStatus::None) << text;
  }
}

TEST_F(QuorApiTest, DirectHttpErrorBodyOfTwelveNumbersIsNoSuccess) {
  standins::cloud::kit::CloudKit failing;
  // The body is a complete pose in the old format, position 1 2 3 and the identity rotation, which
  // reads as Success when it comes without an error. Only the status 500 tells the two apart.
  failing.Respond("POST", "/locate", standins::cloud::kit::KitResponse::Text("1 2 3 1 0 0 0 1 0 0 0 1", 500));
  failing.Start();
  UseService(failing.Url("/locate"));
  VireSwitch::switchData().cloudService = 0;
  std::shared_ptr<LocalizationData> answer = Send(FixedRecord());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->status, LocalizationStatus::Fail)
      << "with the error flag set the result is never Success";
  ASSERT_TRUE(answer->information.has_value());
  EXPECT_NE(answer->information->find("500"), std::string::npos) << *answer->information;
  EXPECT_NE(answer->information->find("1 2 3 1 0 0"), std::string::npos) << "the body follows the error text";

  failing.Stop();
  // Nothing listens on the address any more, so there is an error but no body. That gives None
  // with the fixed text, where an error with a body gives Fail with the error and the body.
  std::shared_ptr<LocalizationData> offline = Send(FixedRecord());
  ASSERT_NE(offline, nullptr);
  EXPECT_EQ(offline->information, QuorApi::kNoNetworkText) << "no body: the fixed network text";
  EXPECT_EQ(offline->status, LocalizationStatus::None);
}

TEST_F(QuorApiTest, RecordThatCannotBeBuiltFailsWithoutSending) {
  for (int cloud : {2, 0}) {
    VireSwitch::switchData().cloudService = cloud;
    std::shared_ptr<QuorData> record = FixedRecord();
    // The azimuth is needed as a number for the request's yaw, so a word there stops both paths
    // while the request is being built.
    record->imu_azimuth = "north";
    std::shared_ptr<LocalizationData> answer = Send(record);
    EXPECT_EQ(QuorApi::curVpsData, record) << "curVpsData is set before the payload is built";
    ASSERT_NE(answer, nullptr) << "a request that cannot be built fails through the handler";
    EXPECT_EQ(answer->status, LocalizationStatus::Fail);
    EXPECT_FALSE(answer->information.has_value())
        << "no service was asked: the failure carries no information text for the user";
  }
  EXPECT_TRUE(Logged("QuorApi request not sent: imu_azimuth is not a number: north"))
      << "the reason is kept in the log";
  EXPECT_TRUE(business_.AcceptedTransfers("QUOR").empty()) << "no partial payload is sent";
  EXPECT_TRUE(positioning_.received().empty()) << "no partial form is sent";
  EXPECT_EQ(QuorApi::m_VpsRequestCount >= 2, true);
}

TEST_F(QuorApiTest, FixedAnswerSwitchUsesTheFileWhenThereIsOneAndTheServiceAnswerOtherwise) {
  // The phone's shared storage is a folder of the test's own, so the machine's /sdcard does not matter.
  const std::filesystem::path storage =
      std::filesystem::temp_directory_path() / ("vessa-quor-storage-" + std::to_string(::getpid()));
  // The name holds the process id, so test processes running side by side do not share the folder.
  // It is removed first in case an earlier process with the same id left one behind.
  std::filesystem::remove_all(storage);
  std::filesystem::create_directories(storage);
  GlobalStatic::SetStorageRoot(storage.string());
  VireSwitch::switchData().openFixQuor = 1;
  const Json truth = positioning_.AnswerFor(kFrameNs);
  for (int cloud : {2, 0}) {
    SCOPED_TRACE(cloud == 2 ? "through the business service" : "direct");
    VireSwitch::switchData().cloudService = cloud;
    // The second round finds the file that the first one wrote, so it has to go before the
    // service's own answer can be checked. Removing a file that does not exist is no error.
    std::filesystem::remove(storage / "fixquor.txt");
    std::shared_ptr<LocalizationData> answer = Send(FixedRecord());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->status, LocalizationStatus::Success) << "without the file the service's answer is used";
    EXPECT_NEAR(answer->UtmPosition.x, truth["pose"]["t"][0].get<double>(), 1e-6);

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next request can read it. The text is in the old format: three position
    // numbers, then the nine of the rotation matrix.
    std::ofstream(storage / "fixquor.txt") << "351201.5 3456781.25 6.5 1 0 0 0 1 0 0 0 1";
    answer = Send(FixedRecord());
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->status, LocalizationStatus::Success);
    EXPECT_NEAR(answer->UtmPosition.x, 351201.5, 1e-6) << "the fixed answer stands in for the service's";
    EXPECT_NEAR(answer->UtmPosition.y, 3456781.25, 1e-6);
    EXPECT_TRUE(Logged("get fixquor file success: 351201.5")) << "the fixed answer is logged";
  }
  std::filesystem::remove_all(storage);
}

// --- The parser ---

struct ParseCase {
  // One parser input with its expected result. `error` is the flag for a failed request,
  // `mapOffset` turns the map offset on, and the fields from `status` on are what the result must
  // hold. An unset `information` means the result must have none, which is not the same as an
  // empty text.
  const char* name;
  bool error;
  std::string text;
  bool mapOffset;
  LocalizationStatus status;
  double x, y, z;
  double qx, qy, qz, qw;
  float confidence;
  std::optional<std::string> information;
};

TEST(QuorAnswerParser, CaseTable) {
  const std::string id = R"([1,0,0,0,1,0,0,0,1])";
  // Two kinds of empty pose occur. A rotation of 0, 0, 0, 0 means that none was read and the fresh
  // result was left as it was. A success that is rejected for its pose or confidence ends with
  // position 0, the identity rotation and confidence 0. Matrices are row by row: 0,-1,0, 1,0,0,
  // 0,0,1 is a quarter turn about z, so z and w are both 0.70710678. A refusal is not checked this
  // way and keeps its position 1, 2, 3.
  const std::vector<ParseCase> cases = {
      {"full answer", false,
       R"({"pose":{"confidence":0.8,"t":[1,2,3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Success, 1, 2, 3, 0, 0, 0, 1, 0.8f, std::nullopt},
      {"confidence missing", false, R"({"pose":{"t":[1,2,3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Success, 1, 2, 3, 0, 0, 0, 1, 1.0f, std::nullopt},
      {"map offset", false, R"({"pose":{"t":[1,2,3],"r":)" + id + R"(},"status":"succeeded"})", true,
       LocalizationStatus::Success, 350001, 3450002, 13, 0, 0, 0, 1, 1.0f, std::nullopt},
      {"numbers as texts", false,
       R"({"pose":{"confidence":"0.5","t":["1.5","2","3"],"r":["1","0","0","0","1","0","0","0","1"]},"status":"succeeded"})",
       false, LocalizationStatus::Success, 1.5, 2, 3, 0, 0, 0, 1, 0.5f, std::nullopt},
      {"bad numbers are 0", false,
       R"({"pose":{"confidence":"high","t":["x",2,3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Success, 0, 2, 3, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"only status", false, R"({"status":"succeeded"})", false, LocalizationStatus::Success, 0, 0, 0, 0, 0,
       0, 0, 0.0f, std::nullopt},
      {"refused with confidence", false,
       R"({"pose":{"confidence":0.35},"status":"failed","information":"blur"})", false,
       LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.35f, std::string("blur")},
      {"no status", false, R"({"information":"later"})", false, LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 0,
       0.0f, std::string("later")},
      {"rotation 90 deg about z", false,
       R"({"pose":{"t":[0,0,0],"r":[0,-1,0,1,0,0,0,0,1]},"status":"succeeded"})", false,
       LocalizationStatus::Success, 0, 0, 0, 0, 0, 0.70710678, 0.70710678, 1.0f, std::nullopt},
      {"short t array falls back and finds no old format", false,
       R"({"pose":{"t":[1,2]},"status":"succeeded"})", false, LocalizationStatus::None, 0, 0, 0, 0, 0, 0, 0,
       1.0f, std::nullopt},
      {"error flag: pose not read, no success", true,
       R"({"pose":{"t":[1,2,3]},"status":"succeeded","information":"e"})", false, LocalizationStatus::Fail, 0,
       0, 0, 0, 0, 0, 0, 0.0f, std::string("e")},
      {"old format", false, "1 2 3 1 0 0 0 1 0 0 0 1", true, LocalizationStatus::Success, 1, 2, 3, 0, 0, 0, 1,
       1.0f, std::nullopt},
      {"old format with confidence", false, "1 2 3 1 0 0 0 1 0 0 0 1 0.8", false, LocalizationStatus::Success,
       1, 2, 3, 0, 0, 0, 1, 0.8f, std::nullopt},
      {"old format, 11 numbers", false, "1 2 3 1 0 0 0 1 0 0 0", false, LocalizationStatus::None, 0, 0, 0, 0,
       0, 0, 0, 0.0f, std::nullopt},
      {"old format, letter keeps the position", false, "1 2 3 a 0 0 0 1 0 0 0 1", false,
       LocalizationStatus::Fail, 1, 2, 3, 0, 0, 0, 0, 0.0f, std::nullopt},
      {"old format with error flag", true, "1 2 3 1 0 0 0 1 0 0 0 1", false, LocalizationStatus::Fail, 0, 0,
       0, 0, 0, 0, 0, 0.0f, std::nullopt},
      {"empty text", false, "", false, LocalizationStatus::None, 0, 0, 0, 0, 0, 0, 0, 0.0f, std::nullopt},
      {"JSON that is no object", false, "[1,2,3]", false, LocalizationStatus::None, 0, 0, 0, 0, 0, 0, 0, 0.0f,
       std::nullopt},
      // A success whose pose is not usable is a failure, and the unusable pose is not kept.
      {"nan position", false, R"({"pose":{"t":["nan",2,3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"infinite position", false,
       R"({"pose":{"confidence":0.9,"t":[1,"-inf",3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"nan in the rotation", false,
       R"({"pose":{"t":[1,2,3],"r":[1,0,0,0,"NaN",0,0,0,1]},"status":"succeeded","information":"ok"})", false,
       LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::string("ok")},
      {"all-zero rotation", false, R"({"pose":{"t":[1,2,3],"r":[0,0,0,0,0,0,0,0,0]},"status":"succeeded"})",
       false, LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"mirrored rotation", false, R"({"pose":{"t":[1,2,3],"r":[1,0,0,0,1,0,0,0,-1]},"status":"succeeded"})",
       false, LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"scaled rotation", false, R"({"pose":{"t":[1,2,3],"r":[2,0,0,0,2,0,0,0,2]},"status":"succeeded"})",
       false, LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"nan confidence", false,
       R"({"pose":{"confidence":"nan","t":[1,2,3],"r":)" + id + R"(},"status":"succeeded"})", false,
       LocalizationStatus::Fail, 0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"rotation rounded by the service still reads", false,
       R"({"pose":{"t":[1,2,3],"r":[1,0,0,0,1,0,0,0,1.01]},"status":"succeeded"})", false,
       LocalizationStatus::Success, 1, 2, 3, 0, 0, 0, 1, 1.0f, std::nullopt},
      {"refusal with an unusable pose stays a refusal", false,
       R"({"pose":{"t":[1,2,3],"r":[0,0,0,0,0,0,0,0,0]},"status":"failed","information":"blur"})", false,
       LocalizationStatus::Fail, 1, 2, 3, 0, 0, 1, 0, 1.0f, std::string("blur")},
      {"old format, nan position", false, "nan 2 3 1 0 0 0 1 0 0 0 1", false, LocalizationStatus::Fail, 0, 0,
       0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"old format, infinite rotation", false, "1 2 3 inf 0 0 0 1 0 0 0 1", false, LocalizationStatus::Fail,
       0, 0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
      {"old format, all-zero rotation", false, "1 2 3 0 0 0 0 0 0 0 0 0", false, LocalizationStatus::Fail, 0,
       0, 0, 0, 0, 0, 1, 0.0f, std::nullopt},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The switches are static, so they are set back for each row; a row would otherwise run with
    // those of the row or test before it.
    VireSwitch::Init();
    // The offset adds 350000, 3450000 and 10: the position 1, 2, 3 becomes 350001, 3450002, 13. It
    // applies to the JSON answer only; the "old format" row has it on as well and keeps 1, 2, 3.
    VireSwitch::switchData().vpsMapOffset = c.mapOffset ? 1 : 0;
    // A new result for each row, because the parser leaves fields it does not read as they are,
    // and several rows check for exactly that.
    LocalizationData result;
    QuorApi::DealWebRequestDownLoadText(c.error, c.text, result);
    EXPECT_EQ(result.status, c.status);
    // The pose is compared for failures too. A NaN left in the result would fail here, as no
    // difference with NaN is within the tolerance.
    EXPECT_NEAR(result.UtmPosition.x, c.x, 1e-6);
    EXPECT_NEAR(result.UtmPosition.y, c.y, 1e-6);
    EXPECT_NEAR(result.UtmPosition.z, c.z, 1e-6);
    // Compared component by component. A quaternion and its negative describe the same rotation,
    // but only the one with the signs of the table passes.
    EXPECT_NEAR(result.UtmRotation.x, c.qx, 1e-6);
    EXPECT_NEAR(result.UtmRotation.y, c.qy, 1e-6);
    EXPECT_NEAR(result.UtmRotation.z, c.qz, 1e-6);
    EXPECT_NEAR(result.UtmRotation.w, c.qw, 1e-6);
    EXPECT_FLOAT_EQ(result.Confidence, c.confidence);
    EXPECT_EQ(result.information, c.information);
    EXPECT_EQ(result.ResultText, c.text) << "the raw text is always kept";
  }
  VireSwitch::Init();
}

// --- Records and request filling ---

TEST(QuorRecords, DefaultsAndValueRecords) {
  const QuorData record;
  EXPECT_EQ(record.camera_UTMcode, "") << "UTM code starts empty, not unset";
  EXPECT_EQ(record.slam_mode, "0");
  EXPECT_EQ(record.slam_index, "0");
  EXPECT_FALSE(record.camera_weather.has_value());
  EXPECT_FALSE(record.lbs_timestamp.has_value());
  const LocalizationData result;
  EXPECT_EQ(result.status, LocalizationStatus::None);
  EXPECT_EQ(result.UtmRotation.w, 0.0) << "a fresh result's rotation is zero, not the identity";
  // Only the first, second and last arguments are not zero, and all three differ, so the checks
  // below show which field each of them lands in.
  const Virelia::Types::VirePositionInfoStruct info(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9);
  EXPECT_EQ(info.gpsE, 1.0f);
  EXPECT_EQ(info.gpsN, 2.0f);
  EXPECT_EQ(info.locationErrorData, 9.0f);
  EXPECT_EQ(Virelia::QuorModule::GpsPosition::Zero().Latitude, 0.0);
}

TEST(QuorRecords, SetQuorDataSwapsPortraitIntrinsicsAndTakesTheFloorByVersion) {
  using Virelia::Utility::VireliaUtil;
  // 480 wide and 640 high makes this a portrait picture. Its focal lengths and its centre must
  // come out with x and y exchanged: 500, 510 becomes 510, 500 and 240, 320 becomes 320, 240. The
  // landscape camera further down keeps its order.
  Virelia::Trevane::SlamCameraIntrinsics portrait({500.0f, 510.0f}, {240.0f, 320.0f}, {480, 640}, {});
  Virelia::VxApi::VxGPSLocation gps;
  gps.mLongitude = 121.4737;
  gps.mLatitude = 31.2304;
  gps.mAccuracy = 8.5f;
  gps.mTimestamp = 1767225600000;
  gps.mFloor = 3;
  gps.mFloorConfidence = 70;
  gps.mBuildingID = "B7";
  Virelia::VxApi::VxLbsEvent lbs;
  // Floor and confidence differ from those of the GPS record, 1 and 20 against 3 and 70, so the
  // result shows which of the two was used.
  lbs.mFloor = 1;
  lbs.mFloorConfidence = 20;
  Virelia::VxApi::VxSensorEvent rv;
  rv.mX = 0.1f;
  rv.mY = 0.2f;
  rv.mZ = 0.3f;
  // The sensor event's second group holds the rest of the rotation reading: mX2 ends up as imu_qw
  // and mY2 as imu_accuracy.
  rv.mX2 = 0.9f;
  rv.mY2 = 2.5f;
  OrvaneARSDK::Pose slam;
  // 0.1f is about 0.100000001 when widened to double. Writing it with 7 digits gives back "0.1",
  // which is what the check on slam_x relies on.
  slam.position = {0.1f, 1.5f, -2.0f};
  QuorData record;
  record.user_id = "kept";
  VireliaUtil::SetQuorData(record, portrait, slam, gps, lbs, {12.5, 5.0, -1.0}, rv, 2, OrvaneARSDK::Pose{});
  EXPECT_EQ(record.camera_fx, "510");
  EXPECT_EQ(record.camera_fy, "500");
  EXPECT_EQ(record.camera_cx, "320");
  EXPECT_EQ(record.camera_cy, "240");
  EXPECT_EQ(record.lbs_floor, "3") << "interface version 2 takes the floor from the GPS record";
  EXPECT_EQ(record.lbs_floorConfidence, "70");
  EXPECT_EQ(record.lbs_buildingID, "B7");
  EXPECT_EQ(record.gps_longitude, "121.4737");
  EXPECT_EQ(record.gps_accuracy, "8.5");
  EXPECT_EQ(record.gps_timeStamp, "1767225600000");
  EXPECT_EQ(record.slam_x, "0.1") << "single precision keeps 7 digits";
  EXPECT_EQ(record.slam_mode, "0");
  EXPECT_EQ(record.imu_qw, "0.9");
  EXPECT_EQ(record.imu_accuracy, "2.5");
  EXPECT_EQ(record.imu_roll, "-1");
  EXPECT_EQ(record.gps_hz, "0.2");
  EXPECT_EQ(record.user_id, "kept") << "fields of other fillers are left alone";

  Virelia::Trevane::SlamCameraIntrinsics landscape({500.0f, 510.0f}, {320.0f, 240.0f}, {640, 480}, {});
  QuorData second;
  VireliaUtil::SetQuorData(second, landscape, slam, gps, lbs, {}, rv, 1, OrvaneARSDK::Pose{});
  EXPECT_EQ(second.camera_fx, "500");
  EXPECT_EQ(second.camera_cx, "320");
  EXPECT_EQ(second.lbs_floor, "1") << "version 1 takes the floor from the LBS record";
  // The GPS record still has a building id here, but version 1 does not take it over, so the field
  // stays unset and not empty.
  EXPECT_FALSE(second.lbs_buildingID.has_value());
}

TEST(QuorRecords, ShareRenderTexturePool) {
  using Virelia::Utility::VireliaUtil;
  platform::engine::Engine engine;
  // The pool is static and may hold textures from earlier code. It is emptied first because the
  // counts below start from zero.
  VireliaUtil::ReleaseShareRenderTexture();
  auto first = VireliaUtil::GetShareRenderTexture(64, 32);
  EXPECT_EQ(VireliaUtil::GetShareRenderTexture(64, 32), first) << "the same size is shared";
  // The only texture of this size is the excluded one, so a second is made and joins the pool;
  // that is why the pool then holds two of the same size.
  auto other = VireliaUtil::GetShareRenderTextureEeceptTarget(64, 32, first);
  EXPECT_NE(other, first) << "the excluded target is never handed out";
  EXPECT_EQ(VireliaUtil::textureList.size(), 2u);
  VireliaUtil::PreWarmShareRenderTexture();
  EXPECT_EQ(VireliaUtil::textureList.size(), 2u) << "pre-warming a pool that holds textures adds nothing";
  VireliaUtil::ReleaseShareRenderTexture();
  EXPECT_TRUE(VireliaUtil::textureList.empty());
  EXPECT_FALSE(platform::render::RenderTexture::Exists(first)) << "released textures are destroyed";
  VireliaUtil::PreWarmShareRenderTexture();
  ASSERT_EQ(VireliaUtil::textureList.size(), 4u);
  // Pre-warming an empty pool makes four textures. The third is as wide as the first is high, so
  // the pool covers a turned picture as well.
  EXPECT_EQ(VireliaUtil::textureList[2]->width(), VireliaUtil::textureList[0]->height());
  // The list is static and outlives this test's engine, so its textures must be given back while
  // the engine still exists.
  VireliaUtil::ReleaseShareRenderTexture();
}

}  // namespace
}  // namespace quor_test
