// The pre-detection provider against the pre-detection stand-in (loaded as a shared library): a
// rejected frame reaches the handler with its tip, a passing frame leaves its JPEG and mask for the
// request, a check refused while one runs (also between the job's end and the delivery), a failed
// init answered without calling the library, and repeated checks each answered with their own frame.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "session/LODVPSPredetecionProvider.h"
#include "session/VireSessionManager.h"
#include "tests/common/SyntheticFrames.h"
#include "tests/session/HdFrameFixture.h"
#include "ui/AppStatics.h"

namespace {

using platform::engine::Vector3;

using vessa::test::RenderShot;
using vessa::test::Shot;

class PredetectionProviderTest : public HdFrameFixture {
 protected:
  // The base class runs first because the code below uses its folder_. Only the model directory is
  // made here, not the model file, so a test has to call InstallModel before initialisation can
  // succeed.
  void SetUp() override {
    HdFrameFixture::SetUp();
    VireLog::m_UseLog = true;
    std::filesystem::create_directories(folder_ / "LODVPSPredetection/Model");
    logId_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& m, const std::string&, platform::engine::LogType) {
          // Guards log_ against lines arriving from the job's thread while a test searches it.
          std::lock_guard lock(logMutex_);
          log_.push_back(m);
        });
    facade_ = RenderShot(Shot::Facade);
    crowd_ = RenderShot(Shot::Crowd);
    // frame_ is read when the provider asks for it, not now, so the latest UseFrame before a check
    // decides which picture that check gets.
    LODVPSPredetecionProvider::hdFrameSource = [this] { return frame_; };
    // 30 SLAM points 5 m away: the depth check passes.
    LODVPSPredetecionProvider::pointSource = [] {
      return std::optional<std::vector<Vector3>>(std::vector<Vector3>(30, Vector3{0, 0, 5}));
    };
  }
  void TearDown() override {
    // The subscriber holds a pointer to this fixture, so it must be removed before the fixture and
    // its log_ are destroyed.
    platform::engine::EngineLog::Global().Unsubscribe(logId_);
    HdFrameFixture::TearDown();
  }

  void InstallModel() { std::ofstream(folder_ / "LODVPSPredetection/Model/lodvps_prepro.om") << "model"; }
  // Runs frames until the job has ended (bounded), then one more so that the result is delivered.
  void RunUntilReported() {
    // Waits at least 4 s in the worst case (20000 * 200 microseconds) and then goes on without an
    // error, so the callers check the number of handler calls themselves.
    for (int i = 0; i < 20000 && !LODVPSPredetecionProvider::MyJobCompleted(); ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    engine_->RunFrame();
  }
  // Matches a whole line, not a prefix, so the expected text must be complete.
  bool Logged(const std::string& line) {
    std::lock_guard lock(logMutex_);
    return std::find(log_.begin(), log_.end(), line) != log_.end();
  }

  struct Answer {
    int calls = 0;
    // Differs from both real results, 0 for rejected and 1 for passed, so a handler that never ran
    // cannot look like an answer.
    int result = -100;
    std::string tip;
  };
  // The handler keeps a reference, so the Answer must outlive the delivery of its check. Counting
  // the calls exposes a result delivered twice.
  LODVPSPredetecionProvider::Handler Into(Answer& a) {
    return [&a](int result, const std::string& tip) {
      ++a.calls;
      a.result = result;
      a.tip = tip;
    };
  }

  std::vector<uint8_t> facade_, crowd_;
  int logId_ = 0;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(PredetectionProviderTest, RejectedFrameReachesTheHandlerWithItsTip) {
  InstallModel();
  UseFrame(crowd_);
  Answer a;
  LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(0, Into(a));
  // The flag stays set from the start until delivery, not merely until the job ends; the refusal
  // of overlapping checks rests on this.
  EXPECT_TRUE(VireSessionManager::IsVpsProdetectionProcessing()) << "a started check is processing";
  EXPECT_EQ(a.calls, 0) << "the handler runs in a later frame, not during the start";
  RunUntilReported();
  ASSERT_EQ(a.calls, 1) << "the handler is called once";
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.tip, "启动VPS请远离人群。") << "a crowd gives tip code 2";
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing()) << "delivery ends the check";
  EXPECT_FALSE(VireSessionManager::outImgBytes.has_value()) << "a rejected frame leaves no JPEG";
  EXPECT_TRUE(Logged("LODVPSPredetection callback!! 0 error msg: 启动VPS请远离人群。"));
}

TEST_F(PredetectionProviderTest, PassingFrameLeavesItsJpegAndMaskForTheRequest) {
  InstallModel();
  UseFrame(facade_);
  Answer a;
  LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(0, Into(a));
  RunUntilReported();
  ASSERT_EQ(a.calls, 1);
  EXPECT_EQ(a.result, 1) << "an upright facade with good depth passes";
  EXPECT_EQ(a.tip, "");
  ASSERT_TRUE(VireSessionManager::outImgBytes.has_value());
  ASSERT_GT(VireSessionManager::outImgBytes->size(), 2u);
  // FF D8 is the marker that opens every JPEG stream.
  EXPECT_EQ((*VireSessionManager::outImgBytes)[0], 0xFF);
  EXPECT_EQ((*VireSessionManager::outImgBytes)[1], 0xD8) << "the request gets a JPEG";
  EXPECT_LE(VireSessionManager::outImgBytes->size(), static_cast<size_t>(kW) * kH);
  ASSERT_TRUE(VireSessionManager::outMaskBytes.has_value());
  EXPECT_EQ(VireSessionManager::outMaskBytes->size(), static_cast<size_t>(kW) * kH) << "and the mask";
  const auto* provider = LODVPSPredetecionProvider::Instance();
  EXPECT_EQ(provider->img_width, kW);
  EXPECT_TRUE(provider->judgeMeanDepthFromSlam);
  // With no tracked pose the inputs fall back to the identity rotation and a zero position, so the
  // check still runs on the picture and the depth points.
  EXPECT_EQ(provider->inputPara.arGlobalQw, 1) << "not Tracking: UTM rotation (0, 0, 0, 1)";
  EXPECT_EQ(provider->inputPara.arGlobalX, 0);
}

TEST_F(PredetectionProviderTest, NoSecondCheckUntilTheFirstIsDelivered) {
  InstallModel();
  UseFrame(crowd_);
  Answer first, second;
  auto* provider = LODVPSPredetecionProvider::Instance();
  provider->StartCheckLODVPSPredetection(0, Into(first));
  // RunUntilReported cannot be used here: it would also run the frame that delivers the result and
  // so close the gap this test is about.
  for (int i = 0; i < 20000 && !LODVPSPredetecionProvider::MyJobCompleted(); ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_TRUE(LODVPSPredetecionProvider::MyJobCompleted());
  // The job has ended but its result is not delivered yet: a new check must not start and take it.
  UseFrame(facade_);
  // The frame was switched to the facade, which passes with an empty tip. If this check had
  // wrongly started and replaced the pending result, the first handler would not see the crowd
  // tip.
  EXPECT_FALSE(provider->StartCheckLODVPSPredetection(0, Into(second)));
  EXPECT_TRUE(Logged("Vps Predetection is processing")) << "a check between job end and delivery is refused";
  engine_->RunFrame();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.tip, "启动VPS请远离人群。") << "the first check gets its own frame's answer";
  // One more frame gives a wrongly queued second check the chance to show itself.
  engine_->RunFrame();
  EXPECT_EQ(second.calls, 0) << "a refused check's handler is never called";
}

TEST_F(PredetectionProviderTest, FailedInitAnswersWithoutCallingTheLibraryAndIsRetried) {
  UseFrame(facade_);
  Answer a;
  auto* provider = LODVPSPredetecionProvider::Instance();
  provider->StartCheckLODVPSPredetection(0, Into(a));
  // Unlike a normal result, this answer comes from inside the start call, before any frame has
  // run. Callers must be ready for their handler to run before the call returns.
  ASSERT_EQ(a.calls, 1) << "a failed init is answered at once";
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.tip, "StartCheckLODVPSPredetection error!!!!!!! LODVPSPredetectionInit Failed");
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing()) << "no check is left running";
  EXPECT_TRUE(Logged("predetectionInit failed!"));
  // Adding the file is the only change, and the provider instance stays the same, so the pass
  // below shows that a failed initialisation is not remembered.
  InstallModel();
  Answer b;
  provider->StartCheckLODVPSPredetection(0, Into(b));
  RunUntilReported();
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(b.result, 1) << "the next check initialises the library again";
}

TEST_F(PredetectionProviderTest, NoHdFrameRunsNoCheckAndSaysSo) {
  InstallModel();
  Answer a;
  // Here the return value is the only signal, in contrast to a failed initialisation, which does
  // call the handler.
  EXPECT_FALSE(LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(0, Into(a)))
      << "the caller learns that no check runs, so that it can end its own work";
  engine_->RunFrame();
  EXPECT_EQ(a.calls, 0) << "without an HD frame the handler is not called";
  EXPECT_FALSE(VireSessionManager::IsVpsProdetectionProcessing());
  UseFrame(facade_);
  EXPECT_TRUE(LODVPSPredetecionProvider::Instance()->StartCheckLODVPSPredetection(0, Into(a)))
      << "a started check is reported as started";
  RunUntilReported();
  EXPECT_EQ(a.calls, 1);
}

TEST_F(PredetectionProviderTest, RepeatedChecksEachGetTheirOwnAnswer) {
  InstallModel();
  auto* provider = LODVPSPredetecionProvider::Instance();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Crowd and facade alternate, so the results must run 0, 1, 0, 1, 0, 1. An answer left over
    // from the previous check would be the opposite of the expected one.
    const bool crowd = i % 2 == 0;
    UseFrame(crowd ? crowd_ : facade_);
    Answer a;
    provider->StartCheckLODVPSPredetection(0, Into(a));
    // Frames run while the job works, as they do in the app.
    for (int f = 0; f < 3; ++f)
      engine_->RunFrame();
    // The result may already have arrived in one of the three frames above; the count of one then
    // also shows that a further frame does not deliver it again.
    RunUntilReported();
    ASSERT_EQ(a.calls, 1);
    EXPECT_EQ(a.result, crowd ? 0 : 1) << "each check answers for its own frame";
  }
}

}  // namespace
