// The debug overlay's sub-views and pickers: one sub-view open at a time; the three pickers filled on the
// overlay's first frame from the built-in configuration (0, 2 and 5 entries, a grid with one row or with
// more rows than entries, the stored selection marked); a row click storing its index (the world row also
// switching GPS-based world choice off); the real-world and red-envelope switches; the tip block's exact
// text at the end of a frame and extra lines dropped while the tip view is hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LobbyFixture.h"
#include "UIFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UITestDriver.h"
#include "ui/UIDebug.h"
#include "world/ResourceManager.h"

namespace uitest {
namespace {

using platform::engine::SceneObject;
using platform::engine::Transform;
using platform::ui::UITestDriver;

// The quor and resource grids both lie under QUORoot, so the one address button opens both
// pickers, while the world grid has its own root and button.
constexpr const char* kQuorGrid = "UIDebug/Content/QUORoot/QuorScrollView/Viewport/Content/Grid";
constexpr const char* kResourceGrid = "UIDebug/Content/QUORoot/ResourcScrollView/Viewport/Content/Grid";
constexpr const char* kWorldGrid = "UIDebug/Content/WorldInfoRoot/InfoScrollView/Viewport/Content/Grid";

// Entries are named by their position, so a row's text tells which entry filled it: Config(0, 2,
// 5) gives no quor services, server0 and server1, and world0 to world4. A count of 0 leaves that
// list empty.
std::shared_ptr<ResourceManager::GameConfig> Config(int quor, int resources, int worlds) {
  auto config = std::make_shared<ResourceManager::GameConfig>();
  for (int i = 0; i < quor; ++i)
    config->QuorServices.push_back({"quor" + std::to_string(i), "http://127.0.0.1/q", false, "1"});
  for (int i = 0; i < resources; ++i)
    config->ResourcesUrl.push_back({"server" + std::to_string(i), "http://127.0.0.1/r/"});
  for (int i = 0; i < worlds; ++i)
    config->WorldInfos.push_back({"world" + std::to_string(i), "", {}});
  return config;
}

// A copy of one picker row's state at the time of the call. It does not follow later changes, so
// tests call Rows again after a click.
struct Row {
  bool shown;
  bool marked;
  std::string name;
};

// Walks the grid's children in order and leaves out none, so a row's position here is the index a
// click on it stores, and the size counts hidden rows too. The grid path and the children
// "InputField" and "Button/Select" have to exist, as the results are used without a null check.
std::vector<Row> Rows(const char* grid) {
  std::vector<Row> rows;
  for (Transform* child : UITestDriver::FindByPath(grid)->transform().children()) {
    auto* field = child->Find("InputField")->gameObject().GetComponent<platform::ui::InputField>();
    // activeSelf reads the object's own flag, not that of its parents, so a row counts as shown
    // even while its sub-view is closed.
    rows.push_back({child->gameObject().activeSelf(), child->Find("Button/Select")->gameObject().activeSelf(),
                    field->text()});
  }
  return rows;
}

class DebugPanelsTest : public UIFixture {
 protected:
  // The overlay made with `config` and its first frame run.
  UIDebug& Open(std::shared_ptr<ResourceManager::GameConfig> config) {
    // The configuration has to be in place before the frame below, since that frame fills the
    // pickers from it; a later change needs a call such as SetWorldInfos to reach the rows.
    ResourceManager::m_GameConfig = std::move(config);
    UIDebug& overlay = *UIDebug::Instance();
    engine_.RunFrame();
    overlay.Show(true);
    return overlay;
  }
  static bool Shown(const std::string& path) { return UITestDriver::FindByPath(path)->activeSelf(); }
  // ASSERT_TRUE returns from this helper only, so after a failed press the calling test still runs
  // on to its next line.
  static void Press(const std::string& button) {
    ASSERT_TRUE(UITestDriver::ClickButton("UIDebug/Content/" + button)) << button;
  }
};

TEST_F(DebugPanelsTest, PickersWithNoneTwoAndFiveEntriesFromAOneRowGrid) {
  // The stored indices are set before Open because the first frame reads them for the marking.
  // They cover three cases: 0 with an empty list, 1 as the last of two entries, and 7 outside the
  // valid 0 to 4.
  PreferenceManager::m_DefaultQuorServiceIndex = 0;
  ResourceManager::m_DefaultResourceUrlIndex = 1;
  ResourceManager::m_DefaultWorldInfoIndex = 7;
  Open(Config(0, 2, 5));

  EXPECT_EQ(Logged("QUO服务器地址为空"), 1) << "an empty list gives its message box";
  ASSERT_EQ(Rows(kQuorGrid).size(), 1u) << "and leaves that grid as it was";
  // The stored index 0 is also this row's position, so an unmarked row shows that an empty list
  // skips the marking as well as the filling.
  EXPECT_FALSE(Rows(kQuorGrid)[0].marked);

  const auto resources = Rows(kResourceGrid);
  ASSERT_EQ(resources.size(), 2u) << "one copy of the template row is added for two entries";
  EXPECT_EQ(resources[0].name, "server0");
  EXPECT_EQ(resources[1].name, "server1");
  EXPECT_TRUE(resources[1].shown) << "copies are shown";
  EXPECT_FALSE(resources[0].marked);
  EXPECT_TRUE(resources[1].marked) << "the row of the stored index is marked";

  const auto worlds = Rows(kWorldGrid);
  ASSERT_EQ(worlds.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(worlds[i].name, "world" + std::to_string(i));
    EXPECT_FALSE(worlds[i].marked) << "a stored index beyond the rows marks no row";
  }
  EXPECT_TRUE(ResourceManager::m_AutoCheckGPSCoverBox) << "the first frame's marking switches nothing";
  EXPECT_EQ(Logged("WorldInfo为空"), 0);
}

TEST_F(DebugPanelsTest, FiveRowsAndThreeEntriesHideTheLastTwoAndAClickSelects) {
  UIDebug& overlay = Open(Config(1, 1, 5));
  // The first frame has already made five world rows. Refilling them by hand from three entries
  // keeps indices 0 to 2 shown and hides 3 and 4.
  ResourceManager::m_GameConfig = Config(1, 1, 3);
  overlay.SetWorldInfos();
  const auto worlds = Rows(kWorldGrid);
  ASSERT_EQ(worlds.size(), 5u) << "rows are never removed";
  EXPECT_TRUE(worlds[2].shown);
  EXPECT_FALSE(worlds[3].shown) << "rows 4 and 5 are hidden";
  EXPECT_FALSE(worlds[4].shown);
  // This test stores no world index before this point, so the check rests on a starting index of
  // 0.
  EXPECT_TRUE(worlds[0].marked);

  Press("Buttons/WorldInfoBtn");
  // Copies are named "Row(Clone)", so the name alone does not tell them apart. The test relies on
  // the path finding the first copy, at index 1.
  ASSERT_TRUE(UITestDriver::ClickButton(std::string(kWorldGrid) + "/Row(Clone)/Button"))
      << "the second row, a copy of the template";
  EXPECT_EQ(ResourceManager::m_DefaultWorldInfoIndex, 1);
  EXPECT_FALSE(ResourceManager::m_AutoCheckGPSCoverBox) << "choosing a world switches GPS-based choice off";
  const auto after = Rows(kWorldGrid);
  EXPECT_FALSE(after[0].marked);
  EXPECT_TRUE(after[1].marked) << "only the clicked row is marked";

  Press("Buttons/AddressBtn");
  // The template row keeps the plain name "Row" and is index 0. The world index is 1 by now, so a
  // selection shared between the pickers would fail the last check.
  ASSERT_TRUE(UITestDriver::ClickButton(std::string(kQuorGrid) + "/Row/Button"));
  EXPECT_EQ(PreferenceManager::m_DefaultQuorServiceIndex, 0);
  EXPECT_TRUE(Rows(kQuorGrid)[0].marked);
  EXPECT_EQ(ResourceManager::m_DefaultWorldInfoIndex, 1) << "each picker keeps its own selection";
}

TEST_F(DebugPanelsTest, OneSubViewAtATimeAndTheTwoTestSwitches) {
  UIDebug& overlay = Open(Config(1, 1, 1));
  // The AR scene's settings page, closed as the scene has it.
  auto settings = SceneObject::Create("SettingsPage");
  // The page is made inactive before the component joins it, and the test does not activate it
  // later, so finding it active further down means that the overlay opened it.
  settings->SetActive(false);
  settings->AddComponent<PreferenceManager>();
  const std::string address = "UIDebug/Content/QUORoot";
  const std::string world = "UIDebug/Content/WorldInfoRoot";
  const std::string preference = "UIDebug/Content/PreferenceRoot";
  EXPECT_FALSE(Shown(address) || Shown(world) || Shown(preference)) << "all sub-views start closed";

  Press("Buttons/AddressBtn");
  EXPECT_TRUE(Shown(address));
  // The flag is checked beside the view's active state because the two have to change together on
  // opening and on closing.
  EXPECT_TRUE(overlay.m_ShowAddress);
  Press("Buttons/AddressBtn");
  EXPECT_FALSE(Shown(address)) << "a second press closes it";
  EXPECT_FALSE(overlay.m_ShowAddress);

  // The address view was closed by the second press above, so this press opens it again and gives
  // the world button something to close.
  Press("Buttons/AddressBtn");
  Press("Buttons/WorldInfoBtn");
  EXPECT_FALSE(Shown(address)) << "opening one closes the other";
  EXPECT_TRUE(Shown(world));
  EXPECT_FALSE(overlay.m_ShowAddress);
  EXPECT_TRUE(overlay.m_ShowWorldInfo);
  Press("Buttons/PreferenceBtn");
  EXPECT_TRUE(Shown(preference));
  EXPECT_TRUE(settings->activeSelf()) << "the settings page shows with the preference sub-view";
  EXPECT_FALSE(Shown(world));

  // The value is saved rather than assumed, so the test holds for either starting value. The press
  // comes while the preference view and the settings page are open, which makes their closing
  // visible.
  const bool before = ResourceManager::m_ShowRealWorld;
  Press("Buttons/RealWorldBtn");
  EXPECT_NE(ResourceManager::m_ShowRealWorld, before);
  EXPECT_FALSE(Shown(preference)) << "the real-world switch closes every sub-view";
  EXPECT_FALSE(overlay.m_ShowPreference);
  EXPECT_FALSE(settings->activeSelf()) << "and goes with it";
  Press("Buttons/RealWorldBtn");
  EXPECT_EQ(ResourceManager::m_ShowRealWorld, before) << "two presses give the earlier value back";

  // This button lies directly under Content, not under Buttons. The flag is a static member of
  // UIDebug, so it belongs to the class and not to this overlay.
  Press("hongbaoyu");
  EXPECT_TRUE(UIDebug::triggerHongbaoyu) << "the red-envelope trigger starts with true";
  Press("hongbaoyu");
  EXPECT_FALSE(UIDebug::triggerHongbaoyu);
  EXPECT_TRUE(UITestDriver::ClickButton("UIDebug/Content/ExitBtn"))
      << "the exit button is there and does nothing";
}

class TipBlockTest : public LobbyFixture {};

TEST_F(TipBlockTest, TheTipBlockGivesBothCamerasTheHandsetAngleAndTheSlamStatus) {
  Start(VireSessionStatus::Tracking);
  UIDebug& overlay = *UIDebug::Instance();
  vireCamera_->transform().SetPosition({1.5f, 2.0f, -3.0f});
  SceneObject::Find("ARCamera")->transform().SetPosition({0.25f, 0.0f, 4.0f});

  overlay.AddFrameLogs("dropped\n");
  Frame();
  EXPECT_TRUE(overlay.extra_framelogs.empty()) << "with the tip view hidden the extra lines are dropped";
  EXPECT_EQ(overlay.m_TipResults, "");

  overlay.Show(true);
  overlay.AddFrameLogs("extra line");
  Frame();
  const std::string expected =
      "Vire Camera:\n(Postion X)1.5, (Y)2, (Z)-3\n(Rotation X)0, (Y)0, (Z)0\n"
      "AR Camera:\n(Postion X)0.25, (Y)0, (Z)4\n(Rotation X)0, (Y)0, (Z)0\n"
      "HandsetAngle\n(X)0, (Y)0, (Z)0\n"
      "SLAM Status\tTracking\n"
      "extra line";
  EXPECT_EQ(overlay.m_TipResults, expected);
  EXPECT_EQ(overlay.m_FixedViewText->text(), expected) << "the shown tip view shows it";
  Frame();
  EXPECT_EQ(overlay.m_TipResults, expected.substr(0, expected.size() - std::string("extra line").size()))
      << "extra lines go with one tip block";
}

}  // namespace
}  // namespace uitest
