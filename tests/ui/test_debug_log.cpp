// The debug overlay's shell and log: the eleven-entry list, the 200-character rule in UTF-16 units, the
// log and tip views with their toggles, the clear and close buttons, and lines from other threads.
#include <gtest/gtest.h>

#include <thread>

#include "UIFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/UITestDriver.h"
#include "ui/MessageCode.h"
#include "ui/UIDebug.h"

namespace uitest {
namespace {

using platform::engine::SceneObject;
using platform::ui::UITestDriver;

// These paths serve both as click targets and as the prefix for Checked(), which appends "/Check"
// to reach the tick mark, so a renamed template element has to be changed here too.
constexpr const char* kLogToggle = "UIDebug/Content/ToggleGroup/LogToggle";
constexpr const char* kTipToggle = "UIDebug/Content/ToggleGroup/TipToggle";

class DebugLogTest : public UIFixture {
 protected:
  UIDebug& Overlay() {
    UIDebug* overlay = UIDebug::Instance();
    EXPECT_NE(overlay, nullptr);
    return *overlay;
  }
  // Reads the text on the screen, not the stored list. The two differ while the log view is
  // hidden, and several tests rely on that difference.
  std::string LogView() { return Overlay().m_ScrollViewText->text(); }
  // The toggle's state is read from whether its tick mark object is active, which is what the user
  // sees.
  bool Checked(const char* toggle) {
    return UITestDriver::FindByPath(std::string(toggle) + "/Check")->activeSelf();
  }
  // Repeats a whole string instead of a char, so that a character of several UTF-8 bytes is never
  // cut.
  static std::string Repeat(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
      out += unit;
    return out;
  }
};

TEST_F(DebugLogTest, TheOverlayStartsClosedAndOpensWithBothViews) {
  UIDebug& overlay = Overlay();
  EXPECT_EQ(UIDebug::Instance(), &overlay);
  EXPECT_EQ(overlay.gameObject().name(), "UIDebug");
  EXPECT_TRUE(overlay.gameObject().keptAcrossScenes());
  ASSERT_TRUE(overlay.m_ContentRoot && overlay.m_ScrollView && overlay.m_ScrollViewText &&
              overlay.m_FixedView && overlay.m_FixedViewText && overlay.m_ToggleScrollView &&
              overlay.m_ToggleFixedView)
      << "every element of the template is bound";
  EXPECT_FALSE(overlay.m_ContentRoot->activeSelf()) << "the content starts hidden";
  EXPECT_FALSE(overlay.m_ScrollView->activeSelf());
  EXPECT_FALSE(overlay.m_FixedView->activeSelf());

  // Both texts are set while the overlay is closed, so they can reach the views only through
  // Show(true), which also switches both views on.
  overlay.m_TipResults = "tip text";
  overlay.Log("a");
  overlay.Show(true);
  EXPECT_TRUE(overlay.m_ContentRoot->activeSelf());
  EXPECT_TRUE(overlay.m_ScrollView->activeSelf());
  EXPECT_TRUE(overlay.m_FixedView->activeSelf());
  EXPECT_TRUE(Checked(kLogToggle));
  EXPECT_TRUE(Checked(kTipToggle));
  EXPECT_EQ(LogView(), "a\n\n") << "entries added while closed appear on opening";
  EXPECT_EQ(overlay.m_FixedViewText->text(), "tip text");

  ASSERT_TRUE(UITestDriver::ClickButton("UIDebug/Content/CloseBtn"));
  EXPECT_FALSE(overlay.m_ContentRoot->activeSelf()) << "the close button hides the overlay";
  EXPECT_TRUE(overlay.m_ScrollView->activeSelf()) << "the views keep their state while the content is hidden";
}

TEST_F(DebugLogTest, TheListKeepsTheElevenMostRecentEntriesAndEveryEntryEndsWithTwoLineFeeds) {
  UIDebug& overlay = Overlay();
  overlay.Show(true);
  // Twelve entries are one more than the list holds, so "entry 1" must drop out and entries 2 to
  // 12 remain, oldest first.
  for (int i = 1; i <= 12; ++i)
    overlay.Log("entry " + std::to_string(i));
  std::vector<std::string> expected;
  std::string view;
  for (int i = 2; i <= 12; ++i) {
    expected.push_back("entry " + std::to_string(i));
    view += "entry " + std::to_string(i) + "\n\n";
  }
  EXPECT_EQ(overlay.m_LogResults(), expected) << "the twelfth entry pushes the first out";
  EXPECT_EQ(LogView(), view) << "the shown view is rebuilt on every entry";
}

// One row of the length test: what labels a failure, and shown tells whether the text is expected
// to enter the list.
struct LengthCase {
  std::string what;
  std::string text;
  bool shown;
};

TEST_F(DebugLogTest, LinesLongerThan200Utf16UnitsAreOnlyLogged) {
  // The rows sit on both sides of the limit and rule out other ways of counting. The 200 CJK
  // characters are 600 bytes yet are shown, so bytes are not counted. The 101 characters beyond
  // the basic plane are hidden although 101 is below 200, so characters are not counted either:
  // each takes two UTF-16 units, which gives 202.
  const std::vector<LengthCase> cases = {
      {"200 ASCII characters", Repeat("x", 200), true},
      {"201 ASCII characters", Repeat("y", 201), false},
      {"200 CJK characters (600 bytes)", Repeat("导", 200), true},
      {"201 CJK characters", Repeat("航", 201), false},
      {"100 characters beyond the basic plane (200 units)", Repeat("\xF0\x9F\x98\x80", 100), true},
      {"101 characters beyond the basic plane (202 units)", Repeat("\xF0\x9F\x98\x81", 101), false},
  };
  UIDebug& overlay = Overlay();
  for (const LengthCase& c : cases) {
    // Eleven fillers fill the list exactly and push out what the previous row left. A shown text
    // then drops "filler 0" and puts "filler 1" in front, while a rejected one leaves fillers 0 to
    // 10 as they were.
    for (int i = 0; i < 11; ++i)
      overlay.Log("filler " + std::to_string(i));
    overlay.Log(c.text);
    // Each row repeats a character of its own, so no text is part of another and the count of 1
    // belongs to this row alone.
    EXPECT_EQ(Logged(c.text), 1) << c.what << ": every line reaches the log facade";
    const auto& list = overlay.m_LogResults();
    ASSERT_EQ(list.size(), 11u);
    if (c.shown) {
      EXPECT_EQ(list.back(), c.text) << c.what << " is shown";
      EXPECT_EQ(list.front(), "filler 1") << c.what << " pushes the oldest out";
    } else {
      EXPECT_EQ(list.back(), "filler 10") << c.what << " is not shown";
      EXPECT_EQ(list.front(), "filler 0") << c.what << " does not push an older entry out";
    }
  }
}

TEST_F(DebugLogTest, TheClearButtonEmptiesTheView) {
  UIDebug& overlay = Overlay();
  overlay.Show(true);
  overlay.Log("old one");
  overlay.Log("old two");
  ASSERT_TRUE(UITestDriver::ClickButton("UIDebug/Content/ToggleGroup/ClearLogBtn"));
  // The stored entries and the shown text are checked separately: if only the text were emptied,
  // the old entries would return with the next rebuild.
  EXPECT_TRUE(overlay.m_LogResults().empty());
  EXPECT_EQ(LogView(), "");
  overlay.Log("fresh");
  EXPECT_EQ(LogView(), "fresh\n\n") << "the next entry is shown alone";
}

TEST_F(DebugLogTest, TheViewTogglesFlipTheirViewAndPressedTwiceRestoreIt) {
  UIDebug& overlay = Overlay();
  overlay.Show(true);
  overlay.Log("before");
  ASSERT_TRUE(UITestDriver::ClickButton(kLogToggle));
  EXPECT_FALSE(overlay.m_ScrollView->activeSelf());
  EXPECT_FALSE(Checked(kLogToggle));
  // The entry still joins the list while the view is off; only the text stays stale. Switching the
  // view on again has to rebuild it, or this line would be missing until another entry arrived.
  overlay.Log("while off");
  EXPECT_EQ(LogView(), "before\n\n") << "a hidden view is not rebuilt";
  ASSERT_TRUE(UITestDriver::ClickButton(kLogToggle));
  EXPECT_TRUE(overlay.m_ScrollView->activeSelf()) << "two presses give the earlier state";
  EXPECT_TRUE(Checked(kLogToggle));
  EXPECT_EQ(LogView(), "before\n\nwhile off\n\n") << "entries added while the view was off appear in order";

  // The tip text is a plain field, so the view is checked after it has been switched off and on,
  // the step that brings the new text in.
  overlay.m_TipResults = "frame 12";
  ASSERT_TRUE(UITestDriver::ClickButton(kTipToggle));
  EXPECT_FALSE(overlay.m_FixedView->activeSelf());
  EXPECT_FALSE(Checked(kTipToggle));
  ASSERT_TRUE(UITestDriver::ClickButton(kTipToggle));
  EXPECT_TRUE(overlay.m_FixedView->activeSelf());
  EXPECT_EQ(overlay.m_FixedViewText->text(), "frame 12") << "the tip view shows the last tip text";
  EXPECT_TRUE(overlay.m_ScrollView->activeSelf()) << "the views switch independently";

  overlay.Show(false);
  EXPECT_FALSE(UITestDriver::ClickButton(kLogToggle)) << "a closed overlay cannot be clicked";
}

TEST_F(DebugLogTest, ALineFromAnotherThreadJoinsTheListOnTheMainThread) {
  UIDebug& overlay = Overlay();
  overlay.Show(true);
  engine_.RunFrame();  // the engine knows its main thread from here on
  overlay.Log("main first");
  // The worker is joined before the checks, so its call to Log() has fully returned. If the line
  // is not in the list by then, it is waiting for the main thread and not merely late.
  std::thread worker([&overlay] { overlay.Log("from the segmentation worker"); });
  worker.join();
  EXPECT_EQ(Logged("from the segmentation worker"), 1) << "the facade gets the line at once";
  EXPECT_EQ(overlay.m_LogResults(), std::vector<std::string>{"main first"})
      << "the list is touched on the main thread only";
  // The next frame moves the waiting line into the list and rebuilds the view, behind the entry
  // the main thread had added earlier.
  engine_.RunFrame();
  EXPECT_EQ(overlay.m_LogResults(), (std::vector<std::string>{"main first", "from the segmentation worker"}));
  EXPECT_EQ(LogView(), "main first\n\nfrom the segmentation worker\n\n");
}

TEST_F(DebugLogTest, TheDebugRelayReachesTheOverlay) {
  // Looks the overlay up on each call instead of capturing it, so the relay does nothing when no
  // overlay exists.
  StaticEventCall::UIDebugLogCall = [](const std::string& m) {
    if (UIDebug* overlay = UIDebug::Instance()) overlay->Log(m);
  };
  // For code 9 getMsg() returns an empty string and reports the code through the relay. The list
  // below holds just that report, which shows that the whole way to the overlay works.
  EXPECT_EQ(MessageCode::getMsg(static_cast<MessageCode::MsgCode>(9)), "");
  EXPECT_EQ(Overlay().m_LogResults(), std::vector<std::string>{"msg code msg is null: 9"});
}

TEST_F(DebugLogTest, CloseAllSubViewHidesTheDebugPickers) {
  UIDebug& overlay = Overlay();
  ASSERT_TRUE(overlay.m_QUORoot) << "the template carries the address sub-view";
  SceneObject* picker = overlay.m_QUORoot.get();
  // The object and its flag are both set by hand, because closing has to reset the two together; a
  // flag left true would disagree with the hidden picker.
  picker->SetActive(true);
  overlay.m_ShowAddress = true;
  overlay.CloseAllSubView();
  EXPECT_FALSE(picker->activeSelf());
  EXPECT_FALSE(overlay.m_ShowAddress);
}

}  // namespace
}  // namespace uitest
