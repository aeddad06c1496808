// Message boxes, notices and the scan-result texts: the box pool, OK answers, the deduplicated notice
// line and its hide timer on the simulated engine clock, and the two text tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "UIFixture.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"
#include "ui/MessageCode.h"
#include "ui/UIMessageBox.h"

namespace uitest {
namespace {

using platform::engine::SceneObject;
using platform::ui::RectTransform;
using platform::ui::Text;
using platform::ui::UITestDriver;

// Wraps the message box service with short ways to read what is on screen. The tests reach into
// its pool and its two text lines directly, so renaming those members or the template's objects
// breaks them.
class MessageBoxTest : public UIFixture {
 protected:
  // At the switch's default of 0 the texts go to the log and nothing is drawn. Tests that click a
  // box or read the notice line have to call this before they show the text.
  void DrawBoxes() { VireSwitch::switchData().vireMessageBoxLog = 1; }
  // EXPECT is used here because the ASSERT macros of GoogleTest return without a value and so work
  // only in functions that return void.
  UIMessageBox& Service() {
    UIMessageBox* service = UIMessageBox::Instance();
    EXPECT_NE(service, nullptr) << "the service always exists once asked for";
    return *service;
  }
  // Relies on the template giving the box a direct child named "Text" that carries the Text
  // component.
  static std::string BoxText(SceneObject& box) {
    return box.transform().Find("Text")->gameObject().GetComponent<Text>()->text();
  }
  std::string Notice() { return Service().m_NoticeTip->text(); }
};

TEST_F(MessageBoxTest, TheServiceIsMadeOnceFromItsTemplateAndKeptAcrossScenes) {
  UIMessageBox& service = Service();
  EXPECT_EQ(UIMessageBox::Instance(), &service) << "later calls answer the same instance";
  SceneObject& root = service.gameObject();
  EXPECT_EQ(root.name(), "UIMessageBox");
  EXPECT_TRUE(root.keptAcrossScenes()) << "the service survives scene changes";
  ASSERT_EQ(service.m_NormalBoxPool.size(), 1u) << "the pool starts with the template's own box";
  SceneObject* box = service.m_NormalBoxPool[0].get();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name(), "NormalClone");
  EXPECT_FALSE(box->activeSelf()) << "the template box starts hidden";
  ASSERT_TRUE(service.m_NoticeTip);
  ASSERT_TRUE(service.m_ErrorTip);
  EXPECT_EQ(service.m_NoticeTip->text(), "");
  EXPECT_TRUE(service.m_NoticeTip->gameObject().activeSelf())
      << "both lines are shown (empty lines draw nothing)";
  EXPECT_TRUE(service.m_ErrorTip->gameObject().activeSelf());
  EXPECT_EQ(SceneObject::Find("UIMessageBox").get(), &root);

  // The line is filled first, since it starts empty and the check would otherwise hold even if
  // HideErrorTip did nothing.
  service.m_ErrorTip->SetText("stale");
  service.HideErrorTip();
  EXPECT_EQ(service.m_ErrorTip->text(), "") << "HideErrorTip empties the error line";
}

// The rule for repeated notices compares the new text with the text on the line. Undrawn notices
// never reach the line, so "hello" is compared with "" both times and logged twice, while an empty
// notice matches and is dropped.
TEST_F(MessageBoxTest, WithTheDefaultSwitchEveryTextIsOnlyLogged) {
  UIMessageBox& service = Service();
  int answers = 0;
  service.ShowMessageBox(UIMessageBox::Type::Normal, "config missing", [&](bool) { ++answers; });
  EXPECT_EQ(Logged("config missing"), 1) << "a box text is logged";
  EXPECT_FALSE(service.m_NormalBoxPool[0]->activeSelf()) << "no box is drawn while the switch is 0";
  // The click by path reports failure for a hidden box, and the answer count staying at 0 shows
  // that the callback did not run by some other way either.
  EXPECT_FALSE(UITestDriver::ClickButton("UIMessageBox/NormalClone/Button"))
      << "a hidden box cannot be answered";
  EXPECT_EQ(answers, 0);

  service.ShowNotice("hello", 3);
  service.ShowNotice("hello", 3);
  EXPECT_EQ(Logged("hello"), 2) << "the notice line stays empty, so a repeated text is logged each time";
  EXPECT_EQ(Notice(), "");
  service.ShowNotice("", 3);
  EXPECT_EQ(Logged(""), 0) << "only the empty text equals the empty line and is dropped";
  EXPECT_FALSE(service.IsInvoking("HideNotice")) << "no hide timer without a drawn notice";
}

TEST_F(MessageBoxTest, AnOkClickAnswersTrueOnceAndFreesTheBox) {
  DrawBoxes();
  UIMessageBox& service = Service();
  // Collecting the answers in a list checks both their number and their value: a second call or a
  // false would make it differ from {true}.
  std::vector<bool> answers;
  service.ShowMessageBox(UIMessageBox::Type::Normal, "Pick a service",
                         [&](bool ok) { answers.push_back(ok); });
  SceneObject& box = *service.m_NormalBoxPool[0];
  EXPECT_TRUE(box.activeSelf());
  EXPECT_EQ(BoxText(box), "Pick a service");
  ASSERT_TRUE(UITestDriver::ClickButton("UIMessageBox/NormalClone/Button"));
  EXPECT_EQ(answers, std::vector<bool>{true}) << "the callback gets true once";
  EXPECT_FALSE(box.activeSelf()) << "OK hides the box";

  // The next box reuses the freed one and replaces its listener: the old callback does not run again.
  service.ShowMessageBox(UIMessageBox::Type::Normal, "no answer wanted", nullptr);
  // The pool still holds one box, so this text went into the box just freed. Its click leaves the
  // answer count at 1, which shows that the earlier callback is no longer attached.
  EXPECT_EQ(service.m_NormalBoxPool.size(), 1u);
  EXPECT_EQ(BoxText(box), "no answer wanted");
  ASSERT_TRUE(UITestDriver::ClickButton("UIMessageBox/NormalClone/Button"));
  EXPECT_EQ(answers.size(), 1u) << "a box without a callback calls nothing";
  EXPECT_FALSE(box.activeSelf()) << "a box without a callback still hides on OK";
}

// The pool grows only when no box is free. Three boxes open together need two copies, and once all
// are answered three more texts fit without another.
TEST_F(MessageBoxTest, BoxesShownTogetherGrowThePoolAndAreReusedInPoolOrder) {
  DrawBoxes();
  UIMessageBox& service = Service();
  std::vector<std::string> answered;
  for (const char* text : {"one", "two", "three"}) {
    // The text pointer is captured by value because the loop variable changes on each round. A
    // capture by reference would not keep each box's own text. The pointers stay valid since they
    // point to string literals.
    service.ShowMessageBox(UIMessageBox::Type::Normal, text,
                           [&answered, text](bool) { answered.push_back(text); });
  }
  ASSERT_EQ(service.m_NormalBoxPool.size(), 3u) << "the template box and two copies";
  std::vector<SceneObject*> boxes;
  for (const auto& box : service.m_NormalBoxPool)
    boxes.push_back(box.get());
  const auto* parent = boxes[0]->transform().parent();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(boxes[i]->activeSelf()) << "box " << i << " is shown";
    EXPECT_EQ(boxes[i]->transform().parent(), parent) << "copies sit under the template box's parent";
    EXPECT_EQ(BoxText(*boxes[i]), (std::vector<std::string>{"one", "two", "three"})[i]);
  }
  EXPECT_EQ(RectTransform::Of(*boxes[2])->anchoredPosition(), platform::engine::Vector2(0, 0))
      << "a copy is placed at anchored position (0, 0)";

  // Answer them out of order; each answer runs its own box's callback.
  for (std::size_t i : {1u, 0u, 2u}) {
    // The button is reached through its own box and not by path, because the path used in the
    // other tests names the template's box and would not single out a copy.
    ASSERT_TRUE(UITestDriver::ClickButton(
        *boxes[i]->transform().Find("Button")->gameObject().GetComponent<platform::ui::Button>()));
  }
  EXPECT_EQ(answered, (std::vector<std::string>{"two", "one", "three"}));

  // The boxes were freed in the order 1, 0, 2, yet "four" must land in box 0. Reuse goes by
  // position in the pool, not by which box was freed first.
  for (const char* text : {"four", "five", "six"})
    service.ShowMessageBox(UIMessageBox::Type::Normal, text, nullptr);
  ASSERT_EQ(service.m_NormalBoxPool.size(), 3u) << "free boxes are reused, no new copies";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(service.m_NormalBoxPool[i].get(), boxes[i]) << "the pool keeps its order";
    EXPECT_EQ(BoxText(*boxes[i]), (std::vector<std::string>{"four", "five", "six"})[i])
        << "reused in pool order";
  }
}

TEST_F(MessageBoxTest, AnUnknownBoxTypeIsLoggedAndShowsNothing) {
  DrawBoxes();
  UIMessageBox& service = Service();
  // 3 is a value for which GetBox has no pool. The unknown kind costs the box, not the text: the
  // log gets the text and an error, and the pool stays as it was.
  const auto other = static_cast<UIMessageBox::Type>(3);
  EXPECT_EQ(service.GetBox(other), nullptr);
  service.ShowMessageBox(other, "odd kind", nullptr);
  EXPECT_EQ(Logged("odd kind"), 1) << "the text is still logged";
  EXPECT_TRUE(ErrorLogged("unknown box type 3"));
  EXPECT_FALSE(service.m_NormalBoxPool[0]->activeSelf());
  EXPECT_EQ(service.m_NormalBoxPool.size(), 1u);
}

// A repeat of the text on the line is dropped before it touches the hide timer. The repeat comes
// 1.5 s after the first call, so a restarted timer would keep the notice up until 4.5 s instead of
// 3 s.
TEST_F(MessageBoxTest, ANoticeStaysThreeSecondsOfEngineTimeAndIsNotExtendedByTheSameText) {
  DrawBoxes();
  UIMessageBox& service = Service();
  // Moves the clock off its start, so the 3 s are measured from the call and not from time zero.
  engine_.RunFrames(3);
  const double shownAt = Now();
  service.ShowNotice("Fetching the route", 3);
  EXPECT_EQ(Notice(), "Fetching the route");
  EXPECT_EQ(Logged("Fetching the route"), 1);

  RunUntil(shownAt + 1.5);
  service.ShowNotice("Fetching the route", 3);
  EXPECT_EQ(Logged("Fetching the route"), 1) << "the same text on screen is dropped without a log line";

  // The hide timer acts on whole frames, so the exact 3 s mark may fall on either side of a frame.
  // Checking 1.5 frames before and after leaves room for that and still pins the time closely.
  const double frame = platform::engine::EngineClock::kDefaultFrameTime;
  RunUntil(shownAt + 3 - 1.5 * frame);
  EXPECT_EQ(Notice(), "Fetching the route") << "the notice is up until 3 s after its call";
  RunUntil(shownAt + 3 + 1.5 * frame);
  EXPECT_EQ(Notice(), "") << "the repeat did not extend the display time";

  service.ShowNotice("Fetching the route", 3);
  EXPECT_EQ(Notice(), "Fetching the route") << "once the line is empty the same text shows again";
  EXPECT_EQ(Logged("Fetching the route"), 2);
}

// The second notice comes 2 s after the first. If the first timer were left running it would clear
// the line at 3 s, after only 1 s of the second text; with it cancelled the line clears at about 5
// s.
TEST_F(MessageBoxTest, ASecondNoticeReplacesTheFirstAndGetsItsOwnThreeSeconds) {
  DrawBoxes();
  UIMessageBox& service = Service();
  engine_.RunFrame();
  const double first = Now();
  service.ShowNotice("Finished scanning", 3);
  RunUntil(first + 2);
  // Read from the clock again instead of using first + 2, since RunUntil advances by frames and
  // may stop a little past the time asked for.
  const double second = Now();
  service.ShowNotice("Route failed", 3);
  EXPECT_EQ(Notice(), "Route failed");
  const double frame = platform::engine::EngineClock::kDefaultFrameTime;
  RunUntil(first + 3 + 1.5 * frame);
  EXPECT_EQ(Notice(), "Route failed") << "the first notice's timer was cancelled";
  RunUntil(second + 3 - 1.5 * frame);
  EXPECT_EQ(Notice(), "Route failed");
  RunUntil(second + 3 + 1.5 * frame);
  EXPECT_EQ(Notice(), "") << "the second notice hides 3 s after its own call";
}

// The service's observer hears each text as the log gets it: every one while nothing is drawn, and a notice
// equal to the one on the line not at all; whether it was drawn follows the build switch.
TEST_F(MessageBoxTest, ItsObserverIsToldEachTextAsItIsLoggedAndWhetherItWasDrawn) {
  // One report as the observer received it. The defaulted comparison lets whole lists be compared,
  // so order, kind, text and drawn flag are checked together.
  struct Told {
    UIMessageBox::Said said;
    std::string text;
    bool drawn;
    bool operator==(const Told&) const = default;
  };
  // The undrawn pass comes first because DrawBoxes only turns the switch on; in the other order
  // both passes would draw.
  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn ? "drawn" : "only logged");
    if (drawn) DrawBoxes();
    std::vector<Told> told;
    // The observer writes into a list that lives for one pass. ResetStatics at the end of the pass
    // removes the observer before that list is destroyed.
    UIMessageBox::Told = [&told](UIMessageBox::Said said, const std::string& text, bool shown) {
      told.push_back({said, text, shown});
    };
    UIMessageBox& service = Service();
    // Both passes write to the same log, so the count is taken as a difference: 2 new lines when
    // nothing is drawn, 1 when the repeat is dropped.
    const int loggedBefore = Logged("weak texture");
    service.ShowNotice("weak texture", 3);
    service.ShowNotice("weak texture", 3);
    service.ShowMessageBox(UIMessageBox::Type::Normal, "config missing", nullptr);
    const std::vector<Told> expected =
        drawn ? std::vector<Told>{{UIMessageBox::Said::Notice, "weak texture", true},
                                  {UIMessageBox::Said::Box, "config missing", true}}
              : std::vector<Told>{{UIMessageBox::Said::Notice, "weak texture", false},
                                  {UIMessageBox::Said::Notice, "weak texture", false},
                                  {UIMessageBox::Said::Box, "config missing", false}};
    EXPECT_EQ(told, expected) << "one report a text logged: a notice already on the line is neither";
    EXPECT_EQ(Logged("weak texture") - loggedBefore, drawn ? 1 : 2) << "the log got the same texts";
    UIMessageBox::ResetStatics();
    EXPECT_FALSE(UIMessageBox::Told) << "a new app run starts without an observer";
  }
}

TEST_F(MessageBoxTest, WithoutItsTemplateTheServiceStillLogsEveryText) {
  const auto empty = std::filesystem::temp_directory_path() / "vessa_ui_no_templates";
  std::filesystem::create_directories(empty);
  // The empty root must be set before the first Service() call, because the service reads its
  // template once, when it is made.
  engine_.resources().SetRoot(empty);
  DrawBoxes();
  UIMessageBox& service = Service();
  EXPECT_TRUE(ErrorLogged("Prefabs/UI/UIMessageBox")) << "the missing template is reported";
  EXPECT_TRUE(service.m_NormalBoxPool.empty());
  // Drawing is switched on here, so these calls take the path that would normally fill a box and
  // the notice line, with neither available. They must still log and not fail.
  service.ShowMessageBox(UIMessageBox::Type::Normal, "still logged", nullptr);
  service.ShowNotice("notice logged", 3);
  EXPECT_EQ(Logged("still logged"), 1);
  EXPECT_EQ(Logged("notice logged"), 1);
  std::filesystem::remove_all(empty);
}

// One code with its name and its text in each of the two tables.
struct MsgCase {
  MessageCode::MsgCode code;
  std::string name;
  std::string testText;
  std::string normalText;
};

TEST_F(UIFixture, ScanResultTextsComeFromTheTableInForce) {
  const std::vector<MsgCase> cases = {
      {MessageCode::MsgCode::Success, "Success", "Finished scanning the scene, please enjoy the journey!",
       "Finished scanning the scene, please enjoy the journey!"},
      {MessageCode::MsgCode::Fail, "Fail",
       "The scene is confusing, please move around and try scanning again!",
       "The scene is confusing, please move around and try scanning again!"},
      {MessageCode::MsgCode::ACCTooLarge, "ACCTooLarge", "GPS/LBS ACC太大>20m",
       "Please move to have a better GPS signal"},
  };
  // Success and Fail read the same in both tables; ACCTooLarge alone shows which table was used.
  // The flag is switched between two calls for the same code, so getMsg must look at it each time.
  for (const MsgCase& c : cases) {
    EXPECT_EQ(MessageCode::NameOf(c.code), c.name);
    MessageCode::IS_TEST_VERSION = true;
    EXPECT_EQ(MessageCode::getMsg(c.code), c.testText) << c.name << " in the test table";
    MessageCode::IS_TEST_VERSION = false;
    EXPECT_EQ(MessageCode::getMsg(c.code), c.normalText) << c.name << " in the normal table";
  }
  // The sizes tie the tables to the cases above: a text added to either table fails here until the
  // count, and with it the list of cases, is brought up to date.
  EXPECT_EQ(MessageCode::msgTestDic().size(), 3u);
  EXPECT_EQ(MessageCode::msgDic().size(), 3u);
}

TEST_F(UIFixture, AMissingTextGoesToTheDebugRelayAndAnswersEmpty) {
  std::vector<std::string> debug;
  // The relay holds a reference to the local list, so it is cleared before the test ends. Clearing
  // it also sets up the last check, where a code without a text has nowhere to be reported.
  StaticEventCall::UIDebugLogCall = [&](const std::string& m) { debug.push_back(m); };
  EXPECT_EQ(MessageCode::getMsg(static_cast<MessageCode::MsgCode>(7)), "");
  EXPECT_EQ(debug, std::vector<std::string>{"msg code msg is null: 7"});
  StaticEventCall::UIDebugLogCall = nullptr;
  EXPECT_EQ(MessageCode::getMsg(static_cast<MessageCode::MsgCode>(7)), "")
      << "without a relay it is only empty";
}

}  // namespace
}  // namespace uitest
