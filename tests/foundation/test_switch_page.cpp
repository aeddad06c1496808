// The debug switch page of the settings page, built as the AR scene builds it: every switch flips its build
// switch (a value other than 0 or 1 becomes 1), its "Select" mark follows, GPS/LBS switches the host's
// updates off and on at once, the occlusion switch starts and stops occlusion for good by hand, the
// occlusion action is typed as a number, and the two test buttons show no mark.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <string>

#include "LocationFixture.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/SceneData.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UITestDriver.h"
#include "recognition/EnableDepthMapAndBlit.h"
#include "recognition/RgbOcclusionProvider.h"
#include "session/TrevaneScenes.h"
#include "ui/BatteryTest.h"

namespace location {
namespace {

using platform::ui::UITestDriver;

// Each test starts a provider, opens the page with OpenPage, then works the controls through scene
// paths under kPage: Press clicks one and Marked reads its mark. Results are read back from the
// shared switch record, from PreferenceManager's static members and from the log and host calls
// kept by the fixture. The page takes its marks and the action's text at set-up, so a test has to
// put its starting values in place before OpenPage.
constexpr const char* kPage = "PreferenceRoot/ContentRoot/BatteryTestModel";

class SwitchPageTest : public LocationTest {
 protected:
  // The settings page of the AR scene, opened on its battery-test tab.
  void OpenPage() {
    TrevaneScenes::RegisterComponentTypes();
    auto page = platform::engine::SceneData::Build(TrevaneScenes::SettingsPageData());
    page->SetActive(true);
    Frame();
    // ASSERT leaves the function with a plain return, so this helper must return void, and a
    // failure here ends OpenPage but not the test that called it.
    ASSERT_TRUE(UITestDriver::ClickButton("PreferenceRoot/MenuView/Viewport/Content/Tab(Clone)"))
        << "the BatteryTest tab";
    ASSERT_TRUE(UITestDriver::FindByPath(kPage)->activeSelf());
  }
  // The button must name a control of the opened page, as the lookup result is dereferenced at
  // once. "Detect2dBtn" reads the object at kPage + "/Detect2dBtn/Select".
  static bool Marked(const std::string& button) {
    return UITestDriver::FindByPath(std::string(kPage) + "/" + button + "/Select")->activeSelf();
  }
  static void Press(const std::string& button) {
    ASSERT_TRUE(UITestDriver::ClickButton(std::string(kPage) + "/" + button)) << button;
  }
};

TEST_F(SwitchPageTest, EverySwitchFlipsItsBuildSwitchAndItsMarkFollows) {
  RunningProvider("{}");
  // Held by reference, so later reads see what the page writes.
  auto& s = VireSwitch::switchData();
  s.showShadow = 7;  // neither 0 nor 1
  OpenPage();
  for (const std::string& line : Logged(LogType::Error))
    EXPECT_EQ(line.find("BatteryTest"), std::string::npos) << "the page finds every control: " << line;

  struct Switch {
    const char* button;
    // A reference to the live field: the loop reads the new value after each press even though the
    // table entry itself is const.
    int& value;
    bool (*view)();
  } switches[] = {
      {"Detect2dBtn", s.openRecognition2D, &PreferenceManager::m_allin2DSwitch},
      {"Detect3dBtn", s.openRecognition3D, &PreferenceManager::m_allin3DSwitch},
      {"LbsGpsBtn", s.gpsLbsSwitch, &PreferenceManager::m_GpsLbsSwitch},
      {"LoadRealWorldBtn", s.loadRealWorld, &PreferenceManager::m_LoadRealWorld},
      {"LoadDigitalBtn", s.loadDigital, &PreferenceManager::m_LoadDigital},
      {"ShowShadowBtn", s.showShadow, &PreferenceManager::m_ReceiveShadow},
  };
  for (const Switch& sw : switches) {
    // Taken before the first press. A switch at 1 goes to 0 and back to 1; showShadow at 7 counts
    // as off, so it goes to 1 and then 0 and never returns to 7.
    const bool on = sw.value == 1;
    EXPECT_EQ(Marked(sw.button), on) << sw.button << ": the mark shows the state at set-up";
    Press(sw.button);
    EXPECT_EQ(sw.value, on ? 0 : 1) << sw.button << ": 1 becomes 0, anything else 1";
    EXPECT_EQ(Marked(sw.button), sw.view()) << sw.button << ": the mark follows the press";
    Press(sw.button);
    EXPECT_EQ(sw.value, on ? 1 : 0) << sw.button;
  }
  EXPECT_EQ(s.showShadow, 0) << "7 became 1 on the first press, 0 on the second";
  EXPECT_FALSE(Marked("Detect2dTestBtn"));
  EXPECT_FALSE(Marked("Detect3dTestBtn"));
  Press("Detect2dTestBtn");
  EXPECT_FALSE(Marked("Detect2dTestBtn")) << "the test buttons do nothing";
}

TEST_F(SwitchPageTest, GpsLbsOffStopsTheHostUpdatesAtOnceAndOnStartsThem) {
  RunningProvider("{}");
  OpenPage();
  // Drops what was logged while the provider started and the page opened, so the single stop and
  // start lines counted below come from the presses.
  ClearLog();
  Press("LbsGpsBtn");
  EXPECT_THAT(LoggedStartingWith("stopGPSServer"), ::testing::SizeIs(1));
  // Only the latest host call is compared, so earlier ones do not matter. The test runs no frame
  // of its own between press and check.
  EXPECT_EQ(LocationMethods().back(), "DestroyLocationManager") << "the host's updates stop at once";
  Press("LbsGpsBtn");
  EXPECT_THAT(LoggedStartingWith("startGPSServer"), ::testing::SizeIs(1));
  EXPECT_EQ(LocationMethods().back(), "CreateLocationManager") << "and start again";
}

TEST_F(SwitchPageTest, OcclusionByHandAndTheTypedOcclusionAction) {
  RunningProvider("{}");
  PreferenceManager::m_OcclusionAction = 2;
  OpenPage();
  auto* action = UITestDriver::FindByPath(std::string(kPage) + "/rgbaction/InputField")
                     ->GetComponent<platform::ui::InputField>();
  EXPECT_EQ(action->text(), "2") << "the action is shown at set-up";

  EXPECT_FALSE(Marked("rgboccbtn"));
  // Processing runs only with the post-process that composites it.
  platform::engine::SceneObject::Create("VireCamera")->AddComponent<EnableDepthMapAndBlit>();
  Press("rgboccbtn");
  EXPECT_TRUE(PreferenceManager::checkRgbOcclusionConfig);
  EXPECT_TRUE(RgbOcclusionProvider::Instance()->rgbOcclusionStarted) << "occlusion starts";
  EXPECT_TRUE(Marked("rgboccbtn"));
  Press("rgboccbtn");
  EXPECT_FALSE(PreferenceManager::checkRgbOcclusionConfig);
  EXPECT_FALSE(RgbOcclusionProvider::Instance()->rgbOcclusionStarted) << "and stops";
  EXPECT_FALSE(Marked("rgboccbtn"));
  // Checked after both presses, so switching occlusion off by hand must not bring the automatic
  // mode back.
  EXPECT_FALSE(PreferenceManager::m_autoCheckRgbOcclusion) << "switched by hand, automatic occlusion is off";

  struct Typed {
    const char* text;
    // The whole text has to be a number that fits: "4x" is not cut to 4, and 99999999999 is beyond
    // a 32-bit int's 2147483647, so both give 0.
    int action;
  } typed[] = {{"3", 3}, {"a", 0}, {"-12", -12}, {"4x", 0}, {"", 0}, {"99999999999", 0}};
  // The order matters: "a" follows 3 and "4x" follows -12, so the 0 shows that bad text overwrites
  // the earlier action instead of leaving it.
  for (const Typed& t : typed) {
    ASSERT_TRUE(UITestDriver::TypeInto(*action, t.text, true));
    EXPECT_EQ(PreferenceManager::m_OcclusionAction, t.action) << "typed \"" << t.text << "\"";
  }
}

}  // namespace
}  // namespace location
