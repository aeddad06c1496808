// A scan from end to end: the whole app on the tracking-engine stand-in reaches Ready, a manual scan sends
// one snapshot through the signed cloud transfer (or the direct form) to the positioning stand-in, and the
// answer aligns the virtual world so that the tracked camera, carried into UTM, follows the scenario's ground
// truth as the phone walks on. Also what the engine log file holds afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "VpsAppFixture.h"
#include "platform/engine/StoredSettings.h"
#include "sdk/ARFrame.h"
#include "session/QUORSemanticProvider.h"
#include "session/VireConversion.h"

namespace session_test {
namespace {

using Virelia::QuorModule::RequestType;
using Virelia::Utility::VireConversion;

class VpsScanTest : public VpsAppFixture {
 protected:
  // Distance (metres) between the tracked camera carried into UTM by the alignment and the ground truth of
  // the current frame.
  double AlignmentError() {
    // The pose and the time stamp used for the truth must belong to the same frame, so no frame
    // may run between these two reads.
    const Posed utm = VireConversion::SlamPose2VpsPose(OrvaneARSDK::ARFrame::GetPose());
    const Json truth = positioning_->AnswerFor(OrvaneARSDK::ARFrame::GetTimestampNs());
    // UTM northings here are about 3456780, where a float can only step by 0.25 m; the differences
    // must stay in double for centimetre limits to mean anything.
    const double dx = utm.position.x - truth["pose"]["t"][0].get<double>();
    const double dy = utm.position.y - truth["pose"]["t"][1].get<double>();
    const double dz = utm.position.z - truth["pose"]["t"][2].get<double>();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Angle (degrees) between the aligned camera's UTM rotation and the ground truth's, both read the way the
  // answers are read.
  double RotationError() {
    const Posed utm = VireConversion::SlamPose2VpsPose(OrvaneARSDK::ARFrame::GetPose());
    Json answer = positioning_->AnswerFor(OrvaneARSDK::ARFrame::GetTimestampNs());
    Virelia::QuorModule::LocalizationData truth;
    // The truth goes through the app's own answer parser instead of being read from the JSON, so
    // both rotations use the same axis convention and can be compared directly.
    QuorApi::DealWebRequestDownLoadText(false, answer.dump(), truth);
    const Quaterniond& a = utm.rotation;
    const Quaterniond& b = truth.UtmRotation;
    // A quaternion and its negative describe the same rotation, hence the absolute value: a dot of
    // -1 counts as 1 and gives 0 degrees, not 360. Dividing by both lengths keeps the result right
    // when either quaternion is not of unit length.
    const double dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) /
                       std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w) *
                                 (b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w));
    // The dot product is the cosine of half the angle, so 0.5 gives 60 degrees doubled to 120.
    // Rounding can push it just above 1, where acos returns NaN; the clamp prevents that.
    return 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / 3.14159265358979323846;
  }

  // Call this as soon as the answer has been handled, because the first distance check allows only
  // 5 cm before the walk continues. It runs the app 3 s further, so checks on the state right
  // after the scan belong before the call. A failed ASSERT in here leaves only this helper, not
  // the calling test.
  void ExpectTrackingAligned(const char* path) {
    EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Tracking)
        << path << ": a good answer means Tracking";
    EXPECT_TRUE(VireSessionManager::m_VpsHasSucceed) << path;
    EXPECT_LT(AlignmentError(), 0.05)
        << path << ": right after the answer the aligned camera is on the truth";
    // Walk on for 3 s (1.5 to 2.7 m): the SLAM frame is turned against UTM, so only a right rotation keeps
    // the walk on the truth; what is left is the stand-in's SLAM drift (1 cm and 0.1 degree per metre
    // walked) since the frame the alignment was made from.
    const Json before = positioning_->AnswerFor(VireSessionManager::uploadTimestamps);
    // The truth for the snapshot frame is taken above, before the clock moves, so the distance
    // measured below starts at the snapshot and not at the moment its answer was handled.
    RunFor(3.0);
    const Json after = positioning_->AnswerFor(OrvaneARSDK::ARFrame::GetTimestampNs());
    double walked = 0;
    for (int i = 0; i < 3; ++i) {
      const double d = after["pose"]["t"][i].get<double>() - before["pose"]["t"][i].get<double>();
      walked += d * d;
    }
    walked = std::sqrt(walked);
    // Without real movement a wrongly turned alignment would still pass, since a rotation error
    // only shows as a position error once the phone has left the snapshot position.
    ASSERT_GT(walked, 1.0) << path << ": the phone walked on";
    // The limits grow with the distance to leave room for the simulated drift. After 2 m they are
    // 0.04 m and 0.25 degrees, against an expected drift of about 0.02 m and 0.2 degrees.
    EXPECT_LT(AlignmentError(), 0.01 + 0.015 * walked) << path << ": the alignment carries the walk into UTM";
    EXPECT_LT(RotationError(), 0.01 + 0.12 * walked) << path << ": and keeps the heading (degrees)";
    const auto areas = Timed("serviceAreaStatus");
    // This must be an ASSERT, because back() on an empty vector is undefined.
    ASSERT_FALSE(areas.empty()) << path << ": the host hears the service-area status";
    EXPECT_EQ(areas.back().second, "true") << path;
    const auto notices = Notices();
    EXPECT_NE(
        std::find(notices.begin(), notices.end(), "Finished scanning the scene, please enjoy the journey!"),
        notices.end())
        << path << ": a successful scan tells the user";
    EXPECT_TRUE(WorldControl::check_lodLow_model) << path << ": an alignment asks for the low-detail check";
  }
};

TEST_F(VpsScanTest, CloudScanReachesTrackingAlignedWithTheGroundTruth) {
  StartToReady(GoodLocation());
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([] {
    return VireSessionManager::Instance()->SessionStatus() == VireSessionStatus::Tracking;
  })) << "the answer to one scan arrives and is handled";

  const auto transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 1u) << "one scan sends exactly one signed transfer";
  EXPECT_EQ(transfers[0]["user"]["vpsMode"], "FullMode") << "a manual scan asks for a full localisation";
  EXPECT_FALSE(transfers[0].contains("gpose")) << "before Tracking there is no UTM pose to send";
  EXPECT_EQ(transfers[0]["lbs"][0]["env"], "1");
  // The time stamp travels as text in the JSON, so the number is converted first; a JSON string
  // never equals a JSON number.
  EXPECT_EQ(transfers[0]["imgDetail"][0]["timestamp"], std::to_string(VireSessionManager::uploadTimestamps))
      << "the request carries the frame time stamp of its snapshot";
  const auto received = positioning_->received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].problems.empty()) << "the positioning service finds the request well formed";
  ExpectTrackingAligned("cloud");
}

TEST_F(VpsScanTest, DirectScanReachesTrackingAlignedWithTheGroundTruth) {
  // The switch is set before StartToReady, so the app starts with the direct form already chosen.
  VireSwitch::switchData().cloudService = 0;
  StartToReady(GoodLocation());
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([] {
    return VireSessionManager::Instance()->SessionStatus() == VireSessionStatus::Tracking;
  })) << "the answer of the direct door arrives and is handled";
  const auto received = positioning_->received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(received[0].direct)
      << "with the cloud service off the form goes straight to the positioning address";
  EXPECT_TRUE(received[0].problems.empty());
  ExpectTrackingAligned("direct");
}

// A walk towards a tall facade 80 m ahead, the camera pitched up 12 degrees, with 30 SLAM points on the
// facade: a frame the pre-detection lets through.
std::string FacadeWalk() {
  std::string points;
  // The points lie in the SLAM frame, with x from -15 to 14 and z at -80, where negative z is
  // ahead. That puts them on the facade, whose northing 3456860 is 80 m beyond the start at
  // 3456780.
  for (int i = 0; i < 30; ++i)
    points += std::string(i ? ", " : "") + R"({"appearFrame": 1, "position": [)" + std::to_string(i - 15) +
              R"(, 2, -80]})";
  // The walk covers 10 m in 20 s, so the 3 s in ExpectTrackingAligned give about 1.5 m, enough for
  // its minimum of 1 m. A slower walk here would fail that check.
  return R"({"engine": {"trajectory": [
      {"t": 0, "position": [351200, 3456780, 5.6], "yawDeg": 0, "pitchDeg": 12},
      {"t": 20, "position": [351200, 3456790, 5.6], "yawDeg": 0, "pitchDeg": 12}],
    "trackables": {"points": [)" +
         points + R"(]},
    "scene": {"groundZ": 4.0, "buildings": [{"from": [351000, 3456860], "to": [351400, 3456860], "height": 120}]}}})";
}

TEST_F(VpsScanTest, ScanWithThePreDetectionSendsItsJpegAndMask) {
  VireSwitch::switchData().vpsPredetection = 2;
  std::filesystem::create_directories(folder_ / "LODVPSPredetection/Model");
  // The temporary stream closes at the end of this statement, so the model file is complete before
  // the app starts.
  std::ofstream(folder_ / "LODVPSPredetection/Model/lodvps_prepro.om") << "model";
  UsePositioningScenario(FacadeWalk());
  StartToReady(GoodLocation(5, 2), FacadeWalk());
  Manager().MunualVpsRequest(RequestType::MunualClick);
  // Tracking, or the pre-detection refused the frame (error 1 raised).
  ASSERT_TRUE(RunUntil([this] {
    // Waiting for either outcome lets a refusal end the wait at once, and the next assertion then
    // reports the last notice as the reason.
    return Manager().SessionStatus() == VireSessionStatus::Tracking || !Timed("fireErrors").empty();
  })) << "the pre-detection ends";
  ASSERT_EQ(Manager().SessionStatus(), VireSessionStatus::Tracking)
      << "the default visit passes the pre-detection; notices: "
      << (Notices().empty() ? std::string() : Notices().back());
  const auto transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_TRUE(transfers[0]["user"].contains("mask")) << "the pre-detection's mask travels with the request";
  EXPECT_EQ(transfers[0]["imgDetail"][0]["timestamp"],
            std::to_string(LODVPSPredetecionProvider::Instance()->time_stamp))
      << "the request carries the frame the pre-detection judged";
  // These are static and outlive the scan, so an empty optional shows that the snapshot took the
  // data out and left nothing for a later one.
  EXPECT_FALSE(VireSessionManager::outImgBytes.has_value()) << "the snapshot takes the JPEG once";
  EXPECT_FALSE(VireSessionManager::outMaskBytes.has_value()) << "and the mask";
  ExpectTrackingAligned("pre-detection");
}

TEST_F(VpsScanTest, ScanWithTheSemanticPreCheckClosesAPendingError2SecondsAfterItWasRaised) {
  VireSwitch::switchData().vpsPredetection = 1;
  UsePositioningScenario(FacadeWalk());
  StartToReady(GoodLocation(5, 2), FacadeWalk());
  // Raised before the scan, so that the errors read at the end start with this "1" and the closing
  // "11" has to follow it.
  Manager().SetError1();  // an earlier failure left error 1 pending
  RunFor(0.1);
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([this] {
    // While the pre-check is still running nothing is being uploaded, so the upload status alone
    // would end the wait too early. The request count shows that a request went out, and Tracking
    // shows that its answer was handled.
    return !QuorApi::Instance()->IsInUploadingStatus() && QuorApi::m_VpsRequestCount > 0 &&
           Manager().SessionStatus() == VireSessionStatus::Tracking;
  })) << "the semantic pre-check passes the facade and the scan is answered";
  const auto transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_TRUE(transfers[0]["user"].contains("mask")) << "the segmentation's mask travels with the request";
  EXPECT_EQ(transfers[0]["imgDetail"][0]["timestamp"],
            std::to_string(QUORSemanticProvider::Instance()->time_stamp))
      << "the request carries the frame the segmentation judged";
  const auto errors = Timed("fireErrors");
  ASSERT_GE(errors.size(), 2u);
  EXPECT_EQ(errors[0].second, "1");
  EXPECT_EQ(errors[1].second, "11");
  ExpectTrackingAligned("semantic");
}

TEST_F(VpsScanTest, TheModeAndTheUtmPoseFollowTheStatusAndTheRequestKind) {
  StartToReady(GoodLocation());
  // Read before the scan, because the snapshot changes it.
  const std::int32_t index = VireSessionManager::slam_index;
  VireSessionManager::set_slam_retracking(true);  // SLAM came back from a loss
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([this] { return Manager().SessionStatus() == VireSessionStatus::Tracking; }));
  EXPECT_EQ(VireSessionManager::slam_index, index + 1) << "the snapshot after a loss advances the SLAM index";
  EXPECT_FALSE(VireSessionManager::slam_retracking());
  // The empty default makes a missing key fail the comparison, since a converted number is never
  // empty.
  EXPECT_EQ(engine_->settings().GetString(VireSessionManager::kSlamIndexKey, ""), std::to_string(index + 1))
      << "and stores it";

  RunFor(0.5);
  Manager().MunualVpsRequest(RequestType::MunualClick);
  // The status is already Tracking from the first scan, so waiting for it would return at once;
  // the end of the upload marks this answer instead.
  ASSERT_TRUE(RunUntil([] { return !QuorApi::Instance()->IsInUploadingStatus(); }));
  RunFor(0.5);
  Manager().GetVpsLocalizationDataBySingleJpg(RequestType::Coupling);
  ASSERT_TRUE(RunUntil([] { return !QuorApi::Instance()->IsInUploadingStatus(); }));

  const auto transfers = business_.AcceptedTransfers("QUOR");
  ASSERT_EQ(transfers.size(), 3u);
  // Rows follow the order of sending, so row i belongs to transfers[i]. The first two differ only
  // in the session status, which decides gpose; the last two differ only in the request kind,
  // which decides the mode.
  struct Expect {
    const char* name;
    const char* mode;
    bool gpose;
  };
  const Expect expects[] = {{"manual scan while Ready", "FullMode", false},
                            {"manual scan while Tracking", "FullMode", true},
                            {"coupling request while Tracking", "TrackingMode", true}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(transfers[i]["user"]["vpsMode"], expects[i].mode) << expects[i].name;
    EXPECT_EQ(transfers[i].contains("gpose"), expects[i].gpose)
        << expects[i].name << ": the UTM pose only while Tracking";
    // All three carry the same index, because the first snapshot cleared the retracking flag and
    // the later two had no loss to count.
    EXPECT_EQ(transfers[i]["slam"][0]["index"], std::to_string(index + 1))
        << expects[i].name << ": the index advances once per loss";
  }
  // The UTM pose sent while Tracking is the tracked camera carried by the alignment: the ground truth.
  const Json truth =
      positioning_->AnswerFor(std::stoll(transfers[2]["imgDetail"][0]["timestamp"].get<std::string>()));
  EXPECT_NEAR(std::stod(transfers[2]["gpose"][0]["x"].get<std::string>()),
              truth["pose"]["t"][0].get<double>(), 0.05);
  EXPECT_NEAR(std::stod(transfers[2]["gpose"][0]["y"].get<std::string>()),
              truth["pose"]["t"][1].get<double>(), 0.05);
}

TEST_F(VpsScanTest, TheLogFileHoldsTheRequestButNeverTheSignature) {
  // With file logging off, a log without the signature would prove nothing, so the test stops
  // here.
  ASSERT_EQ(VireSwitch::switchData().vireLog, 1) << "file logging is on in the app tests";
  StartToReady(GoodLocation());
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil(
      [] { return VireSessionManager::Instance()->SessionStatus() == VireSessionStatus::Tracking; }));
  const std::vector<std::string> signatures = business_.IssuedSignatures("QUOR");
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(signatures.empty()) << "the cloud path fetched a signature";
  const std::string log = FileText("log.txt");
  ASSERT_NE(log.find("VireSessionManager SessionStatus: Ready"), std::string::npos)
      << "log lines reach log.txt while file logging is on";
  EXPECT_NE(log.find("CloudServiceApi:: "), std::string::npos) << "the transfer is logged";
  for (const std::string& signature : signatures)
    EXPECT_EQ(log.find(signature), std::string::npos)
        << "the signature never reaches a log file in the clear";
  // Offset 0 means the file itself begins with this text; a missing match gives npos and fails
  // too.
  EXPECT_EQ(log.find("log ("), 0u) << "each entry starts with its time";
}

}  // namespace
}  // namespace session_test
