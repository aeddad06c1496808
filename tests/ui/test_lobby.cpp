// The main screen: its template and buttons, the download-progress label, the ready flag and the scan gate
// with its refusals, the cool-down on the monotonic clock (also with the wall clock set back or forward),
// the tap ray cast from the virtual-world camera into the clickable-content layer, the one-shot tap action
// of the building panel, the object switch and the destination layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "LobbyFixture.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Input.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/engine/WallClock.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITestDriver.h"
#include "session/QuorApi.h"
#include "ui/UIBuildingInfo.h"
#include "ui/UIButtons.h"
#include "ui/UIDebug.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalPictureWindowControl.h"
#include "world/ResourceLoader.h"

namespace uitest {
namespace {

using platform::engine::ClockMode;
using platform::engine::FakeWallClock;
using platform::engine::Handle;
using platform::engine::ScreenOrientation;
using platform::engine::Vector2;
using platform::engine::Vector3;
using platform::engine::WallClock;
using platform::ui::UITestDriver;

// Base for the plain tests here and for the two parameterised suites below. A test usually calls
// Start to bring up the screen with a chosen session status, then drives it through taps, frames
// or the static scan command, and reads the result from statics, the log or clicks_.
class LobbyTest : public LobbyFixture {
 protected:
  void TearDown() override {
    // Puts the real wall clock back before the base fixture is torn down, so a fake never leaks
    // into the next test. oldWall_ is set only by UseFakeWallClock, so the other tests skip this
    // step.
    if (oldWall_) WallClock::SetCurrent(oldWall_);
    LobbyFixture::TearDown();
  }

  // A content object: a 2 m box collider at `position` (metres, scene), on `layer`, with a click component
  // when `clickable` (which itself moves the object to layer 12).
  SceneObject& Content(const std::string& name, Vector3 position, int layer, bool clickable) {
    // The object stays in the scene when the helper returns. A test that places several objects in
    // turn has to destroy each one itself, or an earlier one may catch the ray meant for a later
    // one.
    Handle<SceneObject> object = SceneObject::Create(name);
    object->SetLayer(layer);
    object->transform().SetPosition(position);
    // The box reaches 1 unit to each side of `position`, so an object placed at z 502 has its near
    // face at z 501.
    object->AddComponent<platform::physics::BoxCollider>().SetSize({2, 2, 2});
    if (clickable) {
      auto& info = object->AddComponent<DigitalOnClickInfo>();
      info.onClickMethod = "method-" + name;
      info.onClickArgs = "args-" + name;
      // Adding the click component has just moved the object to layer 12. Without this second call
      // the cases that want a clickable object on layer 10 or 0 would be tested on layer 12 and
      // would be clicked.
      object->SetLayer(layer);  // the test decides the layer in the end
    }
    return *object;
  }

  // A finger tap at the screen point, as the phone delivers it (touch begins, then ends a frame later).
  void Tap(Vector2 point) {
    engine_.input().QueueTap(0, point);
    // Queuing alone does nothing until frames run. Begin and end fall in different frames, so a
    // single frame would leave the tap unfinished.
    Frames(3);
  }
  Vector2 Centre() { return {engine_.screen().width() / 2.0f, engine_.screen().height() / 2.0f}; }

  // Records every click the relay receives.
  void RecordClicks() {
    // Stores the name instead of the object pointer, so a record stays readable after the test
    // destroys the object. A null object is recorded as an empty name.
    StaticEventCall::OnClickCall = [this](const std::string& method, const std::string& args,
                                          SceneObject* clicked) {
      clicks_.push_back({method, args, clicked ? clicked->name() : ""});
    };
  }

  // The engine's real-time clock read from a source the test moves (seconds, monotonic).
  void UseMonotonicSource() {
    engine_.clock().SetMode(ClockMode::Realtime);
    // The source reads monotonic_ at every call, so a test moves time just by adding to the
    // member; no frame has to run.
    engine_.clock().SetRealTimeSource([this] { return monotonic_; });
  }
  // The local wall clock, which the screen must not use for its cool-down.
  FakeWallClock& UseFakeWallClock() {
    auto wall = std::make_shared<FakeWallClock>();
    // SetCurrent hands back the clock it replaces, which TearDown needs. Call this once per test:
    // a second call would overwrite oldWall_ with the first fake, and the real clock would not
    // come back.
    oldWall_ = WallClock::SetCurrent(wall);
    wall_ = wall.get();
    return *wall_;
  }

  // One call of the click relay, kept as plain strings for comparison.
  struct Click {
    std::string method, args, object;
  };
  std::vector<Click> clicks_;
  // In seconds, while the scan gate reports milliseconds: adding 4.9 here shows up as 4900 in the
  // log.
  double monotonic_ = 1000.0;
  // Null as long as no fake is installed, which is how TearDown knows whether there is something
  // to restore.
  std::shared_ptr<WallClock> oldWall_;
  // Does not own the clock. It is valid only while the fake is the current wall clock, so it must
  // not be used after TearDown has swapped it out.
  FakeWallClock* wall_ = nullptr;
};

TEST_F(LobbyTest, TheScreenIsMadeFromItsTemplateWithEveryPartBound) {
  UILobby& lobby = Start(VireSessionStatus::None);
  EXPECT_EQ(UILobby::Instance(), &lobby) << "one main screen";
  EXPECT_EQ(lobby.gameObject().name(), "UILobby");
  EXPECT_FALSE(lobby.gameObject().keptAcrossScenes()) << "the main screen is not kept across scene changes";
  EXPECT_TRUE(lobby.gameObject().activeSelf()) << "Show switches it on";
  // An ASSERT, because the lines below dereference these members; a missing binding should end the
  // test with a message instead of a crash.
  ASSERT_TRUE(lobby.waitingEffect && lobby.m_MaskBtn && lobby.m_BuildingInfo && lobby.destination &&
              lobby.destination_common && lobby.m_PicWindowControl)
      << "every child the screen uses is bound";
  EXPECT_FALSE(lobby.waitingEffect->activeSelf()) << "the waiting image starts hidden";
  EXPECT_FALSE(lobby.m_BuildingInfo->gameObject().activeSelf()) << "the building panel starts hidden";
  EXPECT_FALSE(lobby.m_PicWindowControl->gameObject().activeSelf()) << "the picture window starts hidden";
  EXPECT_NE(UITestDriver::FindByPath("UILobby/Logo"), nullptr) << "the search panel finds the logo by path";
  EXPECT_NE(UITestDriver::FindByPath("UILobby/ScanBtn"), nullptr) << "and the scan button";
  EXPECT_TRUE(static_cast<bool>(ResourceLoader::m_FrameLoadProgressCallBack))
      << "the loader's progress reaches the screen";
  EXPECT_FALSE(UIButtons::Instance()->m_LoadingUI->activeSelf())
      << "no download: the loading label is hidden";
  EXPECT_EQ(lobby.debugBtn, UIButtons::Instance()->m_DebugBtn) << "the screen takes the bar's debug button";
  EXPECT_FALSE(lobby.debugBtn->gameObject().activeSelf()) << "the debug button is hidden in a default build";

  lobby.Hide();
  EXPECT_FALSE(lobby.gameObject().activeSelf());
}

TEST_F(LobbyTest, TheDebugButtonOpensTheDebugOverlayWhenTheBuildShowsIt) {
  // Set before Start, so that the screen finds the value when it comes up and decides whether to
  // show the button.
  VireSwitch::switchData().debugBtn = 1;
  UILobby& lobby = Start(VireSessionStatus::None);
  ASSERT_TRUE(lobby.debugBtn);
  EXPECT_TRUE(lobby.debugBtn->gameObject().activeInHierarchy()) << "debugBtn 1 shows the debug button";
  UIDebug* overlay = UIDebug::Instance();
  ASSERT_NE(overlay, nullptr);
  // Closes the overlay first, so that the active content root checked at the end can only be the
  // result of the click.
  overlay->Show(false);
  ASSERT_TRUE(UITestDriver::ClickButton("UIButtons/Grid/DebugBtn"));
  ASSERT_TRUE(overlay->m_ContentRoot);
  EXPECT_TRUE(overlay->m_ContentRoot->activeSelf()) << "a click on the debug button opens the debug overlay";
}

// Calls the loader's callback directly, so no real download is needed. All cases run on one
// screen, so the label also has to reappear: the last case shows 75% right after two cases that
// hid it.
TEST_F(LobbyTest, DownloadProgressShowsTheTruncatedPercentOrHidesTheLabel) {
  Start(VireSessionStatus::None);
  UIButtons& bar = *UIButtons::Instance();
  struct Case {
    float current, max;
    const char* shown;  // nullptr: the label is hidden
  };
  // 0.999 of 1 is 99.9 percent and must read 99%, not 100%, and 3 of 4 shows that the value is
  // divided by max. 0 of 0 has no percentage at all and must hide the label.
  const std::vector<Case> cases = {{0.5f, 1, "50%"}, {0.999f, 1, "99%"}, {0.37f, 1, "37%"},
                                   {1, 1, nullptr},  {0, 0, nullptr},    {3, 4, "75%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.max));
    ResourceLoader::m_FrameLoadProgressCallBack(c.current, c.max, "资源下载中...");
    // Checked for every case, so the tip has to be stored even when the label ends up hidden.
    EXPECT_EQ(UILobby::Instance()->m_DownProgressTip, "资源下载中...") << "the tip is kept";
    if (c.shown) {
      EXPECT_TRUE(bar.m_LoadingUI->activeSelf()) << "a download under way shows the label";
      EXPECT_EQ(bar.m_LoadingUIText->text(), c.shown) << "whole percent, truncated toward zero";
    } else {
      EXPECT_FALSE(bar.m_LoadingUI->activeSelf()) << "max 0 or current == max hides the label";
    }
  }
}

// --- The ready flag and the scan gate ---

struct ReadyCase {
  const char* scenario;  // nullptr: SLAM tracks
  VireSessionStatus status;
  bool ready;
  // Empty in the rows that expect an accepted scan, where it is not read.
  const char* refusal;  // the log line of a refused scan
};

// Runs the same scan command once for each row of the status table below.
class LobbyReadyTest : public LobbyTest, public ::testing::WithParamInterface<ReadyCase> {};

TEST_P(LobbyReadyTest, OnlyTrackingSlamWithStatusReadyOrTrackingLetsAScanThrough) {
  const ReadyCase& c = GetParam();
  Start(c.status, c.scenario);
  Frame();
  EXPECT_EQ(UILobby::m_ReadyToScan, c.ready) << "ready = SLAM Tracking and status Ready or Tracking";

  std::vector<std::string> boxes;
  // Installed after Start, so only messages caused by the scan itself are collected.
  StaticEventCall::UIMessageBoxCall = [&](const std::string& m) { boxes.push_back(m); };
  UILobby::DealOnScan();
  if (c.ready) {
    EXPECT_TRUE(UILobby::hasAcceptedScan) << "the first scan when ready is accepted at once";
    // The exact comparison relies on the clock standing still between the scan and this reading,
    // so no frame may be run in between.
    EXPECT_EQ(UILobby::lastScanTime, UILobby::MonotonicNowMs()) << "and its time is recorded";
    // The accepted scan is the session manager's from here on (its own checks may ask for notices).
    EXPECT_TRUE(LoggedStartingWith("MunualVpsRequest stop: ") || QuorApi::m_VpsRequestCount > 0)
        << "an accepted scan reaches the session manager's request";
  } else {
    EXPECT_EQ(Logged(c.refusal), 1) << "a scan while not ready is refused with the statuses in the log";
    EXPECT_FALSE(UILobby::hasAcceptedScan) << "a refused scan records no time";
    EXPECT_EQ(UILobby::lastScanTime, 0);
    // Complements the check on `boxes`: it looks in the scene for a box object, which would also
    // reveal one opened without going through the replaced callback.
    EXPECT_FALSE(SceneObject::Find("UIMessageBox")) << "a refused scan opens no notice or box";
  }
  EXPECT_TRUE(boxes.empty()) << "nothing is reported to the user in a message box for a scan command";
}

// Two accepted rows, three with tracking SLAM but an unsuitable session status, and two with a
// suitable session status but lost SLAM. Together the refused rows show that neither condition is
// enough alone. The expected log line names both statuses, so a swapped or stale value fails as
// well.
INSTANTIATE_TEST_SUITE_P(
    Statuses, LobbyReadyTest,
    ::testing::Values(ReadyCase{nullptr, VireSessionStatus::Ready, true, ""},
                      ReadyCase{nullptr, VireSessionStatus::Tracking, true, ""},
                      ReadyCase{nullptr, VireSessionStatus::None, false,
                                "UILobby DealOnScan false, session: None slamStatus: Tracking"},
                      ReadyCase{nullptr, VireSessionStatus::LostTracking, false,
                                "UILobby DealOnScan false, session: LostTracking slamStatus: Tracking"},
                      ReadyCase{nullptr, VireSessionStatus::NotTracking, false,
                                "UILobby DealOnScan false, session: NotTracking slamStatus: Tracking"},
                      ReadyCase{kSlamLostScenario, VireSessionStatus::Ready, false,
                                "UILobby DealOnScan false, session: Ready slamStatus: LostTracking"},
                      ReadyCase{kSlamLostScenario, VireSessionStatus::Tracking, false,
                                "UILobby DealOnScan false, session: Tracking slamStatus: LostTracking"}));

TEST_F(LobbyTest, AScanWhileAnUploadIsInFlightIsRefusedAndMovesNoCoolDown) {
  Start(VireSessionStatus::Tracking);
  ASSERT_TRUE(UILobby::m_ReadyToScan);
  QuorApi* quor = VireSessionManager::m_QuorApi;
  ASSERT_NE(quor, nullptr) << "the session manager holds the localisation client";
  // Sets the client's status by hand, which puts it in the uploading state without sending a
  // request.
  quor->mStatus = QuorApi::QuorStatus::STATUS_UPLOADING;
  UILobby::DealOnScan();
  EXPECT_EQ(Logged("UILobby DealOnScan quorStatus is in uploading!"), 1) << "one request at a time";
  EXPECT_FALSE(UILobby::hasAcceptedScan) << "a refused scan records no time";

  quor->mStatus = QuorApi::QuorStatus::STATUS_NORMAL_FINISH;
  // No time passes between the refused scan and this one. If the refusal had started a cool-down,
  // this scan would be turned down too.
  UILobby::DealOnScan();
  EXPECT_TRUE(UILobby::hasAcceptedScan) << "once the answer came the scan goes ahead at once";
}

// Start is deliberately not called, so there is no session manager to derive the flag from. Both
// values are tried, because with one alone a screen that forces the flag to that value would pass
// as well.
TEST_F(LobbyTest, WithoutASessionManagerTheReadyFlagKeepsItsValue) {
  UILobby* lobby = UILobby::Instance();
  ASSERT_NE(lobby, nullptr);
  lobby->Show();
  UILobby::m_ReadyToScan = true;
  Frames(2);
  EXPECT_TRUE(UILobby::m_ReadyToScan) << "no session manager: nobody can say otherwise";
  UILobby::m_ReadyToScan = false;
  Frames(2);
  EXPECT_FALSE(UILobby::m_ReadyToScan);
  // The flag is false at this point, so the command takes the refusal path and logs both statuses.
  UILobby::DealOnScan();
  EXPECT_EQ(Logged("UILobby DealOnScan false, session: None slamStatus: None"), 1)
      << "without manager and provider both statuses read None";
}

// The cool-down counts on the monotonic clock from the last accepted scan; the local wall clock moving
// back or forward between scans changes nothing.
struct CoolDownCase {
  // Becomes the suffix of the test name, so it must be unique and may hold only letters, digits
  // and underscores.
  const char* name;
  std::int64_t wallShiftMs;  // applied to the local wall clock right after the first scan
};

// Repeats one scan sequence for each wall clock shift; the expected results are the same for all
// of them.
class LobbyCoolDownTest : public LobbyTest, public ::testing::WithParamInterface<CoolDownCase> {};

// No frame runs between the scans, so the elapsed time comes from monotonic_ alone. The scans fall
// at 0, 4.9, 4.95, 5.0 and 8.0 s, and those at 0 and 5.0 s are accepted.
TEST_P(LobbyCoolDownTest, ASecondScanNeedsFiveSecondsOfMonotonicTime) {
  Start(VireSessionStatus::Ready);
  ASSERT_TRUE(UILobby::m_ReadyToScan);
  UseMonotonicSource();
  FakeWallClock& wall = UseFakeWallClock();
  wall.SetLocal(2026, 12, 18, 15, 0, 0);

  UILobby::DealOnScan();
  ASSERT_TRUE(UILobby::hasAcceptedScan);
  const double first = UILobby::lastScanTime;
  // The shift comes right after the accepted scan. A cool-down measured on local time would then
  // see an hour or a day too little or too much, and the 4900 expected below would not match.
  wall.AdvanceMilliseconds(GetParam().wallShiftMs);

  monotonic_ += 4.9;
  UILobby::DealOnScan();
  EXPECT_EQ(Logged("UILobby DealOnScan too faset: 4900"), 1)
      << "a scan 4.9 s after the accepted one is refused with the elapsed milliseconds";
  EXPECT_EQ(UILobby::lastScanTime, first) << "a refused scan does not move the cool-down";

  // Only 50 ms after the refused scan, yet the log must say 4950. If refusals restarted the
  // cool-down it would say 50.
  monotonic_ += 0.05;
  UILobby::DealOnScan();
  EXPECT_EQ(Logged("UILobby DealOnScan too faset: 4950"), 1)
      << "the cool-down counts from the last accepted scan, not from the refused one";

  // Brings the total to 4.9 + 0.05 + 0.05 = 5 s. The limit is inclusive: exactly 5000 ms is
  // enough.
  monotonic_ += 0.05;
  UILobby::DealOnScan();
  EXPECT_EQ(UILobby::lastScanTime, first + 5000) << "a scan 5 s after the accepted one is accepted";

  // Counted from the scan accepted at 5 s, so 3000 is logged and not 8000.
  monotonic_ += 3.0;
  UILobby::DealOnScan();
  EXPECT_EQ(Logged("UILobby DealOnScan too faset: 3000"), 1) << "and starts a new cool-down";
}

// The shifts are multiplied as int before they are widened to 64 bits. One day is 86,400,000 ms
// and fits, but a shift of 25 days or more would overflow unless a factor is made 64-bit.
INSTANTIATE_TEST_SUITE_P(WallClock, LobbyCoolDownTest,
                         ::testing::Values(CoolDownCase{"Steady", 0},
                                           CoolDownCase{"SetBackOneHour", -3600 * 1000},
                                           CoolDownCase{"SetBackOneDay", -24 * 3600 * 1000},
                                           CoolDownCase{"SetForwardOneHour", 3600 * 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LobbyTest, TheCoolDownFollowsTheBuildSwitchAndTheEngineClockOfARun) {
  // In seconds, and set before Start like the other build switches in these tests.
  VireSwitch::switchData().munualVpsRequestCoolingTime = 2.0f;
  Start(VireSessionStatus::Tracking);
  // Each frame now advances the engine clock by 0.1 s, so 19 frames make 1900 ms and the 20th
  // reaches the 2000 ms limit. Here time moves with the frames, unlike in the test above.
  engine_.clock().SetSimulatedFrameTime(0.1);
  UILobby::DealOnScan();
  ASSERT_TRUE(UILobby::hasAcceptedScan);
  const double first = UILobby::lastScanTime;
  Frames(19);
  UILobby::DealOnScan();
  EXPECT_EQ(UILobby::lastScanTime, first) << "1.9 s of frames is inside a 2 s cool-down";
  EXPECT_EQ(Logged("UILobby DealOnScan too faset: 1900"), 1);
  Frame();
  UILobby::DealOnScan();
  EXPECT_EQ(UILobby::lastScanTime, first + 2000) << "2 s of frames later the scan goes ahead";
}

// --- The tap on the AR view ---

TEST_F(LobbyTest, ATapClicksTheClickableContentUnderTheFinger) {
  Start(VireSessionStatus::Tracking);
  RecordClicks();
  // Straight ahead of the camera, so a tap at the centre of the screen meets it.
  Content("Sign", {0, 0, 20}, DigitalOnClickInfo::kClickableLayer, true);
  Tap(Centre());
  // This line shows that no one-shot action was pending, which is what lets the tap go on to the
  // ray cast. The next two log lines follow its stages: a collider was hit, then its click
  // component was found.
  EXPECT_EQ(Logged("m_MaskOnClickCallBack == null"), 1);
  EXPECT_EQ(Logged("check hit"), 1);
  EXPECT_EQ(Logged("onclickinfo != null"), 1);
  ASSERT_EQ(clicks_.size(), 1u) << "a tap on clickable content reaches the click relay once";
  EXPECT_EQ(clicks_[0].method, "method-Sign");
  EXPECT_EQ(clicks_[0].args, "args-Sign");
  EXPECT_EQ(clicks_[0].object, "Sign") << "with the clicked object";

  // Near a corner of the screen, far from the small box in the middle. The count must stay at 1,
  // the click from before.
  Tap({50, 50});
  EXPECT_EQ(clicks_.size(), 1u) << "a tap beside the content clicks nothing";
}

// Separates two outcomes: `hit` means that the ray met a collider, `clicked` that the collider's
// object also had a click component. Only the NoClickComponent case has the first without the
// second.
TEST_F(LobbyTest, OnlyContentOnLayer12WithinFiveHundredUnitsCanBeClicked) {
  Start(VireSessionStatus::Tracking);
  RecordClicks();
  struct Case {
    const char* name;
    Vector3 position;
    int layer;
    bool clickable;
    bool clicked;
    bool hit;
  };
  // The two far cases bracket the 500 unit limit. The box at 498.5 starts at 497.5 and is reached,
  // while the one at 502 starts at 501 and is not. The two layer cases stand as near as the
  // clickable one, so only their layer can keep them from being hit.
  const std::vector<Case> cases = {
      {"Near", {0, 0, 30}, 12, true, true, true},
      {"JustInside", {0, 0, 498.5f}, 12, true, true, true},
      {"TooFar", {0, 0, 502}, 12, true, false, false},
      {"RealWorldLayer", {0, 0, 30}, 10, true, false, false},
      {"DefaultLayer", {0, 0, 30}, 0, true, false, false},
      {"NoClickComponent", {0, 0, 30}, 12, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks_.clear();
    // Logged counts matching lines since the last clear, so the exact counts below need an empty
    // log for each case.
    ClearLog();
    SceneObject& object = Content(c.name, c.position, c.layer, c.clickable);
    Tap(Centre());
    EXPECT_EQ(clicks_.size(), c.clicked ? 1u : 0u) << "layer 12, at most 500 units, with a click component";
    EXPECT_EQ(Logged("check hit"), c.hit ? 1 : 0);
    if (c.hit && !c.clickable) {
      EXPECT_EQ(Logged("onclickinfo == null"), 1) << "a plain collider is ignored";
    }
    // Removes the object before the next case, with a frame for the removal to take effect. A
    // "Near" box left at z 30 would stand in front of "JustInside" and take its tap.
    platform::engine::EngineObject::Destroy(&object);
    Frame();
  }
}

TEST_F(LobbyTest, TapsOnTheScreensOwnControlsDoNotPassThroughToContent) {
  UILobby& lobby = Start(VireSessionStatus::Tracking);
  RecordClicks();
  Content("Sign", {0, 0, 20}, DigitalOnClickInfo::kClickableLayer, true);
  // The picture window covers the screen with its close button at the top right.
  lobby.m_PicWindowControl->Show(nullptr, 1);
  Frame();
  Tap(Centre());
  EXPECT_TRUE(clicks_.empty()) << "a tap on the open picture window does not click the content behind it";
  // Tells a tap that was blocked before the tap layer from one that arrived there and found
  // nothing to click.
  EXPECT_EQ(Logged("m_MaskOnClickCallBack == null"), 0) << "the tap layer never saw the tap";

  lobby.m_PicWindowControl->gameObject().SetActive(false);
  Frame();
  // The content has not moved, so this click proves that the window alone was stopping the earlier
  // tap.
  Tap(Centre());
  EXPECT_EQ(clicks_.size(), 1u) << "with the window closed the same tap clicks the content";
}

TEST_F(LobbyTest, AfterTheNoNavigationPageTheFirstTapOnlyClosesThePanel) {
  UILobby& lobby = Start(VireSessionStatus::Tracking);
  RecordClicks();
  Content("Sign", {0, 0, 20}, DigitalOnClickInfo::kClickableLayer, true);
  UIBuildingInfo& info = *lobby.m_BuildingInfo;
  // The common page under "Destination", where every one of these requests opens.
  SceneObject& page = lobby.destination->transform().GetChild(UIBuildingInfo::kCommonPage)->gameObject();

  struct Case {
    const char* name;
    std::function<void()> open;
  };
  // Both requests leave a one-shot action behind for the next tap. They share the page and the
  // screen, so the second case also shows that the first left nothing that disturbs it.
  const std::vector<Case> cases = {
      {"ShowNoNavInfo", [&] { lobby.ShowNoNavInfo("longzongmen", true); }},
      {"ShowPanoramaInfo", [&] { lobby.ShowPanoramaInfo("cishita", "pano-1", false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks_.clear();
    ClearLog();
    c.open();
    EXPECT_TRUE(page.activeSelf()) << "the page opens";
    EXPECT_EQ(info.shownPage, UIBuildingInfo::kCommonPage);
    EXPECT_FALSE(info.gameObject().activeSelf()) << "the panel's holder stays hidden";
    Frame();
    Tap({40, 40});  // on the AR view beside the panel

    // The counterpart of the "== null" line of a plain tap: an action was pending, so it runs in
    // place of the ray cast.
    EXPECT_EQ(Logged("m_MaskOnClickCallBack != null"), 1);
    EXPECT_FALSE(page.activeSelf()) << "the first tap closes the panel";
    EXPECT_TRUE(clicks_.empty()) << "and does not click the content behind it";
    EXPECT_FALSE(lobby.m_MaskOnClickCallBack) << "the one-shot action is used up";
    // Aimed at the content this time. The click shows that the action really is gone and that taps
    // reach the scene again.
    Tap(Centre());
    EXPECT_EQ(clicks_.size(), 1u) << "the second tap ray-casts again";
  }

  // Opens the same page as the two requests above but must leave no action behind. The earlier
  // actions have been used up, so one found here could only come from this call.
  lobby.ShowDestinationInfo("shibahuai", true);
  EXPECT_TRUE(page.activeSelf());
  EXPECT_FALSE(lobby.m_MaskOnClickCallBack) << "the destination page closes through its own buttons only";
}

TEST_F(LobbyTest, AFailingTapIsLoggedAndTheNextTapWorks) {
  Start(VireSessionStatus::Tracking);
  RecordClicks();
  Content("Sign", {0, 0, 20}, DigitalOnClickInfo::kClickableLayer, true);
  // Kept so that the camera can be put back; the member is static and shared by everything that
  // uses it.
  const Handle<SceneObject> camera = ResourceManager::m_VireCamera;
  // An empty camera handle makes the tap handler fail, since the ray cannot be cast without a
  // camera. The failure must stay inside the handler and end up in the error log.
  ResourceManager::m_VireCamera = Handle<SceneObject>();
  Tap(Centre());
  EXPECT_TRUE(ErrorLogged("UILobby m_MaskBtn OnClick error: ")) << "a failure inside the tap is logged";
  EXPECT_TRUE(clicks_.empty());
  ResourceManager::m_VireCamera = camera;
  Tap(Centre());
  EXPECT_EQ(clicks_.size(), 1u) << "the next tap works as before";
}

// --- Click handlers and layout ---

TEST_F(LobbyTest, ThePictureWindowShowsTheClickedSignsSpriteAtItsSize) {
  UILobby& lobby = Start(VireSessionStatus::None);
  auto texture = std::make_shared<platform::render::Texture2D>(4, 4);
  auto sprite = platform::render::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f});
  Handle<SceneObject> sign = SceneObject::Create("SignChild");
  sign->AddComponent<platform::render::SpriteRenderer>().sprite = sprite;
  // The window takes the sprite from the renderer of the object passed in. The 3 is a scale
  // factor, expected below as (3, 3, 3) on the window's image.
  lobby.ShowPictureWindow(sign.get(), 3);
  DigitalPictureWindowControl& window = *lobby.m_PicWindowControl;
  EXPECT_TRUE(window.gameObject().activeSelf()) << "the picture window opens";
  platform::engine::Transform* image = window.transform().Find("Image");
  ASSERT_NE(image, nullptr);
  // Compares the sprite pointers, so the window must show the very same sprite and not merely an
  // equal one.
  EXPECT_EQ(image->gameObject().GetComponent<platform::ui::Image>()->sprite(), sprite);
  EXPECT_EQ(image->localScale(), Vector3(3, 3, 3)) << "at the whole-number scale asked for";
}

// Switches two different objects once each. With a flag per object both would end up showing child
// 1; with one flag for the screen the second call gives the opposite result, so B shows child 0.
TEST_F(LobbyTest, ObjectSwitchTogglesOneFlagForTheWholeScreen) {
  UILobby& lobby = Start(VireSessionStatus::None);
  auto withTwoChildren = [](const std::string& name) {
    Handle<SceneObject> parent = SceneObject::Create(name);
    // The order of parenting fixes the indices used below: c0 is child 0 and c1 is child 1.
    for (const char* child : {"c0", "c1"})
      SceneObject::Create(child)->transform().SetParent(&parent->transform());
    return parent;
  };
  Handle<SceneObject> a = withTwoChildren("A");
  Handle<SceneObject> b = withTwoChildren("B");
  auto shown = [](const Handle<SceneObject>& o, int i) {
    return o->transform().GetChild(i)->gameObject().activeSelf();
  };
  lobby.ObjectSwitch(a.get());
  EXPECT_FALSE(shown(a, 0));
  EXPECT_TRUE(shown(a, 1)) << "the first switch shows child 1";
  lobby.ObjectSwitch(b.get());
  EXPECT_TRUE(shown(b, 0)) << "the flag belongs to the screen: B, switched second, shows child 0";
  EXPECT_FALSE(shown(b, 1));
}

TEST_F(LobbyTest, TheDestinationLayoutFollowsTheScreenOrientation) {
  UILobby& lobby = Start(VireSessionStatus::None);
  // Landscape and portrait alternate, so from the second row on every case expects a scale
  // different from the one before it, and a layout that failed to update would be noticed.
  const std::vector<std::tuple<ScreenOrientation, float>> cases = {
      {ScreenOrientation::LandscapeLeft, 1.0f},
      {ScreenOrientation::Portrait, 0.4f},
      {ScreenOrientation::LandscapeRight, 1.0f},
      {ScreenOrientation::PortraitUpsideDown, 0.4f},
  };
  for (const auto& [orientation, scale] : cases) {
    SCOPED_TRACE(platform::engine::ToString(orientation));
    engine_.screen().SetOrientation(orientation);
    // The screen picks up the new orientation while a frame runs, so the scale may be read only
    // after this.
    Frame();
    EXPECT_EQ(lobby.destination_common->localScale(), Vector3(scale, scale, scale))
        << "landscape scales \"Common\" to 1, portrait to 0.4";
  }
}

}  // namespace
}  // namespace uitest
