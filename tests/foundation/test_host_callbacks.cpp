// Host-to-system callbacks: the proxy's declared methods, what runs at once on the host thread and what is
// queued for the main thread, against the host stand-in's command driver.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Screen.h"
#include "platform/host/HostError.h"
#include "session/VireSessionManager.h"
#include "tests/foundation/HostLinkFixture.h"
#include "ui/UIDebug.h"
#include "world/ResourceLoader.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace hostlink {
namespace {

using platform::engine::ScreenOrientation;
using platform::host::HostNoSuchMethodError;

// The tests send commands with Command, which the host driver delivers on its own thread. SyncHost
// waits for that delivery alone, so work queued for the main thread is still pending afterwards.
// Frame also lets a frame run, so one queued command takes effect. A test picks between them to
// show on which side of the queue a step happens.
class HostCallbacksTest : public HostLinkTest {
 protected:
  // The link open and a session manager in the scene with the given status.
  void Open(VireSessionStatus status = VireSessionStatus::Ready) {
    StartHost();
    OpenLink();
    // The manager sets the log facade from the logging switch when it is made; these tests read log lines.
    VireSwitch::switchData().vireLog = 1;
    auto& manager = SceneObject::Create("VireSessionManager")->AddComponent<VireSessionManager>();
    manager.setSessionStatus(status);
    // Opening the link sends messages of its own. Dropping them here lets the tests count messages
    // from zero.
    host_->hub().clear();
  }
  std::string LastDeliveryError() const {
    const auto delivered = host_->DeliveredCommands();
    return delivered.empty() ? std::string("<none>") : delivered.back().error;
  }
};

// This test needs no fixture, because the proxy is created and invoked directly, with no host
// running and no link open.
TEST(HostCallbackDeclarations, EveryMethodIsDeclaredWithItsHostTypes) {
  // The callback interface as the host calls it; a call with other argument types fails (as on the phone),
  // and the failure names the declared signature.
  struct Case {
    const char* method;
    const char* declared;
  };
  const Case cases[] = {
      {"startNavigation", "void startNavigation(double, double, double, String)"},
      {"endNavigation", "void endNavigation()"},
      {"shootPhoto", "void shootPhoto(int, int)"},
      {"onPhotoCompleted", "void onPhotoCompleted(String)"},
      {"onRecordCompleted", "void onRecordCompleted(String)"},
      {"startRecord", "void startRecord(int, int)"},
      {"endRecord", "void endRecord()"},
      {"cancelRecord", "void cancelRecord()"},
      {"startScan", "void startScan()"},
      {"closeNet", "void closeNet(boolean)"},
      {"switchScreenRotation", "void switchScreenRotation(int)"},
      {"downloadPanoramic", "void downloadPanoramic(String)"},
      {"panoramicExperience", "void panoramicExperience(boolean, String, String)"},
      {"closePanoramicVessa", "void closePanoramicVessa(boolean)"},
      {"releasePanoramicResource", "void releasePanoramicResource()"},
      {"showVessaUI", "void showVessaUI()"},
      {"hideVessaUI", "void hideVessaUI()"},
      {"isResourceAvailable", "void isResourceAvailable(boolean)"},
  };
  auto proxy = AndroidCallbacks::Create();
  EXPECT_EQ(proxy->interfaceName(), "com.orvane.ostaro.ui.main.vessa.AndroidVessaBridge$AndroidCallback");
  // Four longs fit none of the declarations. The methods with fewer parameters already differ in
  // count, and startNavigation, which does take four, differs in type (three doubles and a
  // String). Every row must therefore end in the refusal that carries the signature.
  for (const auto& c : cases) {
    try {
      proxy->invoke(c.method,
                    {HostValue::Long(1), HostValue::Long(2), HostValue::Long(3), HostValue::Long(4)});
      // A method that accepts the call is recorded as a failure without ending the loop, so the
      // remaining rows are still checked.
      ADD_FAILURE() << c.method << " must refuse four longs";
    } catch (const HostNoSuchMethodError& e) {
      // The extra ")" closes the parenthesis that the message puts around the signature, as in
      // "declared: void endNavigation())". Matching it makes sure that nothing follows the
      // declared signature.
      EXPECT_NE(std::string(e.what()).find(std::string("declared: ") + c.declared + ")"), std::string::npos)
          << c.method << " is declared as " << c.declared << "; the proxy says: " << e.what();
    }
  }
}

// A start is tested twice: the navigating flag on the host thread, before anything is queued, and
// the rest when the queued command runs. This test covers the first stage, so the session is
// already Tracking and cannot be the cause of the refusal.
TEST_F(HostCallbacksTest, StartNavigationWhileNavigatingIsRefusedAtOnceOnTheHostThread) {
  Open(VireSessionStatus::Tracking);
  // The flag is static and can be set without a navigation manager or a route.
  NavigationManager::m_IsNavigating = true;
  Command("startNavigation", {351234.5, 3456789.0, 4.0, "Main gate"});
  // No frame is run, so whatever is found below was done on the thread that delivered the command.
  SyncHost();
  const auto errors = Messages("fireNavigationError");
  ASSERT_EQ(errors.size(), 1u) << "error 18 reaches the host before the call returns, without a frame";
  EXPECT_EQ(errors[0].args, (HostArgs{HostValue::Int(18)}));
  EXPECT_EQ(errors[0].threadName, "driver") << "sent on the host thread that called the proxy";
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u) << "nothing is queued";
  EXPECT_TRUE(Logged("startNavigation: True"));
}

// No route is active, so the host-thread test lets the command through to the queue. The session
// status then refuses it on the main thread, with error 12 in place of the 18 used for a running
// route.
TEST_F(HostCallbacksTest, StartNavigationOutsideTrackingAsksForAScanFirst) {
  Open(VireSessionStatus::Ready);
  Command("startNavigation", {351234.5, 3456789.0, 4.0, "Main gate"});
  SyncHost();
  EXPECT_TRUE(Messages("fireNavigationError").empty()) << "the status is tested on the main thread";
  engine_.RunFrame();
  const auto errors = Messages("fireNavigationError");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].args, (HostArgs{HostValue::Int(12)}));
  // An empty thread name stands for the main thread; calls made by the host driver carry the name
  // "driver".
  EXPECT_EQ(errors[0].threadName, "");
  const auto& shown = UIDebug::Instance()->m_LogResults();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "请先进行quor扫描定位后再发起导航") << "the debug overlay shows the notice";
  // The refusal must leave the flag cleared, or every later start would be turned away with error
  // 18.
  EXPECT_FALSE(NavigationManager::m_IsNavigating);
}

TEST_F(HostCallbacksTest, StartNavigationWhileTrackingStartsTheRouteAndARaceIsRefusedByTheManager) {
  Open(VireSessionStatus::Tracking);
  // A current site with its zone, so the route request can be built and the first navigation stays active.
  auto world = std::make_shared<WorldControl::WorldInfo>();
  world->realworld_info = std::make_shared<WorldControl::RealworldInfo>();
  world->realworld_info->utm = "51R";
  WorldControl::CurWorldInfoList() = {world};
  // Two starts that both pass the host-thread test: the second is refused when it runs.
  Command("startNavigation", {351234.5, 3456789.0, 4.0, "Main gate"});
  Command("startNavigation", {351300.0, 3456700.0, 4.0, "Tower"});
  SyncHost();
  // The flag is still false while both commands are delivered, because no frame has run. The
  // host-thread test therefore cannot stop the second one.
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 2u);
  // One command runs per frame, so this frame starts the first route and leaves the second command
  // waiting.
  engine_.RunFrame();
  EXPECT_TRUE(NavigationManager::m_IsNavigating);
  NavigationManager* manager = NavigationManager::Instance();
  EXPECT_TRUE(manager->m_IsGettingNavigationInfo) << "the first start asks for its route";
  EXPECT_TRUE(Logged("Now DoNavigation..."));
  EXPECT_TRUE(Messages("fireNavigationError").empty());
  engine_.RunFrame();
  // Only errors with code 18 are counted, so an error of another kind sent in the same frame does
  // not disturb the result.
  int refusals = 0;
  for (const auto& error : Messages("fireNavigationError"))
    refusals += error.args == HostArgs{HostValue::Int(18)};
  EXPECT_EQ(refusals, 1) << "a route that started between the two tests refuses the second";
  // The refused start must not end or replace the route that is already active.
  EXPECT_TRUE(NavigationManager::m_IsNavigating);

  Command("endNavigation");
  Frame();
  EXPECT_FALSE(NavigationManager::m_IsNavigating) << "endNavigation ends the route on the main thread";
  EXPECT_TRUE(Logged("NavigationManager CancleNavigation!!!"));
}

TEST_F(HostCallbacksTest, ShootPhotoHandsTheCompletionToThePhotoTool) {
  Open();
  // With no photo tool in the scene the command is still taken from the queue, and the screenshot
  // flag stays false. That also proves the flag was clear before the second attempt.
  Command("shootPhoto", {HostValue::Int(720), HostValue::Int(1280)});
  Frame();
  EXPECT_FALSE(TakePhoto::DoScreenShot()) << "without a photo tool in the scene nothing happens";

  auto& photo = SceneObject::Create("TakePhoto")->AddComponent<TakePhoto>();
  // The screen size differs from the requested 720 by 1280, so the width check below can tell
  // which of the two was used.
  engine_.screen().SetResolution(1080, 2340);
  Command("shootPhoto", {HostValue::Int(720), HostValue::Int(1280)});
  Frame();
  ASSERT_TRUE(TakePhoto::DoScreenShot());
  EXPECT_EQ(photo.picWidth, 1080) << "the photo is taken at screen size";
  // The log line carries the size the host asked for, although the picture itself takes the
  // screen's width of 1080.
  EXPECT_TRUE(Logged("CaptureCameraTexture width 720height 1280"));
  ASSERT_TRUE(photo.screenShotCompleteCallBack);
  // The test calls the stored callback itself, in place of a finished capture, to follow the path
  // from the tool back to the host.
  photo.screenShotCompleteCallBack("/storage/emulated/0/OrvanePalvero/img_1.jpg");
  const auto done = Messages("taskComplete");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].args,
            (HostArgs{HostValue::Int(0), HostValue::Text("/storage/emulated/0/OrvanePalvero/img_1.jpg")}));
  EXPECT_EQ(done[0].threadName, "") << "the photo tool completes on the main thread";
}

// These two commands bypass the queue: the proxy answers from the thread that called it. A photo
// finished by the photo tool sends the same message from the main thread.
TEST_F(HostCallbacksTest, CompletionsSendTaskCompleteAtOnceOnTheCallingThread) {
  Open();
  Command("onPhotoCompleted", {"/p.jpg"});
  Command("onRecordCompleted", {"/r.mp4"});
  SyncHost();
  const auto done = Messages("taskComplete");
  ASSERT_EQ(done.size(), 2u) << "no frame is needed";
  // The first argument tells the two kinds of result apart, 0 for a photo and 1 for a recording.
  // The messages keep the order of the commands.
  EXPECT_EQ(done[0].args, (HostArgs{HostValue::Int(0), HostValue::Text("/p.jpg")}));
  EXPECT_EQ(done[1].args, (HostArgs{HostValue::Int(1), HostValue::Text("/r.mp4")}));
  EXPECT_EQ(done[0].threadName, "driver");
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u);
}

TEST_F(HostCallbacksTest, StartRecordTellsTheHostTheScreenSize) {
  Open();
  // As in the photo test, a size unlike the requested one shows that the host's values are not
  // used.
  engine_.screen().SetResolution(1080, 2340);
  Command("startRecord", {HostValue::Int(720), HostValue::Int(1280)});
  Frame();
  EXPECT_TRUE(TestRecord::DoRecord());
  EXPECT_EQ(TestRecord::GetTextureWidth(), 1080);
  EXPECT_EQ(TestRecord::GetTextureHeight(), 2340);
  EXPECT_FALSE(engine_.screen().autorotateToPortrait()) << "auto-rotation is off while recording";
  const auto started = Messages("startRecord");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].args, (HostArgs{HostValue::Int(1080), HostValue::Int(2340)}))
      << "the screen's size as ints, not the host's values";
  EXPECT_TRUE(Logged("startRecord!!!!!!!!!!!!!!!!!!"));
}

TEST_F(HostCallbacksTest, EndRecordTellsTheHostBeforeTheRecordingStops) {
  Open();
  Command("startRecord", {HostValue::Int(720), HostValue::Int(1280)});
  Frame();
  // It starts as false, so the test also fails if "stopRecord" is never sent.
  bool recordingWhenTold = false;
  // The listener reads the recording flag while the message is being sent. Reading it after the
  // frame would show it already cleared and say nothing about the order of the two steps.
  host_->AddMessageListener([&](const HostMessage& m) {
    if (m.method == "stopRecord") recordingWhenTold = TestRecord::DoRecord();
  });
  Command("endRecord");
  Frame();
  ASSERT_EQ(Messages("stopRecord").size(), 1u);
  EXPECT_TRUE(Messages("stopRecord")[0].args.empty());
  EXPECT_TRUE(recordingWhenTold) << "\"stopRecord\" reaches the host before the recording flag is cleared";
  EXPECT_FALSE(TestRecord::DoRecord()) << "and the flag is cleared in the same frame";
  EXPECT_TRUE(Logged("endRecord!!!!!!!!!!!!!!!"));
}

TEST_F(HostCallbacksTest, ScreenRotationCommands) {
  Open();
  auto& screen = engine_.screen();
  struct Case {
    int orientation;
    ScreenOrientation expected;
    bool autoRotation;
  };
  // The order of the rows matters, because each starts from the state the previous one left.
  // Landscape (2) comes first so that auto-rotation (0) has something to change. Value 3 follows
  // value 1, so its expected Portrait is the orientation left in place, not one it sets.
  const Case cases[] = {
      {2, ScreenOrientation::LandscapeLeft, false},
      {0, ScreenOrientation::AutoRotation, true},
      {1, ScreenOrientation::Portrait, false},
      {3, ScreenOrientation::Portrait, false},  // any other value changes nothing
  };
  for (const auto& c : cases) {
    Command("switchScreenRotation", {HostValue::Int(c.orientation)});
    Frame();
    EXPECT_EQ(screen.orientation(), c.expected) << "switchScreenRotation(" << c.orientation << ")";
    EXPECT_EQ(screen.autorotateToLandscapeLeft(), c.autoRotation)
        << "switchScreenRotation(" << c.orientation << ")";
    EXPECT_EQ(screen.autorotateToPortrait(), c.autoRotation);
    // Upside-down portrait stays off in every row, even when auto-rotation turns the other
    // directions on.
    EXPECT_FALSE(screen.autorotateToPortraitUpsideDown());
  }
}

// closeNet and rotation 3 change nothing on the screen, yet both are queued and each takes its
// turn. With three commands, the visible one (rotation 2) is due in the third frame.
TEST_F(HostCallbacksTest, ANoOpCommandStillUsesUpItsFrame) {
  Open();
  auto& screen = engine_.screen();
  // A known starting orientation makes the change to landscape visible, and its absence during the
  // first two frames too.
  screen.SetOrientation(ScreenOrientation::Portrait);
  Command("closeNet", {true});
  Command("switchScreenRotation", {HostValue::Int(3)});
  Command("switchScreenRotation", {HostValue::Int(2)});
  Frame();
  Frame();
  EXPECT_EQ(screen.orientation(), ScreenOrientation::Portrait) << "closeNet and rotation 3 take a frame each";
  Frame();
  EXPECT_EQ(screen.orientation(), ScreenOrientation::LandscapeLeft);
}

// Unlike closeNet, these commands are dropped on the host thread and never delay a later one by a
// frame. They must still be declared on the proxy, since an undeclared method would be refused
// with an error.
TEST_F(HostCallbacksTest, CommandsThatDoNothingQueueNothing) {
  Open();
  Command("cancelRecord");
  Command("showVessaUI");
  Command("hideVessaUI");
  Command("isResourceAvailable", {true});
  SyncHost();
  const auto delivered = host_->DeliveredCommands();
  // The count is checked before the loop, because the loop would pass without testing anything on
  // an empty list.
  ASSERT_EQ(delivered.size(), 4u);
  for (const auto& d : delivered)
    EXPECT_EQ(d.error, "") << d.method << " is accepted";
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u) << "and queues nothing";
  EXPECT_TRUE(Messages("startRecord").empty());
}

TEST_F(HostCallbacksTest, StartScanReachesTheMainScreen) {
  Open();
  Command("startScan");
  SyncHost();
  EXPECT_FALSE(Logged("AndroidVessaBridge startScan start.")) << "queued, not run on the host thread";
  engine_.RunFrame();
  EXPECT_TRUE(Logged("AndroidVessaBridge startScan start."));
  // The logged status is the one given to Open, so the command went through the lobby and was
  // judged against the current session.
  EXPECT_TRUE(Logged("UILobby DealOnScan false, session: Ready slamStatus: None"))
      << "the main screen decides, here: not ready";
}

TEST_F(HostCallbacksTest, PanoramaCommandsReachTheViewerWithTheirValues) {
  Open();
  Command("downloadPanoramic", {"http://127.0.0.1/p.jpg"});
  Frame();
  ResourceLoader* loader = ResourceManager::Instance()->m_ResourceLoader;
  // The loader may hold the request in either of two containers, and finding the address in one of
  // them is enough.
  EXPECT_TRUE(loader->uwr_list.count("http://127.0.0.1/p.jpg") == 1 ||
              loader->wfl_dic.Find("http://127.0.0.1/p.jpg"))
      << "the pre-download asks the loader for the picture";

  Command("panoramicExperience", {true, "pano-1", "http://127.0.0.1/p.jpg"});
  Frame();
  EXPECT_TRUE(PanoramaControl::isShow) << "status true (1) opens the panorama";
  EXPECT_EQ(PanoramaControl::Instance()->pic_url, "http://127.0.0.1/p.jpg");
  EXPECT_EQ(Messages("startPanorama").size(), 1u);
  EXPECT_TRUE(Logged("PanoramaControl::showPanoramaNew : pano-1"));

  Command("panoramicExperience", {false, "pano-1", "http://127.0.0.1/p.jpg"});
  Frame();
  EXPECT_FALSE(PanoramaControl::isShow) << "status false (0) hides it";
  // The count stays at 1: hiding the panorama does not tell the host again that one started.
  EXPECT_EQ(Messages("startPanorama").size(), 1u);

  // The previous step left isShow false, so the true found below can only come from this command's
  // status.
  Command("closePanoramicVessa", {true});
  Frame();
  EXPECT_TRUE(PanoramaControl::isShow) << "closing takes the status as the shown flag";
  EXPECT_FALSE(PanoramaControl::isActive);

  Command("releasePanoramicResource");
  Frame();
  EXPECT_TRUE(Logged("releasePanoramaTexture."));
}

TEST_F(HostCallbacksTest, ThePanoramaStatusCrossesTheHostLinkAsOneOrZero) {
  // The conversion is static and is checked before the link is opened; the rest of the test
  // follows the same values through the queue.
  EXPECT_EQ(AndroidCallbacks::PanoramaStatus(true), 1) << "the host's true is the viewer's 1";
  EXPECT_EQ(AndroidCallbacks::PanoramaStatus(false), 0) << "the host's false is the viewer's 0";
  Open();
  Command("closePanoramicVessa", {false});
  Frame();
  EXPECT_FALSE(PanoramaControl::isShow) << "status 0 closes with the shown flag cleared";
  Command("closePanoramicVessa", {true});
  Frame();
  EXPECT_TRUE(PanoramaControl::isShow) << "status 1 closes and keeps the shown flag";
}

// The viewer works with 1 and 0, but the host must pass a boolean. The proxy matches argument
// types exactly, so an int is refused before anything is queued, and the error names the signature
// that was attempted.
TEST_F(HostCallbacksTest, AnIntegerPanoramaStatusIsRefusedByTheProxy) {
  Open();
  Command("panoramicExperience", {HostValue::Int(1), "pano-1", "http://127.0.0.1/p.jpg"});
  Command("closePanoramicVessa", {HostValue::Int(0)});
  SyncHost();
  const auto delivered = host_->DeliveredCommands();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_NE(delivered[0].error.find("panoramicExperience(int, String, String)"), std::string::npos)
      << "the status is a boolean; an int does not match: " << delivered[0].error;
  EXPECT_NE(delivered[1].error.find("closePanoramicVessa(int)"), std::string::npos) << delivered[1].error;
  EXPECT_EQ(APITest::ExecuteOnMainThread.Count(), 0u);
}

}  // namespace
}  // namespace hostlink
