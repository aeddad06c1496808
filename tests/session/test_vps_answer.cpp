// The answer handling of the session manager in the running app: what a success or a failure of each
// request kind does to the status, the alignment, the host's error codes (with their closing delays on the
// simulated clock), the service-area report and the notices; what coupling receives; and the per-frame
// polling of the cloud resource list, the point-of-interest list and the world check.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "VpsAppFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/io/NumberText.h"
#include "session/VireCameraCom.h"
#include "session/VireConversion.h"
#include "standins/trevane/VxStandin.h"
#include "ui/UIDebug.h"

namespace session_test {
namespace {

using Virelia::QuorModule::LocalizationData;
using Virelia::QuorModule::LocalizationStatus;
using Virelia::QuorModule::QuorData;
using Virelia::QuorModule::RequestType;
using Virelia::Utility::VireConversion;

// A failure notice is this text followed by the answer's information in parentheses. An answer
// without information leaves the parentheses empty, so the expected notice then ends in "()".
constexpr const char* kFail = "The scene is confusing, please move around and try scanning again!";
constexpr const char* kSuccess = "Finished scanning the scene, please enjoy the journey!";
// Easting, northing and height in metres. None of them is 0, because a success with a zero
// coordinate counts as unusable and would take the other path through the manager.
const Vector3d kUtm{351200.2, 3456780.4, 5.6};

// Builds the answer that the cloud client would hand to the manager, so a test can start at the
// handling step without a request. Pass a `utm` with a zero coordinate for an unusable success,
// and std::nullopt for an answer that carries no information.
std::shared_ptr<LocalizationData> Answer(RequestType type, LocalizationStatus status, Vector3d utm = kUtm,
                                         std::optional<std::string> information = "no match") {
  auto answer = std::make_shared<LocalizationData>();
  answer->requestType = type;
  answer->status = status;
  answer->UtmPosition = utm;
  answer->UtmRotation = Quaterniond(0, 0, 0, 1);
  answer->Confidence = 0.8f;
  answer->information = std::move(information);
  answer->ResultText = "{}";
  return answer;
}

struct Error {
  std::string id;
  double after;  // seconds after the answer
};

// One row of the table: the answer and the status it meets, followed by the effects expected of
// it. The test measures the effects as additions to what the start of the app left behind, so a
// row lists only what its own answer causes.
struct AnswerCase {
  const char* name;
  std::shared_ptr<LocalizationData> answer;
  // Forces the status to Tracking just before the answer, which shows how a failure differs once
  // the user is already localised.
  bool trackingBefore;
  VireSessionStatus statusAfter;
  std::vector<Error> errors;          // host errors after the answer, in order, with their delays
  std::string area;                   // the service-area report
  std::optional<std::string> notice;  // the notice the answer asks for
  bool aligned;                       // a new SLAM-to-UTM transform
  float cameraDelay;                  // VireCameraCom::m_DelayTime afterwards
};

class AnswerPaths : public VpsAppFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerPaths, StatusErrorsNoticesAndAlignment) {
  const AnswerCase& c = GetParam();
  StartToReady(GoodLocation());
  if (c.trackingBefore) Manager().setSessionStatus(VireSessionStatus::Tracking);
  // The three logs grow from the start of the app, so their sizes are taken just before the
  // answer. Only entries past these marks belong to the answer under test.
  const std::size_t noticesBefore = Notices().size();
  const std::size_t errorsBefore = Timed("fireErrors").size();
  const std::size_t areasBefore = Timed("serviceAreaStatus").size();
  const double t0 = engine_->clock().time();
  Manager().OnGetVpsCompleted(c.answer);
  // The status and the camera's wait are read before another frame runs, so both must be set
  // inside OnGetVpsCompleted itself. The host errors need simulated time and are checked further
  // down.
  EXPECT_EQ(Manager().SessionStatus(), c.statusAfter) << c.name;
  EXPECT_FLOAT_EQ(VireCameraCom::m_DelayTime, c.cameraDelay)
      << c.name << ": the camera's wait after the answer";
  // Long enough for the last expected error, and short of the first coupling request after a success.
  double wait = 1.0;
  // The run ends one second after the last expected error, which leaves room for a surplus error
  // to show up in the count. The automatic failure expects its last error at 15 s and runs 16 s; a
  // row without errors runs 1 s.
  for (const Error& e : c.errors)
    wait = std::max(wait, e.after + 1.0);
  RunFor(wait);

  const auto errors = Timed("fireErrors");
  // The sizes must agree before the loop below indexes the log by the rows of the table, so a
  // difference ends the test here.
  ASSERT_EQ(errors.size() - errorsBefore, c.errors.size()) << c.name << ": the host errors after the answer";
  for (std::size_t i = 0; i < c.errors.size(); ++i) {
    EXPECT_EQ(errors[errorsBefore + i].second, c.errors[i].id) << c.name << ": error " << i;
    // An error is sent on a frame and not at an exact moment, hence the tolerance of 0.1 s on its
    // delay.
    EXPECT_NEAR(errors[errorsBefore + i].first - t0, c.errors[i].after, 0.1)
        << c.name << ": error " << c.errors[i].id << " comes at its delay";
  }
  const auto areas = Timed("serviceAreaStatus");
  ASSERT_EQ(areas.size(), areasBefore + 1) << c.name << ": one service-area report per answer";
  EXPECT_EQ(areas.back().second, c.area) << c.name;
  const auto all = Notices();
  // Keeps only the notices added since the answer, by copying from the earlier size to the end.
  const std::vector<std::string> notices(all.begin() + static_cast<std::ptrdiff_t>(noticesBefore), all.end());
  if (c.notice) {
    ASSERT_EQ(notices.size(), 1u) << c.name << ": one result notice";
    EXPECT_EQ(notices[0], *c.notice) << c.name;
  } else {
    EXPECT_TRUE(notices.empty()) << c.name << ": no result notice";
  }
  // The alignment is tested by its effect: the SLAM pose stored with the snapshot is carried
  // through the current SLAM-to-UTM transform. After an alignment it must land on the answer's
  // position; without one, the easting comes out as exactly 0.
  const Posed carried = VireConversion::SlamPose2VpsPose(VireSessionManager::slamPoseWhenAlign);
  if (c.aligned) {
    EXPECT_NEAR(carried.position.x, kUtm.x, 1e-3)
        << c.name << ": the snapshot's SLAM pose lands on the answer";
    EXPECT_NEAR(carried.position.y, kUtm.y, 1e-3) << c.name;
    EXPECT_TRUE(WorldControl::check_lodLow_model) << c.name;
  } else {
    EXPECT_EQ(carried.position.x, 0.0) << c.name << ": no alignment was made";
  }
}

// A failure in Ready sends error 1 after 0.03 s and error 11 later: after 5 s for a manual or
// coupling request, after 15 s for an automatic one. In Tracking the same failure sends no error
// but still gives its notice. Coupling rows give no notice. A success with easting 0 reports the
// service area as "true" and yet leaves the status at Ready. The coupling success reaches Tracking
// without a new alignment and sets the camera's wait to 0.15 s.
INSTANTIATE_TEST_SUITE_P(
    Session, AnswerPaths,
    ::testing::Values(
        AnswerCase{"manual failure",
                   Answer(RequestType::MunualClick, LocalizationStatus::Fail),
                   false,
                   VireSessionStatus::Ready,
                   {{"1", 0.03}, {"11", 5}},
                   "false",
                   std::string(kFail) + "(no match)",
                   false,
                   0},
        AnswerCase{"automatic failure",
                   Answer(RequestType::MunualAuto, LocalizationStatus::Fail),
                   false,
                   VireSessionStatus::Ready,
                   {{"1", 0.03}, {"11", 15}},
                   "false",
                   std::string(kFail) + "(no match)",
                   false,
                   0},
        AnswerCase{"coupling failure",
                   Answer(RequestType::Coupling, LocalizationStatus::Fail),
                   false,
                   VireSessionStatus::Ready,
                   {{"1", 0.03}, {"11", 5}},
                   "false",
                   std::nullopt,
                   false,
                   0},
        AnswerCase{"failure without information",
                   Answer(RequestType::MunualClick, LocalizationStatus::Fail, kUtm, std::nullopt),
                   false,
                   VireSessionStatus::Ready,
                   {{"1", 0.03}, {"11", 5}},
                   "false",
                   std::string(kFail) + "()",
                   false,
                   0},
        AnswerCase{"failure while Tracking",
                   Answer(RequestType::MunualClick, LocalizationStatus::Fail),
                   true,
                   VireSessionStatus::Tracking,
                   {},
                   "false",
                   std::string(kFail) + "(no match)",
                   false,
                   0},
        AnswerCase{"success with easting 0",
                   Answer(RequestType::MunualClick, LocalizationStatus::Success, Vector3d{0, 3456780.4, 5.6}),
                   false,
                   VireSessionStatus::Ready,
                   {},
                   "true",
                   std::nullopt,
                   false,
                   0},
        AnswerCase{"manual success",
                   Answer(RequestType::MunualClick, LocalizationStatus::Success),
                   false,
                   VireSessionStatus::Tracking,
                   {},
                   "true",
                   std::string(kSuccess),
                   true,
                   0},
        AnswerCase{"automatic success",
                   Answer(RequestType::MunualAuto, LocalizationStatus::Success),
                   false,
                   VireSessionStatus::Tracking,
                   {},
                   "true",
                   std::string(kSuccess),
                   true,
                   0},
        AnswerCase{"coupling success while Ready",
                   Answer(RequestType::Coupling, LocalizationStatus::Success),
                   false,
                   VireSessionStatus::Tracking,
                   {},
                   "true",
                   std::nullopt,
                   false,
                   0.15f}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "manual
      // failure" becomes "manual_failure". The names must also be unique within the suite, so two
      // rows may not differ in punctuation alone.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

class AnswerHandling : public VpsAppFixture {};

// A success must not leave error 1 standing until its normal closing delay runs out. The test
// raises the error by hand, lets it reach the host and then delivers a success.
TEST_F(AnswerHandling, SuccessClosesAPendingErrorAtOnce) {
  StartToReady(GoodLocation());
  Manager().SetError1();
  // Long enough for error 1 to go out, which takes 0.03 s after a failed answer, and far short of
  // the 5 s after which the earliest regular close would come.
  RunFor(0.2);
  const double t0 = engine_->clock().time();
  Manager().OnGetVpsCompleted(Answer(RequestType::MunualClick, LocalizationStatus::Success));
  // A single frame is all the close gets. If it still waited for its delay, the log would hold one
  // entry and the count of 2 would fail.
  AppFrame();
  const auto errors = Timed("fireErrors");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].second, "1");
  EXPECT_EQ(errors[1].second, "11") << "a success closes error 1";
  EXPECT_NEAR(errors[1].first, t0, 0.05) << "at once";
  // The closing delay must be back at its default, or the next error would inherit the value
  // changed for this quick close.
  EXPECT_FLOAT_EQ(Manager().closeAndroidErrorTime, VireSessionManager::kDefaultErrorCloseTime);
  EXPECT_DOUBLE_EQ(VireSessionManager::vpsPoseWhenAlign.position.x, kUtm.x) << "the cloud pose is kept";
}

TEST_F(AnswerHandling, CouplingHearsSuccessOnlyForAUsablePoseAndFrameCaptureRecordsTheAnswer) {
  StartToReady(GoodLocation());
  PreferenceManager::m_SaveFrameData = true;
  // Frame capture files an answer under this value. The rows share the one key, so each answer has
  // to replace the record of the row before it, which the status comparison in the loop shows.
  VireSessionManager::uploadTimestamps = 4242;
  struct Case {
    const char* name;
    std::shared_ptr<LocalizationData> answer;
    bool success;
    bool first;
  };
  // The zero-coordinate rows put the 0 in a different place each time, so a check of the easting
  // alone would not be enough to pass them. The last column is true for manual and automatic scans
  // and false for coupling, whatever the outcome.
  const Case cases[] = {
      {"manual success", Answer(RequestType::MunualClick, LocalizationStatus::Success), true, true},
      {"automatic success", Answer(RequestType::MunualAuto, LocalizationStatus::Success), true, true},
      {"coupling success", Answer(RequestType::Coupling, LocalizationStatus::Success), true, false},
      {"easting 0", Answer(RequestType::MunualClick, LocalizationStatus::Success, Vector3d{0, 1, 1}), false,
       true},
      {"northing 0", Answer(RequestType::MunualClick, LocalizationStatus::Success, Vector3d{1, 0, 1}), false,
       true},
      {"height 0", Answer(RequestType::Coupling, LocalizationStatus::Success, Vector3d{1, 1, 0}), false,
       false},
      {"failure", Answer(RequestType::MunualClick, LocalizationStatus::Fail), false, true},
      {"no answer", Answer(RequestType::MunualClick, LocalizationStatus::None), false, true},
  };
  for (const Case& c : cases) {
    int calls = 0;
    // Starts as the opposite of the expected value, so a callback that is not called cannot pass
    // the comparison by chance.
    bool heard = !c.success;
    Manager().DealQuorLocalizationData(
        [&](bool success, const LocalizationData&) {
          ++calls;
          heard = success;
        },
        *c.answer);
    EXPECT_EQ(calls, 1) << c.name << ": coupling hears every answer once";
    EXPECT_EQ(heard, c.success) << c.name << ": success only with status Success and no UTM coordinate 0";
    const auto& saved = UIDebug::Instance()->m_SaveQuorDataDic;
    ASSERT_EQ(saved.count(4242), 1u) << c.name << ": frame capture records the answer by upload time";
    EXPECT_EQ(saved.at(4242).status, static_cast<int>(c.answer->status)) << c.name;
    EXPECT_EQ(saved.at(4242).isFirst, c.first) << c.name << ": manual and automatic scans are flagged";
  }
  // The switch is static and would otherwise stay on for the tests that run after this one in the
  // same process.
  PreferenceManager::m_SaveFrameData = false;
}

// --- What the user reads about an answer the client could not use ---

TEST_F(AnswerHandling, AnUnusableAnswerIsAFailureWithTheUserTextAndTheDetailInTheLog) {
  StartToReady(GoodLocation());
  // Wraps a localisation answer the way the service sends it, as the single element of
  // payload.content. The row without JSON skips the wrapper, so there the outer text itself fails
  // to parse.
  auto transfer = [](const std::string& answer) { return R"({"payload":{"content":[)" + answer + "]}}"; };
  struct Case {
    const char* name;
    std::string text;    // the transfer answer of the cloud business service
    std::string notice;  // the failure notice
    // Compared as the beginning of a log line, so parser detail after it may vary. An empty text
    // means that the row expects nothing particular in the log.
    std::string logged;  // the detail kept in the error log
  };
  // Each row stops at a different stage: the text does not parse, the position is not finite, the
  // matrix is no rotation, the service itself refuses, or the nesting is too deep. Only the
  // refusal carries information, so only its notice has words in the parentheses. The last row
  // nests 20,000 brackets against a limit of 256 levels and must end as an ordinary parse error.
  const Case cases[] = {
      {"no JSON", "<html>gateway</html>", std::string(kFail) + "()",
       "QuorApi transfer answer is not JSON: JSON parse error: [json.exception.parse_error"},
      {"success with a nan position",
       transfer(R"({"pose":{"t":["nan",3456780,5],"r":[1,0,0,0,1,0,0,0,1]},"status":"succeeded"})"),
       std::string(kFail) + "()", "QuorApi answer pose is not usable: the position is not finite"},
      {"success with an all-zero rotation",
       transfer(R"({"pose":{"t":[351200,3456780,5],"r":[0,0,0,0,0,0,0,0,0]},"status":"succeeded"})"),
       std::string(kFail) + "()", "QuorApi answer pose is not usable: the rotation matrix is no rotation"},
      {"refusal of the service", transfer(R"({"status":"failed","information":"too dark"})"),
       std::string(kFail) + "(too dark)", ""},
      {"an answer of 40 KB of nested brackets",
       transfer(R"({"status":"succeeded","pose":)" + std::string(20'000, '[') + std::string(20'000, ']') +
                "}"),
       std::string(kFail) + "()",
       "QuorApi transfer answer is not JSON: JSON parse error: nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    const std::size_t notices = Notices().size();
    // The request is made by hand and its callback leads to the manager, so feeding OnCloudAnswer
    // runs the parsing and the handling in one call without the network. No frame passes before
    // the checks below, so the callback must run inside that call.
    const QuorApi::Request request{RequestType::MunualClick, VireSessionManager::uploadTimestamps, 0.0,
                                   [](std::shared_ptr<LocalizationData> answer) {
                                     VireSessionManager::Instance()->OnGetVpsCompleted(std::move(answer));
                                   }};
    QuorApi::Instance()->OnCloudAnswer(request, true, c.text);
    EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready)
        << c.name << ": a failure never means Tracking";
    EXPECT_EQ(Timed("serviceAreaStatus").back().second, "false") << c.name;
    const auto all = Notices();
    ASSERT_EQ(all.size(), notices + 1) << c.name << ": one failure notice";
    EXPECT_EQ(all.back(), c.notice) << c.name << ": the user's text, no parser or pose detail";
    if (!c.logged.empty()) {
      EXPECT_TRUE(LoggedStartingWith(c.logged, LogType::Error)) << c.name << ": the detail is in the log";
    }
  }
  // Checked once after the loop: had one of the rows stored its pose, the easting would no longer
  // be 0.
  EXPECT_EQ(VireSessionManager::vpsPoseWhenAlign.position.x, 0.0) << "no unusable pose is kept";
}

// --- Answers handled while the app is paused, and a request the AR scene does not outlive ---

struct PauseCase {
  const char* name;
  bool paused;  // the app goes to the background while the request is out
  int env;      // the indoor-location environment the request carries
};

class PausedAnswers : public VpsAppFixture, public ::testing::WithParamInterface<PauseCase> {};

// Unlike the AnswerPaths table, this sends a real scan and waits for its answer, with the app
// possibly going to the background in between. The four rows expect the same result for status,
// alignment and coupling; they differ only in the feedback to the location service.
TEST_P(PausedAnswers, ASuccessAlwaysReachesTrackingAndCoupling) {
  const PauseCase& c = GetParam();
  StartToReady(GoodLocation(5, c.env));
  // Environment 0 fails the GPS and indoor check of a scan: with the check off (and the environment fixed
  // by the build switches) the scan still goes out.
  if (c.env == 0) {
    VireSwitch::switchData().gpsLbsSwitch = 0;
    VireSwitch::switchData().fixLbs = 1;
    VireSwitch::switchData().fixmEnv = 0;
  }
  const auto recordsBefore = VxStandin_GetCouplingRecordCount();
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_EQ(QuorApi::m_VpsRequestCount, 1) << c.name << ": the scan is out";
  // The pointer and the optional are both checked before they are read. The environment travels as
  // text, hence the comparison with a string.
  ASSERT_TRUE(QuorApi::curVpsData && QuorApi::curVpsData->lbs_env);
  ASSERT_EQ(*QuorApi::curVpsData->lbs_env, std::to_string(c.env));
  // The pause comes after the scan is known to be out, so it is the answer and not the request
  // that meets the paused app.
  if (c.paused) Background();
  // The service-area report is sent once per answer, successful or not, which makes it the sign
  // that the answer has been handled. The list is empty until then, so no earlier size is needed.
  ASSERT_TRUE(RunUntil([this] { return !Timed("serviceAreaStatus").empty(); }))
      << c.name << ": the answer is handled";
  if (c.paused) RunFor(0.5);  // frames while paused in Tracking, and in Ready before the answer

  EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Tracking) << c.name << ": the success is not lost";
  EXPECT_TRUE(VireSessionManager::m_VpsHasSucceed) << c.name;
  EXPECT_TRUE(WorldControl::check_lodLow_model) << c.name << ": the alignment was made";
  EXPECT_EQ(Timed("serviceAreaStatus").back().second, "true") << c.name;
  EXPECT_EQ(VxStandin_GetCouplingRecordCount(), recordsBefore + 1)
      << c.name << ": coupling hears the success and hands its record to the tracking engine";
  EXPECT_TRUE(Logged(LogType::Exception).empty())
      << c.name << ": nothing escapes a component: "
      << (Logged(LogType::Exception).empty() ? "" : Logged(LogType::Exception)[0]);
  // Other error lines are allowed. Only a line naming OnGetVpsCompleted would mean that the
  // handling itself went wrong.
  for (const std::string& line : Logged(LogType::Error))
    EXPECT_EQ(line.find("OnGetVpsCompleted"), std::string::npos) << c.name << ": " << line;

  const auto feedback = host_->location().callsOf("feedbackLocationFinal");
  // True for just one of the four rows, "foreground, environment 2". The others must make no call
  // at all, which the size check below covers with 0.
  const bool expected = c.env == 2 && !c.paused;
  ASSERT_EQ(feedback.size(), expected ? 1u : 0u)
      << c.name << ": the pose goes to the location service only for environment 2, and only while it runs";
  if (expected) {
    const auto& args = feedback[0].args;
    // The record of the last request is still held after its answer, so the values sent to the
    // location service can be compared with the ones the scan carried.
    const QuorData& sent = *QuorApi::curVpsData;
    const Posed& pose = VireSessionManager::vpsPoseWhenAlign;
    // The host takes these values by position, so the checks below fix their order as well as
    // their content. The count comes first because the highest index read is 10.
    ASSERT_EQ(args.size(), 11u);
    EXPECT_EQ(args[0].asLong(), std::stoll(*sent.imgDetail_utcTime)) << "UTC time of the request's image";
    EXPECT_EQ(args[1].asLong(), std::stoll(*sent.imgDetail_timestamp)) << "time code of the request's image";
    EXPECT_EQ(args[1].asLong(), VireSessionManager::uploadTimestamps);
    EXPECT_DOUBLE_EQ(args[2].asDouble(), pose.position.x) << "longitude = UTM easting";
    EXPECT_DOUBLE_EQ(args[3].asDouble(), pose.position.y) << "latitude = UTM northing";
    EXPECT_DOUBLE_EQ(args[4].asDouble(), pose.position.z) << "altitude = UTM height";
    EXPECT_GT(args[5].asFloat(), 0.0f) << "accuracy = the answer's confidence";
    // A scan without a floor is reported as floor 0, and the same default applies to the floor
    // confidence below. A missing building becomes an empty text.
    EXPECT_EQ(args[6].asInt(), std::stoi(sent.lbs_floor.value_or("0")));
    EXPECT_EQ(args[7].asInt(), std::stoi(sent.lbs_floorConfidence.value_or("0")));
    EXPECT_EQ(args[8].asText(), sent.lbs_buildingID.value_or(""));
    EXPECT_EQ(args[9].asInt(),
              platform::io::NumberText::ParseInt(sent.camera_UTMcode.value_or("")).value_or(0))
        << "UTM zone, 0 when the record's text is no number";
    EXPECT_EQ(args[10].asInt(), 1) << "northern hemisphere";
  }

  // Coming back must not reset the result reached in the background; half a second of frames gives
  // the resume handling time to do so if it would.
  if (c.paused) {
    Foreground();
    RunFor(0.5);
    EXPECT_EQ(Manager().SessionStatus(), VireSessionStatus::Tracking) << c.name << ": after the return";
  }
}

INSTANTIATE_TEST_SUITE_P(Session, PausedAnswers,
                         ::testing::Values(PauseCase{"foreground, environment 2", false, 2},
                                           PauseCase{"foreground, environment 0", false, 0},
                                           PauseCase{"paused, environment 2", true, 2},
                                           PauseCase{"paused, environment 0", true, 0}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) {
                           // The comma and the space are replaced one by one, so "foreground,
                           // environment 2" becomes "foreground__environment_2" with two
                           // underscores.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(AnswerHandling, ARequestOutWhenTheArSceneIsTornDownEndsQuietly) {
  StartToReady(GoodLocation());
  // An empty scene is enough: it only has to exist, so that loading it takes the AR scene down.
  engine_->scenes().RegisterSceneData("Elsewhere", Json{{"objects", Json::array()}});
  Manager().MunualVpsRequest(RequestType::MunualClick);
  ASSERT_TRUE(QuorApi::Instance()->IsInUploadingStatus()) << "the scan is out";
  engine_->scenes().LoadScene("Elsewhere");
  AppFrame();
  // From here on Manager() has nothing to refer to. The rest of the test uses QuorApi, which
  // outlives the scene and still has the request to finish.
  ASSERT_EQ(VireSessionManager::Instance(), nullptr) << "the AR scene and its manager are gone";
  ASSERT_TRUE(RunUntil([] { return !QuorApi::Instance()->IsInUploadingStatus(); }))
      << "the request still ends";
  // Extra frames after the request has ended, so that a late callback or exception would show in
  // the logs before they are checked.
  RunFor(0.5);
  EXPECT_TRUE(Timed("serviceAreaStatus").empty()) << "no answer is handled by a manager that is gone";
  EXPECT_TRUE(Logged(LogType::Exception).empty())
      << "nothing escapes: " << (Logged(LogType::Exception).empty() ? "" : Logged(LogType::Exception)[0]);
}

// --- World check and list paging ---

class ListPaging : public VpsAppFixture {
 protected:
  // The lists are set after the fixture has set up and before a test starts the app, so the first
  // poll already finds them. Three entries at two a page make two pages: a full one and a last
  // one.
  void SetUp() override {
    VpsAppFixture::SetUp();
    Json resources = Json::array();
    Json pois = Json::array();
    for (int i = 0; i < 3; ++i) {
      resources.push_back(
          {{"resourceName", "site/w" + std::to_string(i) + "/info"}, {"json", "{}"}, {"resourceType", 9}});
      // Each point has its own objectId, because the reader keeps one entry per id. With a shared
      // id the three points would collapse into one and the size checks would fail.
      pois.push_back({{"title", "poi " + std::to_string(i)},
                      {"utmX", 351200 + i},
                      {"utmY", 3456780},
                      {"utmZ", 4},
                      {"titleKeyword", "p"},
                      {"otherAttrs", {{"objectId", "id" + std::to_string(i)}}},
                      {"poiContent", Json::object()}});
    }
    business_.SetResources(resources);
    business_.SetPois(pois);
  }
  // Counts requests sent, not pages read, so a request answered with an injected failure counts
  // too.
  std::size_t ResourcePages() {
    return RequestsTo(standins::cloud::business::BusinessService::kResourceListPath);
  }
  std::size_t PoiPages() { return RequestsTo(standins::cloud::business::BusinessService::kPoiListPath); }
  // Frames until the page requests in flight are answered.
  void Settle() {
    // The flags are also clear before a request has started, so this returns at once if none is
    // out. The tests therefore run some time first and repeat the pair for the following page.
    RunUntil([this] { return !Manager().m_ResourceLoading && !Manager().m_PoiLoading; });
  }
};

TEST_F(ListPaging, PagesBackToBackThenRestAndAFailedPageIsAskedForAgain) {
  using standins::cloud::business::BusinessService;
  // Set before the start so that the first point-of-interest request meets it. One injection
  // spoils one request; the repeat later on succeeds.
  business_.kit().InjectFailure(BusinessService::kPoiListPath, {500, R"({"retCode": "500"})"});
  StartToReady(GoodLocation());
  RunFor(1);
  Settle();
  RunFor(0.5);
  Settle();
  EXPECT_EQ(ResourcePages(), 2u) << "the resource list is read page by page (3 entries, 2 a page)";
  EXPECT_EQ(PoiPages(), 1u) << "a failed point-of-interest page is not followed by more requests at once";
  EXPECT_FALSE(Manager().m_PoiLoadComplete) << "a failed request does not end the list for the run";
  EXPECT_TRUE(NavigationManager::m_NavigationDicNew.empty());
  EXPECT_GT(Manager().checkWorldInfoListTimer, 0.0f) << "the world check runs";
  EXPECT_LE(Manager().checkWorldInfoListTimer, 1.0f) << "about once a second";

  // The first resource pass is over by now, so this failure waits for the first page of the next
  // pass.
  business_.kit().InjectFailure(BusinessService::kResourceListPath, {500, R"({"retCode": "500"})"});
  RunFor(56);  // the first pass ended, and the page failed, before 2 s
  EXPECT_EQ(ResourcePages(), 2u) << "the next resource pass waits 60 s";
  EXPECT_EQ(PoiPages(), 1u) << "the failed page waits as long";
  // About 57.5 s have passed so far, still inside the rest of 60 s. These 5 s lead to about 62.5
  // s, past the latest end of the rest at 2 + 60 = 62 s.
  RunFor(5);
  Settle();
  RunFor(0.5);
  Settle();
  EXPECT_EQ(ResourcePages(), 3u) << "the new pass starts from the first page and its failure ends it";
  EXPECT_EQ(Manager().m_ResourceStartIndex, 0);
  // One failed request plus the two pages that hold the three entries.
  EXPECT_EQ(PoiPages(), 3u) << "the failed page is asked for again and the list read to its end";
  EXPECT_TRUE(Manager().m_PoiLoadComplete);
  EXPECT_EQ(NavigationManager::m_NavigationDicNew.size(), 3u);
  RunFor(61);
  Settle();
  RunFor(0.5);
  Settle();
  // Two pages in the first pass, one failed request in the second and two pages in the third make
  // 5.
  EXPECT_EQ(ResourcePages(), 5u) << "after the failed pass's rest the list is read again, page by page";
  EXPECT_EQ(PoiPages(), 3u) << "a complete point-of-interest list is read once";

  // The reset empties the dictionary at once, before a frame runs, and also lifts the completed
  // state that kept the list from being read again.
  Manager().ResetPoiList();
  EXPECT_TRUE(NavigationManager::m_NavigationDicNew.empty());
  // A fraction of a second suffices here: after a reset the list does not wait out the 60 s rest.
  // Two more pages bring the count from 3 to 5.
  RunFor(0.2);
  Settle();
  RunFor(0.2);
  Settle();
  EXPECT_EQ(PoiPages(), 5u) << "after a reset the list is read again from its first page";
}

TEST_F(ListPaging, NothingIsPolledOutsideTheServiceArea) {
  // The location text is a run of JSON members, so the extra member goes in front of it with its
  // own trailing comma.
  StartToReady(R"("environment": {"inServiceArea": false}, )" + GoodLocation());
  RunFor(3);
  EXPECT_EQ(ResourcePages(), 0u);
  EXPECT_EQ(PoiPages(), 0u);
  EXPECT_EQ(Manager().checkWorldInfoListTimer, 0.0f) << "no world check, and its timer keeps its value";
  EXPECT_EQ(Manager().checkResourceListTimer, 0.0f);
}

}  // namespace
}  // namespace session_test
