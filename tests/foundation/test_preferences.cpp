// The runtime preferences and the settings page, driven the way a developer drives it: through the UI test
// driver on a page built like the debug overlay's template (one tab button in the menu, the Noise and
// ClearCache controls), with the stand-in host receiving the danger-alert test.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "foundation/AndroidBridge.h"
#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIObject.h"
#include "platform/ui/UITestDriver.h"
#include "standins/host/HostApp.h"
#include "ui/BatteryTest.h"
#include "ui/UIDebug.h"

namespace {

using platform::engine::FakeWallClock;
using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::engine::WallClock;
using platform::ui::Button;
using platform::ui::InputField;
using platform::ui::Text;
using platform::ui::UIObject;
using platform::ui::UITestDriver;

// --- Class-wide preferences -------------------------------------------------------------------------------

struct NoiseCase {
  // Local time given to the fake clock before InitNoise runs.
  int hour;
  int minute;
  // Expected m_PosNoise.z, compared exactly as a float, hence the f suffix on the values.
  float threshold;
};

class InitNoiseTest : public ::testing::TestWithParam<NoiseCase> {
 protected:
  // The clock and the preferences are process-wide, so both are put back for the tests that
  // follow.
  void TearDown() override {
    WallClock::SetCurrent(nullptr);
    PreferenceManager::ResetStatics();
  }
};

TEST_P(InitNoiseTest, TheCouplingThresholdIsFixedByTheLocalHourAtStart) {
  const NoiseCase c = GetParam();
  // The date passed here is only a starting point; SetLocal then puts the clock at the hour and
  // minute of the case.
  auto clock = std::make_shared<FakeWallClock>(WallClock::TicksFromDate(2026, 6, 1), 480, "CST");
  clock->SetLocal(2026, 6, 1, c.hour, c.minute);
  // Must come before InitNoise, which takes the hour once and stores the resulting threshold.
  WallClock::SetCurrent(clock);
  PreferenceManager::InitNoise();
  EXPECT_EQ(PreferenceManager::m_PosNoise.x, 15.0f) << "coupling interval";
  EXPECT_EQ(PreferenceManager::m_PosNoise.y, 3.0f) << "retry interval";
  EXPECT_EQ(PreferenceManager::m_PosNoise.z, c.threshold) << "the threshold at " << c.hour << ":" << c.minute;
  // The three QuatNoise values are the same in every case: only the z of PosNoise depends on the
  // hour.
  EXPECT_EQ(PreferenceManager::m_QuatNoise.x, 15.0f);
  EXPECT_EQ(PreferenceManager::m_QuatNoise.y, 11.0f);
  EXPECT_EQ(PreferenceManager::m_QuatNoise.z, 10.0f);
}

// The cases sit on both edges of the evening range: 19:59 still gives 0.4, 20:00 to 23:59 gives
// 0.3, and midnight is back at 0.4. Noon stands for the rest of the day.
INSTANTIATE_TEST_SUITE_P(Hours, InitNoiseTest,
                         ::testing::Values(NoiseCase{19, 59, 0.4f}, NoiseCase{20, 0, 0.3f},
                                           NoiseCase{23, 59, 0.3f}, NoiseCase{0, 0, 0.4f},
                                           NoiseCase{12, 0, 0.4f}));

TEST(PreferenceViews, EachViewReadsItsBuildSwitchOnEveryCall) {
  VireSwitch::Init();
  // Pairs a switch with the view that reads it. The field is a pointer to member, so it is applied
  // to the live switch data in the loop and not to a copy.
  struct View {
    const char* name;
    int VireSwitch::SwitchData::*field;
    bool (*read)();
  };
  const View views[] = {
      {"m_allin2DSwitch", &VireSwitch::SwitchData::openRecognition2D, &PreferenceManager::m_allin2DSwitch},
      {"m_allin3DSwitch", &VireSwitch::SwitchData::openRecognition3D, &PreferenceManager::m_allin3DSwitch},
      {"m_CouplingSwitch", &VireSwitch::SwitchData::vpsCoupling, &PreferenceManager::m_CouplingSwitch},
      {"m_ShowCouplingLog", &VireSwitch::SwitchData::vpsCouplingLog, &PreferenceManager::m_ShowCouplingLog},
      {"m_MapOffsetSwitch", &VireSwitch::SwitchData::vpsMapOffset, &PreferenceManager::m_MapOffsetSwitch},
      {"m_ReceiveShadow", &VireSwitch::SwitchData::showShadow, &PreferenceManager::m_ReceiveShadow},
      {"m_LoadDigital", &VireSwitch::SwitchData::loadDigital, &PreferenceManager::m_LoadDigital},
      {"m_LoadRealWorld", &VireSwitch::SwitchData::loadRealWorld, &PreferenceManager::m_LoadRealWorld},
      {"m_GpsLbsSwitch", &VireSwitch::SwitchData::gpsLbsSwitch, &PreferenceManager::m_GpsLbsSwitch},
  };
  for (const View& v : views) {
    // A reference, so each assignment below changes the switch the view reads.
    auto& value = VireSwitch::switchData().*(v.field);
    // The 2 is what separates "equals 1" from "is not 0": a view testing for non-zero would pass
    // the first two values and fail here.
    for (const auto& [set, expected] : {std::pair{1, true}, std::pair{0, false}, std::pair{2, false}}) {
      value = set;
      EXPECT_EQ(v.read(), expected) << v.name << " is on exactly when its switch is 1 (switch " << set << ")";
    }
  }
  VireSwitch::switchData().vpsPredetection = 7;
  EXPECT_EQ(static_cast<int>(PreferenceManager::m_PredectionType()), 7)
      << "the pre-check type is taken unchecked";
  // The loop leaves the switches at 2 and the pre-check type at 7. Init restores the defaults,
  // both for the check below and for later tests.
  VireSwitch::Init();
  EXPECT_EQ(PreferenceManager::m_PredectionType(), PreferenceManager::PredectionType::VPSPredetection);
}

// The first four values are moved off their defaults so that the reset has something to undo; the
// other checks only pin the default itself.
TEST(PreferenceStatics, EveryStartBeginsWithTheDefaults) {
  PreferenceManager::navResetValue = 12.5f;
  PreferenceManager::m_autoCheckRgbOcclusion = false;
  PreferenceManager::m_DefaultQuorServiceIndex = 2;
  // Any stored time will do, since the check is on whether the optional holds a value at all.
  PreferenceManager::m_StartSaveFrameTime = platform::engine::LocalDateTime{};
  PreferenceManager::ResetStatics();
  EXPECT_EQ(PreferenceManager::navResetValue, 5.0f);
  EXPECT_TRUE(PreferenceManager::m_autoCheckRgbOcclusion);
  EXPECT_FALSE(PreferenceManager::checkRgbOcclusionConfig);
  EXPECT_EQ(PreferenceManager::m_DefaultQuorServiceIndex, 0);
  EXPECT_FALSE(PreferenceManager::m_StartSaveFrameTime.has_value()) << "the capture start is unset";
  EXPECT_EQ(PreferenceManager::m_3DCheckRangeMax, 10);
  EXPECT_EQ(PreferenceManager::m_3DCheckRangeMin, 2);
  EXPECT_FALSE(PreferenceManager::useOnlineCameraIntrinsics);
}

// --- The settings page ----------------------------------------------------------------------------------

class SettingsPageTest : public ::testing::Test {
 protected:
  // Brings the process-wide settings to their defaults before a page exists, because the page
  // fills its fields and marks from them when it starts. No fixed clock is set here, so the z of
  // PosNoise may be 0.3 or 0.4 depending on the hour; the tests check z only after typing a value.
  void SetUp() override {
    VireSwitch::Init();
    PreferenceManager::ResetStatics();
    PreferenceManager::InitNoise();
    AndroidBridge::Reset();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("vessa-pref-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    engine_.resources().SetPersistentDataPath(dataDir_);
    // The host takes its time from the engine's clock, so both share one timeline. The callback
    // refers to this fixture's engine, which must therefore outlive the host.
    host_ = std::make_unique<standins::host::HostApp>(
        standins::host::HostScenario::FromText("{}"),
        standins::host::HostAppOptions{[this] { return engine_.clock().time(); }});
    // The host is started before its activity is asked for the message hub that the bridge needs.
    host_->Start();
    // The link is open: the page's alert test reaches the host's message hub.
    AndroidBridge::SetAndroidVessaMessageHub(host_->Activity()->call("getMsgHub").asObject());
  }

  // The host stops before the bridge is reset. The log switches belong to VireLog and are cleared
  // one by one, because a test that ends between two presses would leave one on, and
  // ToggleButtonsFlipTheirSwitchAndShowIt expects each to start off.
  void TearDown() override {
    host_->Stop();
    AndroidBridge::Reset();
    VireSwitch::Init();
    PreferenceManager::ResetStatics();
    VireLog::m_updateLogSwitch = false;
    VireLog::m_testLogSwitch = false;
    VireLog::m_navigationLogSwitch = false;
    VireLog::m_detectionLogSwitch = false;
    std::filesystem::remove_all(dataDir_);
  }

  // Creates a new object on every call and never looks up an existing one, so callers keep the
  // returned reference when they need to add more children.
  static Transform& Child(Transform& parent, const std::string& name) {
    return UIObject::Create(name, &parent)->transform();
  }
  // The "Select" child is the mark that shows whether the switch is on; tests read it through
  // Shown.
  static void ToggleButton(Transform& parent, const std::string& name) {
    Transform& b = Child(parent, name);
    b.gameObject().AddComponent<Button>();
    Child(b, "Select");
  }
  static void Field(Transform& parent, const std::string& name) {
    Child(parent, name).gameObject().AddComponent<InputField>();
  }

  // The page as the overlay's template lays it out, with one tab button in the menu.
  PreferenceManager& BuildPage() {
    // The names used from here on form the paths the tests press and read, so renaming one means
    // changing kMenu, kNoise or the test that spells it out.
    auto root = UIObject::Create("PreferenceRoot");
    Transform& r = root->transform();
    // Reads from the inside out: MenuView holds Viewport, which holds Content. This is the path in
    // kMenu.
    Transform& content = Child(Child(Child(r, "MenuView"), "Viewport"), "Content");
    // Only one tab is laid out; the page makes the others from it when it starts.
    Transform& tab = Child(content, "Tab");
    tab.gameObject().AddComponent<Button>();
    Child(tab, "Text").gameObject().AddComponent<Text>();
    Child(tab, "Select");

    Transform& contents = Child(r, "ContentRoot");
    Transform& noise = Child(contents, "NoiseModel");
    for (const char* b : {"SwitchBtn", "openlogBtn", "updateLogBtn", "testLogBtn", "navigationLogBtn",
                          "detectionLogBtn", "testBtn"})
      ToggleButton(noise, b);
    Field(Child(noise, "nav"), "InputField");
    for (const char* vec : {"PosNoise", "QuatNoise"}) {
      Transform& v = Child(noise, vec);
      for (const char* f : {"X", "Y", "Z"})
        Field(v, f);
    }
    Transform& battery = Child(contents, "BatteryTestModel");
    ToggleButton(battery, "Detect2dBtn");
    // Hidden on purpose: if the mark is visible after the first frame, the setup of the battery
    // panel must have turned it on.
    battery.Find("Detect2dBtn/Select")->gameObject().SetActive(false);
    BatteryTest& panel = battery.gameObject().AddComponent<BatteryTest>();
    Transform& clear = Child(contents, "ClearCacheModel");
    Child(clear, "ClearCacheBtn").gameObject().AddComponent<Button>();

    PreferenceManager& page = root->AddComponent<PreferenceManager>();
    // Has to be set before the frame below, since the page sets up this panel while building
    // itself.
    page.m_BatteryTest = &panel;
    engine_.RunFrame();  // the page builds itself when it starts
    return page;
  }

  // Looks at the object's own flag only, so an object under a hidden parent still counts as shown.
  // A path that finds nothing gives false as well, so a false result alone does not prove that the
  // object exists.
  static bool Shown(const std::string& path) {
    SceneObject* o = UITestDriver::FindByPath(path);
    return o && o->activeSelf();
  }
  // The path must lead to an object with an InputField, as neither lookup is checked.
  static InputField& FieldAt(const std::string& path) {
    return *UITestDriver::FindByPath(path)->GetComponent<InputField>();
  }
  std::vector<standins::host::HostMessage> Alerts() const { return host_->MessagesOf("alertDangerous"); }

  // Declared before host_, so it is destroyed after it; the host's time callback reads this
  // engine's clock.
  platform::engine::Engine engine_;
  std::unique_ptr<standins::host::HostApp> host_;
  std::filesystem::path dataDir_;
};

// Parent of the tab buttons, as BuildPage lays it out. Its children are reached by index, 0 for
// Noise, 1 for BatteryTest and 2 for ClearCache.
constexpr const char* kMenu = "PreferenceRoot/MenuView/Viewport/Content";
constexpr const char* kNoise = "PreferenceRoot/ContentRoot/NoiseModel";

TEST_F(SettingsPageTest, OneTabButtonBecomesThreeTabsAndTheButtonsSwitchTabs) {
  PreferenceManager& page = BuildPage();
  // Read after the first frame, so the list already holds the tabs the page added.
  const auto tabs = UITestDriver::FindByPath(kMenu)->transform().children();
  ASSERT_EQ(tabs.size(), 3u) << "two copies of the template's one tab button";
  std::vector<std::string> labels;
  for (Transform* t : tabs)
    labels.push_back(t->Find("Text")->gameObject().GetComponent<Text>()->text());
  EXPECT_THAT(labels, ::testing::ElementsAre("Noise", "BatteryTest", "ClearCache"))
      << "the tab table's order";
  EXPECT_EQ(tabs[1]->localPosition(), platform::engine::Vector3(0, 0, 0));
  EXPECT_THAT(page.preferenceModelDic, ::testing::SizeIs(3));

  // Compares addresses, so the selected tab must be this very button object and not merely one
  // with the same label.
  EXPECT_EQ(page.m_CurPreferenceModel.tab.get(), &tabs[0]->gameObject()) << "Noise is selected at start";
  EXPECT_TRUE(Shown(kNoise));
  EXPECT_FALSE(Shown("PreferenceRoot/ContentRoot/ClearCacheModel"));
  EXPECT_TRUE(tabs[0]->Find("Select")->gameObject().activeSelf());
  EXPECT_FALSE(tabs[2]->Find("Select")->gameObject().activeSelf());
  EXPECT_TRUE(Shown("PreferenceRoot/ContentRoot/BatteryTestModel/Detect2dBtn/Select"))
      << "the battery-test panel is set up when the page builds itself: its marks show the switches";

  // Moves the selection away from the start tab, so the checks cover both the content that appears
  // and the content that was visible before.
  ASSERT_TRUE(UITestDriver::ClickButton(*tabs[2]->gameObject().GetComponent<Button>()));
  EXPECT_TRUE(Shown("PreferenceRoot/ContentRoot/ClearCacheModel")) << "the third tab shows its content";
  EXPECT_FALSE(Shown(kNoise)) << "and hides the others";
  EXPECT_TRUE(tabs[2]->Find("Select")->gameObject().activeSelf());
  EXPECT_FALSE(tabs[0]->Find("Select")->gameObject().activeSelf());

  // ClearCache is still selected from the press above, so falling back to the first tab would be
  // noticed.
  page.SetCurPreferenceModel("NoSuchTab");
  EXPECT_TRUE(Shown("PreferenceRoot/ContentRoot/ClearCacheModel")) << "an unknown tab changes nothing";
}

TEST_F(SettingsPageTest, ToggleButtonsFlipTheirSwitchAndShowIt) {
  BuildPage();
  const std::string coupling = std::string(kNoise) + "/SwitchBtn";
  // The rest depends on this start value: the first press takes the switch from 1 to 0 and the
  // second back to 1.
  ASSERT_EQ(VireSwitch::switchData().vpsCoupling, 1);
  EXPECT_TRUE(Shown(coupling + "/Select")) << "coupling is on by default and the mark shows it";
  ASSERT_TRUE(UITestDriver::ClickButton(coupling));
  EXPECT_FALSE(PreferenceManager::m_CouplingSwitch()) << "pressing turns coupling off";
  EXPECT_FALSE(Shown(coupling + "/Select"));
  ASSERT_TRUE(UITestDriver::ClickButton(coupling));
  EXPECT_TRUE(PreferenceManager::m_CouplingSwitch()) << "pressing again turns it on";
  EXPECT_TRUE(Shown(coupling + "/Select"));

  // Flipping and reading use different rules. The view counts only 1 as on, so with 5 it already
  // reads as off, while the flip treats 5 as set and writes 0; one press therefore leaves the view
  // off.
  VireSwitch::switchData().vpsCouplingLog = 5;
  ASSERT_TRUE(UITestDriver::ClickButton(std::string(kNoise) + "/openlogBtn"));
  EXPECT_EQ(VireSwitch::switchData().vpsCouplingLog, 0) << "any value but 0 flips to 0";

  // Pointers to the live switches, so each load in the loop sees what the press just did.
  const std::pair<const char*, std::atomic<bool>*> logSwitches[] = {
      {"updateLogBtn", &VireLog::m_updateLogSwitch},
      {"testLogBtn", &VireLog::m_testLogSwitch},
      {"navigationLogBtn", &VireLog::m_navigationLogSwitch},
      {"detectionLogBtn", &VireLog::m_detectionLogSwitch},
  };
  // Each button is pressed twice, which checks both directions and leaves its switch off.
  for (const auto& [button, logSwitch] : logSwitches) {
    const std::string path = std::string(kNoise) + "/" + button;
    EXPECT_FALSE(Shown(path + "/Select")) << button << " starts off";
    ASSERT_TRUE(UITestDriver::ClickButton(path));
    EXPECT_TRUE(logSwitch->load()) << button << " turns its logging switch on";
    EXPECT_TRUE(Shown(path + "/Select"));
    ASSERT_TRUE(UITestDriver::ClickButton(path));
    EXPECT_FALSE(logSwitch->load()) << button << " turns it off again";
  }
}

TEST_F(SettingsPageTest, TheDangerAlertTestShowsAndHidesTheHostsAlert) {
  BuildPage();
  const std::string test = std::string(kNoise) + "/testBtn";
  // The button is a toggle: the first press asks the host to show the alert and the second to hide
  // it.
  ASSERT_TRUE(UITestDriver::ClickButton(test));
  ASSERT_TRUE(UITestDriver::ClickButton(test));
  const auto alerts = Alerts();
  // An ASSERT, because the checks below index both entries.
  ASSERT_EQ(alerts.size(), 2u) << "one message per press";
  EXPECT_EQ(alerts[0].args, (platform::host::HostArgs{std::int32_t{0}, PreferenceManager::kDangerAlertText}))
      << "show: id 0 and the alert text";
  EXPECT_EQ(alerts[1].args, (platform::host::HostArgs{std::int32_t{1}, ""})) << "hide: id 1 and no text";
  EXPECT_FALSE(Shown(test + "/Select"));
}

TEST_F(SettingsPageTest, TypedValuesAreParsedIntoTheSettingsAndShownByARebuiltPage) {
  BuildPage();
  const std::string nav = std::string(kNoise) + "/nav/InputField";
  const std::string posX = std::string(kNoise) + "/PosNoise/X";
  const std::string posZ = std::string(kNoise) + "/PosNoise/Z";
  // Whole numbers appear without a decimal part: 5.0 is shown as "5" and 15.0 as "15".
  EXPECT_EQ(FieldAt(nav).text(), "5") << "the re-plan distance as text";
  EXPECT_EQ(FieldAt(posX).text(), "15");
  EXPECT_EQ(FieldAt(std::string(kNoise) + "/QuatNoise/Y").text(), "11");

  // One typing step: the field, the text, the setting it should reach and the value expected
  // there. The pointer refers to the live setting, so it is read after the typing.
  struct Typed {
    std::string path;
    std::string text;
    const float* value;
    float expected;
    const char* contract;
  };
  // The order matters, as the rows build on each other. The first two must find x still at 15, and
  // the third then makes it 7.5. Text that is no number has the same effect as 0 in a noise field,
  // where both are ignored, whereas the re-plan distance takes it as 0 and needs the last row to
  // reach 12.5.
  const Typed cases[] = {
      {posX, "abc", &PreferenceManager::m_PosNoise.x, 15.0f,
       "text that is not a number leaves the noise value"},
      {posX, "0", &PreferenceManager::m_PosNoise.x, 15.0f, "0 leaves the noise value"},
      {posX, "7.5", &PreferenceManager::m_PosNoise.x, 7.5f, "a number replaces that component"},
      {posZ, "0.25", &PreferenceManager::m_PosNoise.z, 0.25f, "the third field is z"},
      {std::string(kNoise) + "/QuatNoise/Y", "12", &PreferenceManager::m_QuatNoise.y, 12.0f,
       "QuatNoise the same"},
      {nav, "abc", &PreferenceManager::navResetValue, 0.0f,
       "a re-plan distance that is not a number becomes 0"},
      {nav, "12.5", &PreferenceManager::navResetValue, 12.5f, "a number becomes the re-plan distance"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(UITestDriver::TypeInto(c.path, c.text, true));
    EXPECT_EQ(*c.value, c.expected) << c.contract << " (typed \"" << c.text << "\")";
  }
  EXPECT_EQ(PreferenceManager::m_PosNoise.y, 3.0f) << "untouched components stay";

  // A new start of the page shows what the settings hold now.
  UITestDriver::FindByPath("PreferenceRoot")->SetName("OldPage");
  // The first page is renamed, not removed, so that paths starting at PreferenceRoot now lead to
  // the new one. The settings are not reset in between: the new fields must show 12.5, 7.5 and
  // 0.25 from the typing above.
  BuildPage();
  EXPECT_EQ(FieldAt(nav).text(), "12.5");
  EXPECT_EQ(FieldAt(posX).text(), "7.5");
  EXPECT_EQ(FieldAt(posZ).text(), "0.25");
}

TEST_F(SettingsPageTest, ClearCacheClosesTheSubViewsAndDeletesTheWholeDownloadFolder) {
  BuildPage();
  // Lies directly below the persistent data folder given to the engine in SetUp, next to keep.txt,
  // which has to survive.
  const auto download = dataDir_ / "Download";
  std::filesystem::create_directories(download / "Log");
  std::filesystem::create_directories(download / "Pictures");
  std::ofstream(download / "Log" / "a.txt") << "log";
  std::ofstream(download / "caches_info.xml") << "<caches/>";
  std::ofstream(dataDir_ / "keep.txt") << "outside the cache";

  // The overlay carries a preference view of its own, separate from the page built above; clearing
  // the cache must close that one.
  UIDebug* overlay = UIDebug::Instance();
  SceneObject* preferenceView = overlay->m_PreferenceRoot.get();
  ASSERT_NE(preferenceView, nullptr) << "the overlay's template carries the preference sub-view";
  // The view and both flags are switched on by hand, otherwise the checks after the press would
  // hold without anything having been closed.
  preferenceView->SetActive(true);
  overlay->m_ShowPreference = true;
  overlay->m_ShowAddress = true;

  // The ClearCache content is hidden while Noise is selected, so its tab is pressed first, as a
  // developer would do. Child 2 is the third tab.
  ASSERT_TRUE(UITestDriver::ClickButton(
      *UITestDriver::FindByPath(kMenu)->transform().GetChild(2)->gameObject().GetComponent<Button>()))
      << "the ClearCache tab";
  ASSERT_TRUE(UITestDriver::ClickButton("PreferenceRoot/ContentRoot/ClearCacheModel/ClearCacheBtn"));
  EXPECT_FALSE(preferenceView->activeSelf()) << "the overlay's sub-views are closed first";
  EXPECT_FALSE(overlay->m_ShowPreference);
  EXPECT_FALSE(overlay->m_ShowAddress);
  EXPECT_FALSE(std::filesystem::exists(download))
      << "the download folder goes with everything in it, logs too";
  EXPECT_TRUE(std::filesystem::exists(dataDir_ / "keep.txt")) << "nothing outside the download folder";
}

}  // namespace
