// The navigation search panel in a small scene of its own: the recommendation buttons made from the
// recommendation words (a single blank as created), the search against them, the menu buttons, the
// screenshot that hides the main screen's logo and scan button for 0.38 s and a frame, and the side menu's
// drag handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/VireLog.h"
#include "navigation/Drag.h"
#include "navigation/NavigationManager.h"
#include "navigation/NavigationUIController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/AppStatics.h"

namespace {

using platform::engine::EngineLog;
using platform::engine::Handle;
using platform::engine::LogType;
using platform::engine::SceneObject;

// Each test builds its scene through Scene(), then presses buttons or sends drag events and runs
// frames by hand. Results are read from the objects' active flags, the components' counters and
// the log lines gathered in log_.
class SearchPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static state outlives a single test, so it is reset before and after each one.
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    // Logged() reads the same list, so both sides take the mutex; a line may then arrive from
    // another thread while a test is counting.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType) {
      std::lock_guard lock(mutex_);
      log_.push_back(m);
    });
    engine_.screen().SetResolution(320, 240);
  }
  void TearDown() override {
    // The subscribed callback holds `this`, so it must be removed before the fixture and its log_
    // are destroyed.
    EngineLog::Global().Unsubscribe(logId_);
    AppStatics::ResetAll();
  }

  static Handle<SceneObject> Child(SceneObject& parent, const std::string& name) {
    Handle<SceneObject> child = SceneObject::Create(name);
    child->transform().SetParent(&parent.transform(), false);
    return child;
  }
  static platform::ui::Button& ButtonOn(SceneObject& object) {
    return object.AddComponent<platform::ui::Button>();
  }

  // The scene: the main screen's logo and scan button, the search box with `buttons` recommendation
  // buttons under "Image/Grid", the destination panel, the mask, the menu buttons and the side menu.
  NavigationUIController& Scene(int buttons) {
    // The logo and the scan button are not assigned to the panel below, unlike the mask and the
    // two panels, so their object names matter to the test of the screenshot.
    Handle<SceneObject> lobby = SceneObject::Create("UILobby");
    logo_ = Child(*lobby, "Logo");
    scan_ = Child(*lobby, "ScanBtn");
    search_ = SceneObject::Create("SearchPanel");
    Handle<SceneObject> grid = Child(*Child(*search_, "Image"), "Grid");
    for (int i = 0; i < buttons; ++i) {
      Handle<SceneObject> button = Child(*grid, "Btn" + std::to_string(i));
      ButtonOn(*button);
      // The starting text differs from the recommendation word, so a test can see that the panel
      // has replaced it with " ".
      Child(*button, "Text")->AddComponent<platform::ui::Text>().SetText("old");
      recommend_.push_back(button);
    }
    destinationPanel_ = SceneObject::Create("DestinationPanel");
    mask_ = SceneObject::Create("Mask");
    mask_->SetActive(false);
    Handle<SceneObject> menu = SceneObject::Create("Menu");
    // The order fixes the indexes used below and in the tests: 0 shows the search box, 1
    // recommends, 2 opens settings, 3 searches, 4 is voice and 5 takes the photograph.
    for (const char* name : {"ShowSearchBox", "Recommend", "Settings", "Search", "Voice", "Photograph"})
      menuButtons_.push_back(Handle<platform::ui::Button>(&ButtonOn(*Child(*menu, name))));
    field_ =
        Handle<platform::ui::InputField>(&Child(*menu, "Field")->AddComponent<platform::ui::InputField>());
    drag_ = &SceneObject::Create("SideMenu")->AddComponent<Drag>();

    auto& panel = SceneObject::Create("Navigation")->AddComponent<NavigationUIController>();
    panel.SearchPanel = search_;
    panel.DestinationPanel = destinationPanel_;
    panel.m_mask = mask_;
    panel.m_btnShowSearchBox = menuButtons_[0];
    panel.m_btnIntelligentRecommendation = menuButtons_[1];
    panel.m_btnSettings = menuButtons_[2];
    panel.m_btnSearch = menuButtons_[3];
    panel.m_btnVoiceAsistant = menuButtons_[4];
    panel.m_btnPhotograph = menuButtons_[5];
    panel.m_destination = field_;
    // The fields must be filled before this frame, because the panel's Start runs in it and finds
    // the buttons and panels through them.
    engine_.RunFrame();  // Start
    return panel;
  }
  // Counts whole lines that are equal to the text; a line that merely contains it is not counted.
  int Logged(const std::string& line) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(log_.begin(), log_.end(), line));
  }

  // Declared before the handles, so it is destroyed after them, and it already exists when SetUp
  // sets the resolution.
  platform::engine::Engine engine_;
  Handle<SceneObject> logo_, scan_, search_, destinationPanel_, mask_;
  std::vector<Handle<SceneObject>> recommend_;
  std::vector<Handle<platform::ui::Button>> menuButtons_;
  Handle<platform::ui::InputField> field_;
  Drag* drag_ = nullptr;
  int logId_ = 0;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

// Three buttons meet a list of one word, so one is shown and two are hidden. The search is then
// tried from the search button and from the recommendation button, and last the menu buttons are
// checked for their effect on the side menu.
TEST_F(SearchPanelTest, OneBlankRecommendationButtonAndASearchOnlyForItsWord) {
  NavigationUIController& panel = Scene(3);
  EXPECT_EQ(NavigationUIController::Instance(), &panel);
  ASSERT_EQ(panel.RecommendBtns.size(), 3u) << "the buttons are the grid's children";
  EXPECT_TRUE(recommend_[0]->activeSelf()) << "one button per recommendation word";
  EXPECT_FALSE(recommend_[1]->activeSelf()) << "the buttons without a word stay hidden";
  EXPECT_FALSE(recommend_[2]->activeSelf());
  EXPECT_EQ(recommend_[0]->transform().Find("Text")->gameObject().GetComponent<platform::ui::Text>()->text(),
            " ")
      << "the list as created holds a single blank";
  EXPECT_EQ(panel.width, 320);
  EXPECT_EQ(panel.height, 240);

  struct Case {
    const char* word;
    bool found;
  };
  // The word must match exactly and is not trimmed: two blanks are not found although one blank
  // is, and an empty field does not count as a blank.
  for (const Case& c : {Case{"Hall", false}, Case{"", false}, Case{"  ", false}, Case{" ", true}}) {
    SCOPED_TRACE(std::string("\"") + c.word + "\"");
    // A found word hides both panels, so they are shown again before each search; otherwise a
    // hidden panel could be left over from an earlier one.
    search_->SetActive(true);
    destinationPanel_->SetActive(true);
    field_->SetTextWithoutNotify(c.word);
    // The log grows over the cases, so the notice is checked as one more than before, or none more
    // for the found word.
    const int notices = Logged(NavigationUIController::kNotFoundNotice);
    ASSERT_TRUE(menuButtons_[3]->Press()) << "the search button searches the field's word";
    EXPECT_EQ(search_->activeSelf(), !c.found);
    EXPECT_EQ(destinationPanel_->activeSelf(), !c.found) << "a word of the list hides both panels";
    EXPECT_EQ(Logged(NavigationUIController::kNotFoundNotice), notices + (c.found ? 0 : 1))
        << "any other word shows the notice";
    EXPECT_FALSE(NavigationManager::m_IsNavigating) << "a search never starts a navigation";
  }

  search_->SetActive(true);
  destinationPanel_->SetActive(true);
  ASSERT_TRUE(recommend_[0]->GetComponent<platform::ui::Button>()->Press());
  EXPECT_FALSE(search_->activeSelf()) << "the blank button searches its word";
  EXPECT_FALSE(destinationPanel_->activeSelf());

  ASSERT_TRUE(menuButtons_[0]->Press());
  EXPECT_TRUE(search_->activeSelf()) << "the search-box button shows the search box";
  engine_.RunFrame();  // the return step runs after no delay, within the next frame
  // Read after the frame above, so that a step caused by the search-box button is not counted with
  // the presses below. Those are three, but the voice button adds no step, hence backs + 2.
  const int backs = drag_->backSteps;
  menuButtons_[1]->Press();
  menuButtons_[2]->Press();
  menuButtons_[4]->Press();
  engine_.RunFrame();
  EXPECT_EQ(drag_->backSteps, backs + 2) << "recommendation and settings return the side menu";
  EXPECT_EQ(drag_->lastPositions, Drag::kBackPositions);
}

TEST_F(SearchPanelTest, AScreenshotHidesTheLogoAndScanButtonFor038SecondsAndAFrame) {
  NavigationUIController& panel = Scene(1);
  scan_->SetActive(true);
  const double start = engine_.clock().time();
  ASSERT_TRUE(menuButtons_[5]->Press());
  EXPECT_FALSE(logo_->activeSelf());
  EXPECT_FALSE(scan_->activeSelf());
  EXPECT_TRUE(mask_->activeSelf()) << "the mask shows while the screenshot is taken";
  // -1 means not yet restored. The loop notes the time of the first frame in which the logo is
  // visible and gives up after 200 frames, so a logo that stays hidden fails the check below
  // instead of hanging the test.
  double restored = -1;
  for (int i = 0; i < 200 && restored < 0; ++i) {
    engine_.RunFrame();
    if (logo_->activeSelf()) restored = engine_.clock().time() - start;
  }
  ASSERT_GE(restored, 0) << "the logo comes back";
  EXPECT_GE(restored, NavigationUIController::kScreenshotDelaySeconds);
  // Two frames of allowance: the delay can end between two frames and is noticed at the next, and
  // one further frame passes before the restore. With frames of 0.02 s the limit would be 0.38 +
  // 0.04 = 0.42 s.
  EXPECT_LE(restored,
            NavigationUIController::kScreenshotDelaySeconds + 2 * engine_.clock().deltaTime() + 1e-6);
  EXPECT_TRUE(scan_->activeSelf());
  EXPECT_FALSE(mask_->activeSelf());
  EXPECT_EQ(panel.screenshots, 1);
  // A PNG starts with a signature of 8 bytes whose second is 'P', so more than 8 bytes means that
  // data follows it.
  ASSERT_GT(panel.lastScreenshotPng.size(), 8u) << "the screen is encoded as PNG";
  EXPECT_EQ(panel.lastScreenshotPng[1], 'P');
}

// The count goes 0, 1, 2: nothing during the first drag, one step in the frames after its end, and
// one more directly in the next OnBeginDrag, with no frame between.
TEST_F(SearchPanelTest, TheSideMenuEjectsOnceADragHasEndedAndStaysSoForLaterDrags) {
  Scene(0);
  platform::ui::PointerEventData event;
  drag_->OnBeginDrag(event);
  drag_->OnDrag(event);
  engine_.RunFrames(3);
  EXPECT_EQ(drag_->ejectSteps, 0) << "the first drag ejects only when it ends";
  drag_->OnEndDrag(event);
  engine_.RunFrames(2);
  EXPECT_EQ(drag_->ejectSteps, 1);
  EXPECT_EQ(drag_->lastPositions, Drag::kEjectPositions);
  drag_->OnBeginDrag(event);
  EXPECT_EQ(drag_->ejectSteps, 2) << "the end flag is never cleared: a later drag ejects at once";
  // The end flag is still set here, yet the menu can be returned: the last positions are the back
  // positions after two frames.
  drag_->BackMenu();
  engine_.RunFrames(2);
  EXPECT_EQ(drag_->lastPositions, Drag::kBackPositions);
}

}  // namespace
