// The content click dispatch: the action table (every name, its exact spelling and its arguments), the
// size argument of the picture window, targets that are absent, the site behaviours and the campaign
// component that receive clicks, the full-screen video and web-view holders, and the click component's
// own log lines and relay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClickFixture.h"
#include "platform/engine/Transform.h"
#include "world/DigitalOnClickInfo.h"
#include "world/DigitalVideoControl.h"

namespace clicktest {
namespace {

// These tests call the dispatcher directly instead of tapping the screen, then compare its static
// record of the last operation with what became visible: the building page, the panorama flag or
// the video address. An action that is skipped leaves that record empty, even when the click
// before it succeeded, so "" proves that this very click led nowhere. Panels come from templates
// on demand, so a test that needs one to be absent must empty the built-in resources before
// anything asks for it. The fixture resets the class-wide state around each test, which keeps the
// tests independent of their order.
class ClickDispatchTest : public ClickFixture {};

TEST_F(ClickDispatchTest, EachMainScreenActionOpensItsPanelWithItsArguments) {
  struct Case {
    const char* method;
    const char* args;
    const char* handler;  // the operation the dispatcher must reach
    const char* page;     // the building panel afterwards: "page|name shown" ("|": no page for that key)
  };
  // The first seven rows have a key fixed in the table: "longzongmen" is given "ignored" and still
  // shows 大门. "signclickevent" uses its argument as the key, so "court" finds 庭院, while "north
  // gate 2" reaches the same operation and finds no page. A reached handler therefore does not
  // imply an open page, and both are checked.
  const std::vector<Case> cases = {
      {"longzongmen", "ignored", "UILobby.ShowDestinationInfo", "Common|大门"},
      {"shibahuai", "", "UILobby.ShowDestinationInfo", "Common|花坛"},
      {"cishita", "", "UILobby.ShowDestinationInfo", "Common|大殿"},
      {"kelvanu", "", "UILobby.ShowDestinationInfo", "Common|池塘"},
      {"bingjiao", "x", "UILobby.ShowDestinationInfo", "Common|锦鲤牌"},
      {"man_toilet", "", "UILobby.ShowDestinationInfo", "Common|男卫生间"},
      {"woman_toilet", "", "UILobby.ShowDestinationInfo", "Common|女卫生间"},
      {"signclickevent", "court", "UILobby.ShowDestinationInfo", "Common|庭院"},
      {"signclickevent", "north gate 2", "UILobby.ShowDestinationInfo", "|"},
      {"428Cave", "alpha", "UILobby.ShowPanoramaInfo", "Common|西廊"},
      {"285Cave", "beta", "UILobby.ShowPanoramaInfo", "Common|大殿内景"},
      {"61Cave", "", "UILobby.ShowPanoramaInfo", "Common|钟亭"},
      {"kuquclick", "kuqu", "UILobby.ShowNoNavInfo", "Common|库区"},
  };
  Lobby();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // Closes the page of the previous row. Without this the "north gate 2" row could still read
    // the page that "court" opened just before it.
    Building().Hide({});
    // No clicked object is passed, so these actions have to work from the name and argument alone.
    ClickMethodControl::OnClick(c.method, c.args, nullptr);
    EXPECT_EQ(ClickMethodControl::lastHandler, c.handler) << "the action reaches its operation";
    EXPECT_EQ(BuildingPage(), c.page) << "with the fixed key or the argument the table gives";
  }
}

// Names are matched exactly, with no trimming and no folding of case. This differs from the
// picture window's argument, where surrounding white space is accepted.
TEST_F(ClickDispatchTest, NamesOutsideTheTableAndMarkerNamesDoNothing) {
  Lobby();
  const std::vector<std::string> names = {
      // recognised markers without an action
      "j2", "j3", "j4", "j5", "j6", "j7", "j10", "sanjiaodi",
      // not in the table: other letter case, the key instead of the name, white space, empty
      "J5", "SANJIAODI", "Sanjiaodi", "mantoilet", "womantoilet", "Longzongmen", " longzongmen",
      "longzongmen ", "PictureWindow", "2dvideo", "j1", "j11", ""};
  for (const std::string& name : names) {
    SCOPED_TRACE("\"" + name + "\"");
    Building().Hide({});
    // Cleared after the panel is hidden, so that only lines written during the click are counted
    // below.
    ClearLog();
    // The argument and the object are both present, so the name is the only reason left for the
    // click to be ignored.
    ClickMethodControl::OnClick(name, "args", camera_.get());
    EXPECT_EQ(ClickMethodControl::lastHandler, "") << "no operation is reached";
    EXPECT_EQ(BuildingPage(), "|") << "no panel opens";
    EXPECT_FALSE(PanoramaControl::isShow);
    EXPECT_EQ(LoggedOfType(LogType::Error) + LoggedOfType(LogType::Warning), 0)
        << "and the dispatcher logs nothing";
  }
  // The 29 names are the 12 used in the panel test above, the 8 markers listed here and 9 more:
  // picturewindow, objswitch, panoramalzx, 2DVideo, webview, the two detectonclick names and the
  // two campaign names. Adding or removing an action means changing this number.
  EXPECT_EQ(ClickMethodControl::ActionNames().size(), 29u) << "the table holds every known name once";
  EXPECT_EQ(ClickMethodControl::HandlerName("man_toilet"), "UILobby.ShowDestinationInfo");
  EXPECT_EQ(ClickMethodControl::HandlerName("webview"), "WebController.ShowWebView");
  // A marker and an unknown name both give an empty handler name; what sets a marker apart is that
  // it is counted among the 29.
  EXPECT_EQ(ClickMethodControl::HandlerName("j5"), "") << "a marker name leads nowhere";
  EXPECT_EQ(ClickMethodControl::HandlerName("J5"), "");
}

TEST_F(ClickDispatchTest, WithoutAMainScreenItsActionsAreSkippedSilently) {
  // Has to come before the first request for the main screen, which would otherwise be made from
  // its built-in template. For the same reason this test never calls Lobby().
  NoBuiltInResources();
  ClearLog();
  // The argument "2" is a valid picture size and the clicked object exists, so the missing main
  // screen is the only thing that can stop these actions.
  for (const char* name : {"longzongmen", "man_toilet", "signclickevent", "285Cave", "kuquclick",
                           "picturewindow", "objswitch", "panoramalzx"}) {
    SCOPED_TRACE(name);
    ClickMethodControl::OnClick(name, "2", camera_.get());
    EXPECT_EQ(ClickMethodControl::lastHandler, "") << "an absent main screen skips the action";
  }
  EXPECT_FALSE(PanoramaControl::isShow) << "the panorama action also needs the main screen";
  EXPECT_EQ(UILobby::Instance(), nullptr);
}

// White space around the text is dropped, then one optional sign and decimal digits must make up
// all the rest and fit in an int. Any other text gives 1. Zero and negative numbers are passed on
// as they are, so a caller cannot count on a positive size.
TEST_F(ClickDispatchTest, ThePictureWindowSizeIsAWholeNumberOrOne) {
  struct Case {
    const char* args;
    int size;
  };
  // "0012" is read as decimal 12, not as octal, and "1e2" gives 1 instead of the 1 or 100 a looser
  // parser might take from it. At the limits 2147483647 is kept, but 2147483648 falls back to 1
  // and is not clamped. The lowest value is spelled -2147483647 - 1 because the literal 2147483648
  // does not fit in an int.
  const std::vector<Case> cases = {
      {"2", 2},
      {"  3  ", 3},
      {"\t7\n", 7},
      {"+4", 4},
      {"-3", -3},
      {"0", 0},
      {"0012", 12},
      {"", 1},
      {"   ", 1},
      {"abc", 1},
      {"2.5", 1},
      {"2x", 1},
      {"1 2", 1},
      {"--2", 1},
      {"+-2", 1},
      {"+", 1},
      {"0x10", 1},
      {"1e2", 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 1},
      {"99999999999999999999", 1},
      {"-2147483649", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClickMethodControl::PictureWindowSize(c.args), c.size) << "size of \"" << c.args << "\"";
}

TEST_F(ClickDispatchTest, ObjectSwitchAndThePanoramaActionReachTheirTargets) {
  Lobby();
  Handle<SceneObject> parent = SceneObject::Create("switch");
  for (const char* child : {"c0", "c1"})
    SceneObject::Create(child)->transform().SetParent(&parent->transform());
  // The parent is the clicked object and the switch acts on its children: after one click c0 is
  // inactive and c1 is active.
  ClickMethodControl::OnClick("objswitch", "", parent.get());
  EXPECT_EQ(ClickMethodControl::lastHandler, "UILobby.ObjectSwitch");
  EXPECT_FALSE(parent->transform().GetChild(0)->gameObject().activeSelf())
      << "the clicked object is switched";
  EXPECT_TRUE(parent->transform().GetChild(1)->gameObject().activeSelf());

  // The argument differs from the panorama's name on purpose; the log line checked below must
  // still name gugong2.
  ClickMethodControl::OnClick("panoramalzx", "anything", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "PanoramaControl.showPanorama");
  EXPECT_TRUE(PanoramaControl::isShow);
  EXPECT_EQ(Logged("PanoramaControl::showPanorama : gugong2"), 1)
      << "the fixed panorama, whatever the argument";
}

TEST_F(ClickDispatchTest, FullScreenVideoPlaysTheLastVideoComponentsFullScreenAddress) {
  // Without the panel's template the click is skipped without a word.
  NoBuiltInResources();
  Handle<SceneObject> screen = SceneObject::Create("screen");
  screen->AddComponent<DigitalVideoControl>().videoUrl_HD = "http://127.0.0.1:1/first_HD.mp4";
  // The second component sits on a child, so the clicked object's whole subtree has to be
  // searched, and the two addresses tell which component was chosen.
  Handle<SceneObject> inner = SceneObject::Create("inner");
  inner->transform().SetParent(&screen->transform());
  inner->AddComponent<DigitalVideoControl>().videoUrl_HD = "http://127.0.0.1:1/second_HD.mp4";
  ClearLog();
  ClickMethodControl::OnClick("2DVideo", "", screen.get());
  EXPECT_EQ(ClickMethodControl::lastHandler, "") << "no player template: nothing happens";
  EXPECT_EQ(LoggedOfType(LogType::Error), 0) << "and nothing is logged";

  // The template is registered only after a click has already failed for lack of it. The next
  // click must look again, so the earlier failure may not be remembered.
  RegisterVideoPanelTemplate();
  ClickMethodControl::OnClick("2DVideo", "", screen.get());
  EXPECT_EQ(ClickMethodControl::lastHandler, "VideoPlayController.play2dVideo");
  VideoPlayController* panel = VideoPlayController::Instance();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->gameObject().name(), "2DVideo");
  EXPECT_EQ(panel->shownUrl, "http://127.0.0.1:1/second_HD.mp4")
      << "the last component in hierarchy order wins";
  ASSERT_TRUE(panel->video_player);
  EXPECT_EQ(panel->video_player->url(), "http://127.0.0.1:1/second_HD.mp4");
  EXPECT_TRUE(panel->gameObject().activeSelf()) << "the panel opens";
  EXPECT_TRUE(panel->wait_for_play) << "until the player runs";
  // Playback does not start within the click itself. The player needs frames to prepare, and
  // wait_for_play stays set until it runs.
  engine_.RunFrames(2);
  EXPECT_TRUE(panel->video_player->isPlaying()) << "the player plays once prepared";
  EXPECT_FALSE(panel->wait_for_play);

  // A component on an inactive child does not count; an empty address opens nothing.
  panel->Hide();
  // With the child inactive, the search ends at the component on the clicked object itself, so
  // first_HD is shown in place of second_HD.
  inner->SetActive(false);
  ClickMethodControl::OnClick("2DVideo", "", screen.get());
  EXPECT_EQ(panel->shownUrl, "http://127.0.0.1:1/first_HD.mp4");
  panel->Hide();
  screen->GetComponent<DigitalVideoControl>()->videoUrl_HD.clear();
  // Emptied by hand so that the check for "" below can fail only if this click shows an address.
  panel->shownUrl.clear();
  ClickMethodControl::OnClick("2DVideo", "", screen.get());
  EXPECT_EQ(panel->shownUrl, "") << "no full-screen address: nothing opens";
  EXPECT_FALSE(panel->gameObject().activeSelf());
}

TEST_F(ClickDispatchTest, TheWebViewNeedsAnAddressAndItsHolder) {
  NoBuiltInResources();
  ClickMethodControl::OnClick("webview", "http://127.0.0.1:1/page", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "") << "no holder template: skipped";
  RegisterWebViewTemplate();
  ClickMethodControl::OnClick("webview", "", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "") << "an empty address does nothing";
  // A holder can be had at this point, so the skip just above was caused by the empty address and
  // not by a missing holder.
  EXPECT_EQ(WebController::Instance() != nullptr, true);
  ClickMethodControl::OnClick("webview", "http://127.0.0.1:1/page", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "WebController.ShowWebView") << "an address reaches the holder";
}

// No template is registered here and the resource folder is left alone, so this covers the real
// panels, including the close button that the fixture's small video template does not have.
TEST_F(ClickDispatchTest, VideoAndWebViewClicksReachTheControllersOfTheBuiltInTemplates) {
  Handle<SceneObject> screen = SceneObject::Create("screen");
  screen->AddComponent<DigitalVideoControl>().videoUrl_HD = "http://127.0.0.1:1/intro_hd.mp4";
  ClickMethodControl::OnClick("2DVideo", "", screen.get());
  EXPECT_EQ(ClickMethodControl::lastHandler, "VideoPlayController.play2dVideo");
  VideoPlayController* panel = VideoPlayController::Instance();
  ASSERT_NE(panel, nullptr) << "made from \"Prefabs/2Dvideo/2DVideo\"";
  EXPECT_EQ(panel->shownUrl, "http://127.0.0.1:1/intro_hd.mp4");
  EXPECT_TRUE(panel->gameObject().activeSelf());
  ASSERT_TRUE(panel->btn_close);

  ClickMethodControl::OnClick("webview", "http://127.0.0.1:1/page", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "WebController.ShowWebView");
  ASSERT_NE(WebController::Instance(), nullptr) << "made from \"WebController\"";
}

TEST_F(ClickDispatchTest, SiteBehavioursReceiveTheirClicksOnlyWhileTheyExist) {
  Lobby();
  // Also needed by the loop below, which uses the video panel's instance without a null check in
  // its last comparison.
  RegisterVideoPanelTemplate();
  ClickMethodControl::OnClick("Micdetectonclick", "baohedian", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "") << "no palace behaviour in the scene: nothing";
  ClickMethodControl::OnClick("XELdetectonclick", "suolue1", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "");

  Handle<SceneObject> palace = SceneObject::Create("palace");
  // The click carries no reference to this component; the dispatcher has to find it in the scene.
  palace->AddComponent<MicGugong_controller>();
  Handle<SceneObject> street = SceneObject::Create("street");
  street->AddComponent<xiangerlu_controller>();
  Handle<SceneObject> screen = SceneObject::Create("screen");
  // The site behaviours take the video address from the clicked object, which is why this one is
  // passed with every row.
  screen->AddComponent<DigitalVideoControl>().videoUrl_HD = "http://127.0.0.1:1/hall_HD.mp4";

  struct Case {
    const char* method;
    const char* args;
    const char* handler;
    const char* page;        // the building panel afterwards
    bool panorama;           // the panorama "beta" was asked for
    const char* videoShown;  // the full-screen address shown, "" for none
  };
  // The handler is recorded as soon as the behaviour exists, whatever it makes of the argument.
  // "Baohedian" with a capital letter reaches it and opens nothing, while "baohedian" opens the
  // default page.
  const std::vector<Case> cases = {
      {"Micdetectonclick", "baohedian", "MicGugong_controller.detectonclick", "Default|暂无介绍", false, ""},
      {"Micdetectonclick", "taihedian", "MicGugong_controller.detectonclick", "|", true, ""},
      {"Micdetectonclick", "zhonghedian", "MicGugong_controller.detectonclick", "|", false,
       "http://127.0.0.1:1/hall_HD.mp4"},
      {"Micdetectonclick", "Baohedian", "MicGugong_controller.detectonclick", "|", false, ""},
      {"XELdetectonclick", "suolue2", "xiangerlu_controller.detectonclick", "|", false,
       "http://127.0.0.1:1/hall_HD.mp4"},
      {"XELdetectonclick", "other", "xiangerlu_controller.detectonclick", "|", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.args);
    Building().Hide({});
    // The flag is class-wide and would stay true after the "taihedian" row, making the rows after
    // it fail.
    PanoramaControl::isShow = false;
    ClearLog();
    // Asking for the instance creates the panel if there is none yet, so the first row makes it
    // here and later rows reset the same one.
    if (VideoPlayController* panel = VideoPlayController::Instance()) {
      panel->Hide();
      panel->shownUrl.clear();
    }
    ClickMethodControl::OnClick(c.method, c.args, screen.get());
    EXPECT_EQ(ClickMethodControl::lastHandler, c.handler);
    EXPECT_EQ(BuildingPage(), c.page);
    EXPECT_EQ(PanoramaControl::isShow, c.panorama);
    if (c.panorama) {
      EXPECT_EQ(Logged("PanoramaControl::showPanorama : beta"), 1);
    }
    EXPECT_EQ(VideoPlayController::Instance()->shownUrl, c.videoShown);
  }

  platform::engine::EngineObject::Destroy(palace.get());
  // A frame is run so that the destruction has taken effect before the next click.
  engine_.RunFrame();
  ClickMethodControl::OnClick("Micdetectonclick", "baohedian", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "") << "a destroyed behaviour no longer receives clicks";
}

TEST_F(ClickDispatchTest, TheCampaignActionsNeedTheRedEnvelopeComponent) {
  for (const char* name : {"RedPackageEnvove", "DrawRedPackage"}) {
    ClickMethodControl::OnClick(name, " ", nullptr);
    EXPECT_EQ(ClickMethodControl::lastHandler, "") << name << " without the campaign component does nothing";
  }
  // Being present in the scene is enough: neither click below passes an object, and their
  // arguments are blank or empty.
  SceneObject::Create("campaign")->AddComponent<RedPackageInterface>();
  ClickMethodControl::OnClick("RedPackageEnvove", " ", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "RedPackageInterface.CheckEnvove");
  ClickMethodControl::OnClick("DrawRedPackage", "", nullptr);
  EXPECT_EQ(ClickMethodControl::lastHandler, "RedPackageInterface.DoLuckyDraw");
}

TEST_F(ClickDispatchTest, TheClickComponentLogsAndHandsItsTextsAndObjectToTheRelay) {
  Handle<SceneObject> content = SceneObject::Create("content");
  auto& info = content->AddComponent<DigitalOnClickInfo>();
  EXPECT_EQ(content->layer(), 12) << "clickable content goes on layer 12 when the component is created";
  info.onClickMethod = "objswitch";
  info.onClickArgs = "a b";

  std::vector<std::string> seen;
  // Replaces the relay that the fixture installed, so nothing reaches the dispatcher in this test.
  // The lambda holds the local list by reference and must not be called after the test body ends.
  StaticEventCall::OnClickCall = [&](const std::string& method, const std::string& args,
                                     SceneObject* clicked) {
    seen.push_back(method + "|" + args + "|" + (clicked ? clicked->name() : "null"));
  };
  info.OnClick();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "objswitch|a b|content") << "the relay gets the action, its argument and the object";
  EXPECT_EQ(Logged("DigitalOnClickInfo - onClick"), 1);
  EXPECT_EQ(Logged("DigitalOnClickInfo - onClick done"), 1);

  StaticEventCall::OnClickCall = nullptr;
  ClearLog();
  info.OnClick();
  EXPECT_EQ(Logged("DigitalOnClickInfo - onClick"), 1) << "without a relay only the two lines are written";
  EXPECT_EQ(Logged("DigitalOnClickInfo - onClick done"), 1);
  // Still empty from the start of the test, since the first relay only recorded its call and the
  // second click had none.
  EXPECT_EQ(ClickMethodControl::lastMethod, "") << "and nothing is dispatched";
}

}  // namespace
}  // namespace clicktest
