// The localisation request of the session manager in the running app: which check stops a scan, in which
// order, with which texts and notices; a pre-detection in progress stopping it silently; and the two
// on-device pre-check paths failing with their host errors.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VpsAppFixture.h"
#include "foundation/VireLog.h"
#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/VxStandin.h"
#include "ui/UIButtons.h"
#include "world/ResourceLoader.h"

namespace session_test {
namespace {

using Virelia::QuorModule::RequestType;

// A walk north from the SLAM origin (the SLAM position is exactly 0 at t = 0 only), SLAM lost from 2.5 s
// when `loseAt` is set.
std::string Walk(bool lose) {
  std::string engine = R"({"engine": {"trajectory": [
      {"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5},
      {"t": 20, "position": [351200, 3456798, 5.5], "yawDeg": 0, "pitchDeg": 5}])";
  if (lose)
    engine += R"(, "tracking": [{"from": 0, "state": "TRACKING"}, {"from": 2.5, "state": "STOPPED"}])";
  return engine + "}}";
}
// A phone standing still at the SLAM origin, slightly tilted (Ready, but its position is exactly 0).
const std::string kAtOrigin =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}]}})";

struct StopCase {
  const char* name;
  std::string host;                                 // "host" members
  std::string engine;                               // engine scenario
  std::function<void(VireSessionManager&)> before;  // just before the request
  std::string stop;                                 // the logged stop reason; "" when the request goes on
  std::vector<std::string> notices;                 // notices the request asks for, in order
};

class RequestChecks : public VpsAppFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RequestChecks, FirstFailingCheckStopsTheScan) {
  const StopCase& c = GetParam();
  StartToReady(c.host, c.engine);
  RunFor(3.0 - engine_->clock().time());  // past the scripted loss of SLAM at 2.5 s
  if (c.before) c.before(Manager());
  const std::size_t noticesBefore = Notices().size();
  Manager().MunualVpsRequest(RequestType::MunualClick);
  // The request's own notices are asked for during the call; later frames add the result's.
  const std::vector<std::string> all = Notices();
  RunFor(0.5);

  const std::vector<std::string> stops = LinesAfter(VireSessionManager::kStopPrefix);
  if (c.stop.empty()) {
    EXPECT_TRUE(stops.empty()) << c.name << ": every check passes";
  } else {
    ASSERT_EQ(stops.size(), 1u) << c.name << ": one stop line per refused scan";
    EXPECT_EQ(stops[0], c.stop) << c.name << ": the first failing check (GPS last, replacing) is the reason";
  }
  const std::vector<std::string> notices(all.begin() + static_cast<std::ptrdiff_t>(noticesBefore), all.end());
  EXPECT_EQ(notices, c.notices) << c.name << ": the notices of the request, in order";
  if (!c.stop.empty()) {
    EXPECT_EQ(QuorApi::m_VpsRequestCount, 0) << c.name << ": a refused scan sends nothing";
  }
}

void Uploading(VireSessionManager&) {
  QuorApi::Instance()->mStatus = QuorApi::QuorStatus::STATUS_UPLOADING;
}

// A picture download queued in the content loader (its answer comes in a later frame, if ever).
void Downloading(VireSessionManager&) {
  ResourceManager::Instance()->m_ResourceLoader->LoadPicture("http://127.0.0.1:9/picture.png",
                                                             [](const std::any&) {});
}

// The fixed GPS fix of the build switches (accuracy 5 m) at the given latitude and longitude.
std::function<void(VireSessionManager&)> FixedGps(double latitude, double longitude) {
  return [latitude, longitude](VireSessionManager&) {
    auto& switches = VireSwitch::switchData();
    switches.fixGps = 1;
    switches.fixLatitude = latitude;
    switches.fixLongitude = longitude;
    switches.fixAccuracy = 5.0f;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Session, RequestChecks,
    ::testing::Values(StopCase{"service area off and GPS weak",
                               R"("environment": {"inServiceArea": false}, )" + GoodLocationMembers(50),
                               "",
                               nullptr,
                               VireSessionManager::kGpsOrLbsText,
                               {"Vps service is not available", "GPS/LBS ACC太大>40m,acc: 50"}},
                      StopCase{"service area off",
                               R"("environment": {"inServiceArea": false}, )" + GoodLocationMembers(),
                               "",
                               nullptr,
                               VireSessionManager::kServiceNotAvailableText,
                               {"Vps service is not available"}},
                      StopCase{"SLAM lost",
                               GoodLocationMembers(),
                               Walk(true),
                               nullptr,
                               VireSessionManager::kSlamNotTrackingText,
                               {}},
                      StopCase{"SLAM at the origin",
                               GoodLocationMembers(),
                               kAtOrigin,
                               nullptr,
                               VireSessionManager::kSlamAtOriginText,
                               {}},
                      StopCase{"upload in flight before status",
                               GoodLocationMembers(),
                               Walk(false),
                               [](VireSessionManager& m) {
                                 Uploading(m);
                                 m.setSessionStatus(VireSessionStatus::LostTracking);
                               },
                               VireSessionManager::kUploadingText,
                               {}},
                      StopCase{
                          "status neither Ready nor Tracking",
                          GoodLocationMembers(),
                          Walk(false),
                          [](VireSessionManager& m) { m.setSessionStatus(VireSessionStatus::LostTracking); },
                          VireSessionManager::kNotReadyText,
                          {}},
                      StopCase{"download in flight",
                               GoodLocationMembers(),
                               Walk(false),
                               Downloading,
                               VireSessionManager::kDownloadingText,
                               {VireSessionManager::kDownloadingText}},
                      StopCase{"download in flight and status not Ready",
                               GoodLocationMembers(),
                               Walk(false),
                               [](VireSessionManager& m) {
                                 Downloading(m);
                                 m.setSessionStatus(VireSessionStatus::LostTracking);
                               },
                               VireSessionManager::kDownloadingText,
                               {VireSessionManager::kDownloadingText}},
                      StopCase{"latitude 0: GPS not ready",
                               GoodLocationMembers(),
                               Walk(false),
                               FixedGps(0, 121.4737),
                               VireSessionManager::kGpsOrLbsText,
                               {"GPS/LBS ACC太大>40m,acc: 5"}},
                      StopCase{"longitude 0",
                               GoodLocationMembers(),
                               Walk(false),
                               FixedGps(31.2304, 0),
                               VireSessionManager::kGpsOrLbsText,
                               {"gps error: 经纬度为0."}},
                      StopCase{"indoor or outdoor unknown",
                               GoodLocationMembers(5, 0),
                               Walk(false),
                               nullptr,
                               VireSessionManager::kGpsOrLbsText,
                               {"无法判断室内室外"}},
                      StopCase{"GPS and indoor check switched off",
                               GoodLocationMembers(5, 0),
                               Walk(false),
                               [](VireSessionManager&) { VireSwitch::switchData().gpsLbsSwitch = 0; },
                               "",
                               {}},
                      StopCase{"every check passes", GoodLocationMembers(), Walk(false), nullptr, "", {}}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

class RequestPaths : public LoggedVpsAppFixture {
 protected:
  static bool WaitingShown() {
    UIButtons* buttons = UIButtons::Instance();
    return buttons != nullptr && buttons->m_VPSWaittingUI && buttons->m_VPSWaittingUI->activeSelf();
  }
};

TEST_F(RequestPaths, APreDetectionInProgressStopsTheScanSilently) {
  VireSwitch::switchData().vpsPredetection = 2;
  StartToReady(GoodLocation(), Walk(false));
  const std::size_t notices = Notices().size();
  VireSessionManager::SetVpsProdetectionProcessing(true);
  Manager().MunualVpsRequest(RequestType::MunualClick);
  RunFor(0.5);
  EXPECT_TRUE(LoggedStartingWith(VireSessionManager::kPredetectionRunningText, LogType::Log))
      << "the stop is written to the test log";
  EXPECT_TRUE(LinesAfter(VireSessionManager::kStopPrefix).empty()) << "it is no failed check";
  EXPECT_EQ(Notices().size(), notices) << "no notice";
  EXPECT_FALSE(WaitingShown()) << "and no waiting strip";
  EXPECT_EQ(QuorApi::m_VpsRequestCount, 0);
  VireSessionManager::SetVpsProdetectionProcessing(false);
}

TEST_F(RequestPaths, WithoutAPreCheckTheSnapshotFollowsAtOnceAndShowsTheStrip) {
  StartToReady(GoodLocation(), Walk(false));
  Manager().MunualVpsRequest(RequestType::MunualClick);
  EXPECT_EQ(QuorApi::m_VpsRequestCount, 1) << "pre-check None: the request is sent in the same call";
  EXPECT_TRUE(WaitingShown()) << "the waiting strip shows while the request is out";
  ASSERT_TRUE(RunUntil([] { return !QuorApi::Instance()->IsInUploadingStatus(); }));
  AppFrame();
  EXPECT_FALSE(WaitingShown()) << "the answer hides the waiting strip";
}

TEST_F(RequestPaths, ARejectedFrameShowsTheTipAndRaisesError1ClosedAfter5Seconds) {
  VireSwitch::switchData().vpsPredetection = 2;
  std::filesystem::create_directories(folder_ / "LODVPSPredetection/Model");
  std::ofstream(folder_ / "LODVPSPredetection/Model/lodvps_prepro.om") << "model";
  StartToReady(GoodLocation(), Walk(false));  // open ground without a facade: too little texture
  Manager().MunualVpsRequest(RequestType::MunualClick);
  EXPECT_TRUE(WaitingShown()) << "the strip shows while the pre-detection runs";
  // The pre-detection runs on a worker: on a loaded machine its answer comes later on the simulated clock,
  // so the test waits for the close rather than for a fixed time; the 5 s it measures are the engine's.
  ASSERT_TRUE(RunUntil([this] { return Timed("fireErrors").size() >= 2; })) << "error 1, then its close";
  const auto notices = Notices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "启动VPS请不要面向弱纹理。") << "the pre-detection's tip is shown";
  EXPECT_FALSE(WaitingShown()) << "a manual scan hides the strip when the pre-check fails";
  EXPECT_EQ(QuorApi::m_VpsRequestCount, 0) << "nothing is sent";
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing());
  const auto errors = Timed("fireErrors");
  ASSERT_EQ(errors.size(), 2u) << "error 1, then its close";
  EXPECT_EQ(errors[0].second, "1");
  EXPECT_EQ(errors[1].second, "11");
  EXPECT_NEAR(errors[1].first - errors[0].first, 5.0 - 0.03, 0.1)
      << "a failed pre-detection closes error 1 5 s after it was raised";
}

TEST_F(RequestPaths, TheSemanticPathRefusesAWeakTextureWithError1) {
  VireSwitch::switchData().vpsPredetection = 1;
  StartToReady(GoodLocation(), Walk(false));  // open ground: depth and posture pass, the picture is bare
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([this] { return !Timed("fireErrors").empty(); })) << "the segmentation answers";
  const auto notices = Notices();
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), "启动VPS请不要面向弱纹理") << "the semantic check's reason is shown";
  EXPECT_EQ(Timed("fireErrors").front().second, "1") << "a refused semantic check raises error 1";
  EXPECT_FALSE(WaitingShown()) << "a manual scan that ends without a request takes its strip down";
  EXPECT_TRUE(LoggedStartingWith("QUORSegmentationMaskProcess Successfully!", LogType::Log))
      << "the segmentation itself ran";
  EXPECT_EQ(QuorApi::m_VpsRequestCount, 0) << "nothing is sent";
}

// --- Every way a manual scan ends ---

// How a scan ended: a logged stop reason, the silent stop for a running pre-detection, an answer handled
// (success or failure), a pre-check that refused the frame (its host error raised), or a scan that found
// nothing to send (no camera frame, no point cloud).
enum class End { Stop, Busy, Answer, Refused, NoRequest };

struct ScanEndCase {
  const char* name;
  int preCheck;  // the vpsPredetection build switch
  bool model;    // the pre-detection model is installed
  std::string host;
  std::string engine;
  // Just before the request, with the positioning stand-in at hand.
  std::function<void(standins::cloud::positioning::PositioningService&)> before;
  End end;
};

// The next HD camera frame the tracking engine is asked for is not available.
void NoNextHdFrame() {
  VxStandin_InjectStatus("VxArFrame_acquireCameraPreviewImage",
                         platform::native::VXAR_ERROR_NOT_YET_AVAILABLE);
}

class ScanEnds : public RequestPaths, public ::testing::WithParamInterface<ScanEndCase> {
 protected:
  struct Ends {
    std::size_t stops = 0, busy = 0, answers = 0, refusals = 0, noRequest = 0;
    std::size_t total() const { return stops + busy + answers + refusals + noRequest; }
    std::size_t of(End end) const {
      switch (end) {
        case End::Stop:
          return stops;
        case End::Busy:
          return busy;
        case End::Answer:
          return answers;
        case End::Refused:
          return refusals;
        case End::NoRequest:
          return noRequest;
      }
      return 0;
    }
  };
  Ends Observed() const {
    Ends e;
    e.stops = LinesAfter(VireSessionManager::kStopPrefix).size();
    e.answers = Timed("serviceAreaStatus").size();  // one report per handled answer
    for (const std::string& line : Logged(LogType::Log)) {
      if (line == VireSessionManager::kPredetectionRunningText) ++e.busy;
      if (line == VireSessionManager::kNoImageText) ++e.noRequest;
    }
    for (const std::string& line : Logged(LogType::Error))
      if (line.rfind("VireSessionManager ARFrame.AcquirePointCloud()", 0) == 0) ++e.noRequest;
    // A refused pre-check raises error 1 or 10; a failed answer raises error 1 as well and counts as the
    // answer.
    if (e.answers == 0) {
      for (const auto& [time, id] : Timed("fireErrors"))
        if (id == "1" || id == "10") ++e.refusals;
    }
    return e;
  }
};

TEST_P(ScanEnds, OneEndingAndTheStripIsDown) {
  const ScanEndCase& c = GetParam();
  VireSwitch::switchData().vpsPredetection = c.preCheck;
  if (c.model) InstallPredetectionModel();
  UsePositioningScenario(c.engine);
  StartToReady(c.host, c.engine);
  if (c.before) c.before(*positioning_);
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(RunUntil([this] { return Observed().total() > 0; })) << c.name << ": the scan ends";
  RunFor(1.0);  // anything that would end it a second time

  const Ends e = Observed();
  EXPECT_EQ(e.of(c.end), 1u) << c.name << ": it ends the expected way, once";
  EXPECT_EQ(e.total(), 1u) << c.name << ": and no other way (stops " << e.stops << ", busy " << e.busy
                           << ", answers " << e.answers << ", refusals " << e.refusals << ", no request "
                           << e.noRequest << ")";
  EXPECT_FALSE(WaitingShown()) << c.name << ": a manual scan never leaves its waiting strip up";
  EXPECT_EQ(QuorApi::m_VpsRequestCount, c.end == End::Answer ? 1 : 0) << c.name << ": requests sent";
}

INSTANTIATE_TEST_SUITE_P(
    Session, ScanEnds,
    ::testing::Values(
        ScanEndCase{"a check stops it", 0, false,
                    R"("environment": {"inServiceArea": false}, )" + GoodLocationMembers(), Walk(false),
                    nullptr, End::Stop},
        ScanEndCase{"a pre-detection is running", 2, true, GoodLocationMembers(), Walk(false),
                    [](auto&) { VireSessionManager::SetVpsProdetectionProcessing(true); }, End::Busy},
        ScanEndCase{"no pre-check, answered", 0, false, GoodLocationMembers(), Walk(false), nullptr,
                    End::Answer},
        ScanEndCase{"no pre-check, refused by the service", 0, false, GoodLocationMembers(), Walk(false),
                    [](auto& positioning) { positioning.RefuseNext(1, "too dark"); }, End::Answer},
        ScanEndCase{"no pre-check, no HD frame", 0, false, GoodLocationMembers(), Walk(false),
                    [](auto&) { NoNextHdFrame(); }, End::NoRequest},
        ScanEndCase{"pre-detection passes, answered", 2, true, GoodLocationMembers(5, 2), FacadeWalk(),
                    nullptr, End::Answer},
        ScanEndCase{"pre-detection rejects the frame", 2, true, GoodLocationMembers(), Walk(false), nullptr,
                    End::Refused},
        ScanEndCase{"pre-detection cannot start", 2, false, GoodLocationMembers(), Walk(false), nullptr,
                    End::Refused},
        ScanEndCase{"pre-detection finds no HD frame", 2, true, GoodLocationMembers(), Walk(false),
                    [](auto&) { NoNextHdFrame(); }, End::NoRequest},
        ScanEndCase{"semantic pre-check refuses", 1, false, GoodLocationMembers(), Walk(false), nullptr,
                    End::Refused},
        ScanEndCase{"semantic pre-check passes, answered", 1, false, GoodLocationMembers(5, 2), FacadeWalk(),
                    nullptr, End::Answer},
        ScanEndCase{"semantic pre-check without a point cloud", 1, false, GoodLocationMembers(), Walk(false),
                    [](auto&) {
                      VxStandin_InjectStatus("VxArFrame_acquirePointCloud",
                                             platform::native::VXAR_ERROR_NOT_YET_AVAILABLE);
                    },
                    End::NoRequest}),
    [](const ::testing::TestParamInfo<ScanEndCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace session_test
