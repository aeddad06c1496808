// Pointer events through the event system: hits, blocking, clicks, drags and pointer-over-UI.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UITestScene.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITestDriver.h"

namespace {

using namespace uitest;
using ::testing::ElementsAre;
using ui::UITestDriver;

// Sends taps, touches and pointer moves at a scene of overlapping elements and checks which object
// reacts, in which order, and when nothing may react. Queued input takes effect when a frame runs,
// while the test driver and the ray-cast queries are called directly and return their answer.
// Buttons made by the shared scene add their name to clicks, so most tests compare that list. A
// second suite at the end clones a panel and checks that the copy keeps its layout but reports no
// clicks.
class EventSystemTest : public ::testing::Test, public UITestScene {};

TEST_F(EventSystemTest, TapClicksTheButtonUnderThePointerOnce) {
  MakeButton("Ok", {540, 1000});
  MakeButton("Cancel", {540, 600});
  engine.RunFrame();
  // The point is 20 px right of and 10 px above Ok's centre, so the hit has to come from the
  // button's rectangle and not from an exact match of its position.
  Tap({560, 1010});
  EXPECT_EQ(clicks, std::vector<std::string>{"Ok"}) << "a tap must click exactly the button under it, once";
  Tap({900, 2000});
  EXPECT_EQ(clicks.size(), 1u) << "a tap on empty screen must click nothing";
}

TEST_F(EventSystemTest, ButtonOnAnInactivePanelCannotBeClicked) {
  auto panel = Box("Panel", {540, 1170}, {1080, 2340});
  MakeButton("Ok", {540, 1000}, panel.get());
  engine.RunFrame();
  panel->SetActive(false);

  Tap({540, 1000});
  EXPECT_TRUE(clicks.empty()) << "a button on an inactive panel must not react to a tap";
  // The result converts to bool and carries a reason. Checking the reason tells a refusal for
  // inactivity from one for a path that was not found.
  const auto refused = UITestDriver::ClickButton("Canvas/Panel/Ok");
  EXPECT_FALSE(refused) << "the test click must refuse an inactive button";
  EXPECT_NE(refused.reason.find("not active"), std::string::npos) << refused.reason;
  EXPECT_FALSE(UITestDriver::PressAt({540, 1000}));
  EXPECT_TRUE(clicks.empty());

  panel->SetActive(true);
  // The driver's click and the tap below each add one entry, hence two times "Ok" at the end.
  EXPECT_TRUE(UITestDriver::ClickButton("Canvas/Panel/Ok"))
      << "the same button must click once its panel shows";
  Tap({540, 1000});
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Ok"}));
}

TEST_F(EventSystemTest, NonInteractableOrDisabledButtonsIgnoreClicks) {
  ui::Button& ok = MakeButton("Ok", {540, 1000});
  engine.RunFrame();
  ok.SetInteractable(false);
  Tap({540, 1000});
  EXPECT_TRUE(clicks.empty()) << "a non-interactable button must not run its listeners";
  const auto refused = UITestDriver::ClickButton("Canvas/Ok");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.reason.find("not interactable"), std::string::npos) << refused.reason;

  // Interactable and enabled are separate flags. The first is restored before the second is
  // cleared, so the refusal can only come from the disabled component.
  ok.SetInteractable(true);
  ok.SetEnabled(false);
  EXPECT_FALSE(UITestDriver::ClickButton("Canvas/Ok")) << "a disabled button must refuse the test click";
  EXPECT_FALSE(UITestDriver::ClickButton("Canvas/Missing")) << "a missing path must be refused";
  EXPECT_TRUE(clicks.empty());

  ok.SetEnabled(true);
  // This also removes the listener that fills clicks. The driver still returns true, so its result
  // says that the button took the click, not that a listener ran.
  ok.onClick().RemoveAllListeners();
  EXPECT_TRUE(UITestDriver::ClickButton("Canvas/Ok"));
  EXPECT_TRUE(clicks.empty()) << "removed listeners must not run";
}

TEST_F(EventSystemTest, FrontMostElementTakesThePressAndBlocksWhatIsBehind) {
  MakeButton("Behind", {540, 1000});
  auto cover = Box("Cover", {540, 1000}, {400, 400});  // later sibling: drawn on top
  // Label shares the centre point with Cover and Behind. With its ray-cast flag off it must
  // neither appear among the hits nor hide Cover, which leaves two hits of three elements.
  auto label = Box("Label", {540, 1000}, {50, 50}, cover.get());
  label->GetComponent<ui::Image>()->SetRaycastTarget(false);
  engine.RunFrame();

  const auto hits = events->RaycastAll({540, 1000});
  ASSERT_EQ(hits.size(), 2u) << "targets off the ray-cast must not be hit";
  EXPECT_EQ(hits[0].gameObject->name(), "Cover") << "the later-drawn element must come first";
  EXPECT_EQ(hits[1].gameObject->name(), "Behind");
  Tap({540, 1000});
  EXPECT_TRUE(clicks.empty()) << "an element on top must block the button behind it";

  // A second canvas with a higher sorting order is in front of the first.
  ui::Canvas& overlay = ui::UIObject::CreateCanvas("Overlay");
  overlay.SetSortingOrder(5);
  Box("Popup", {540, 1000}, {100, 100}, &overlay.gameObject());
  EXPECT_EQ(events->RaycastAll({540, 1000}).front().gameObject->name(), "Popup")
      << "a canvas with a higher sorting order must be in front";

  // Cover and Popup each lie in front of Behind at this point, so both must go before the tap can
  // reach the button.
  cover->SetActive(false);
  overlay.gameObject().SetActive(false);
  Tap({540, 1000});
  EXPECT_EQ(clicks, std::vector<std::string>{"Behind"}) << "once the cover is gone the button must click";
}

TEST_F(EventSystemTest, PointerOverUiFollowsWhatIsUnderThePointer) {
  // The panel covers y from 0 to 600 over the full width, so (100, 100) lies on it and (100, 1500)
  // lies above it.
  auto panel = Box("Panel", {540, 300}, {1080, 600});
  engine.RunFrame();
  engine.input().QueuePointerMove({100, 100});
  engine.RunFrame();
  EXPECT_TRUE(events->IsPointerOverGameObject()) << "the pointer over a panel must count as over the UI";
  engine.input().QueuePointerMove({100, 1500});
  engine.RunFrame();
  EXPECT_FALSE(events->IsPointerOverGameObject()) << "the pointer over empty screen must not count";
  // This query takes its own position: the pointer itself is still at (100, 1500), off the panel.
  // The checks below can therefore follow each change without running a frame.
  EXPECT_TRUE(events->IsPointerOverUI({100, 100}));
  panel->GetComponent<ui::Image>()->SetRaycastTarget(false);
  EXPECT_FALSE(events->IsPointerOverUI({100, 100})) << "an element that is no ray-cast target must not count";
  // The panel becomes a target again first, so that only the disabled canvas can explain the next
  // result.
  panel->GetComponent<ui::Image>()->SetRaycastTarget(true);
  canvas->SetEnabled(false);
  EXPECT_FALSE(events->IsPointerOverUI({100, 100})) << "a disabled canvas must not count";
}

TEST_F(EventSystemTest, PressReleaseAndDragReachTheHandlersInOrder) {
  std::vector<std::string> log;
  auto pad = Box("Pad", {540, 1000}, {400, 400});
  // The recorder is given the address of the local log, so log must stay alive for as long as Pad
  // can receive events.
  pad->AddComponent<PointerRecorder>(&log);
  auto child = Box("Child", {540, 1000}, {100, 100}, pad.get());  // no handler: events go up to Pad
  engine.RunFrame();

  EXPECT_TRUE(UITestDriver::PressAt({540, 1000})) << "a press over a handler must be taken";
  EXPECT_TRUE(UITestDriver::PressAt({540, 1000}));
  // The number after "click" is the click count. It goes from 1 to 2 because the second press
  // follows quickly at the same place.
  EXPECT_THAT(log, ElementsAre("Pad:down", "Pad:up", "Pad:click1", "Pad:down", "Pad:up", "Pad:click2"))
      << "handlers above the element hit must get down, up and click; a quick second press counts as a "
         "double "
         "click";

  log.clear();
  // Without this wait the touch below could still count as part of the same series, and its click
  // would not be logged as click1.
  engine.RunFrames(20);  // let the double-click window pass
  auto& input = engine.input();
  input.QueueTouch(0, platform::engine::TouchPhase::Began, {540, 1000});
  engine.RunFrame();
  // This move is 5 px from the press and must leave no entry. The next one, 60 px away, gives both
  // "begin" and the first "drag", and the one after that gives the second "drag".
  input.QueueTouch(0, platform::engine::TouchPhase::Moved, {545, 1000});  // below the drag threshold
  engine.RunFrame();
  input.QueueTouch(0, platform::engine::TouchPhase::Moved, {600, 1000});
  engine.RunFrame();
  input.QueueTouch(0, platform::engine::TouchPhase::Moved, {650, 1000});
  engine.RunFrame();
  // The release at x = 650 is outside Child, which spans 490 to 590, but inside Pad, which spans
  // 340 to 740. Pad handles both the press and the drag, so it still gets its click, and that
  // comes before the end of the drag.
  input.QueueTouch(0, platform::engine::TouchPhase::Ended, {650, 1000});
  engine.RunFrame();
  EXPECT_THAT(log,
              ElementsAre("Pad:down", "Pad:begin", "Pad:drag", "Pad:drag", "Pad:up", "Pad:click1", "Pad:end"))
      << "a touch that moves past the threshold must begin a drag on the pressed object and end it on "
         "release";
}

TEST_F(EventSystemTest, DraggingAScrollViewCancelsTheClickOnItsButton) {
  auto view = Box("Scroll View", {540, 1000}, {600, 400});
  auto& scroll = view->AddComponent<ui::ScrollRect>();
  auto content = Box("Content", {540, 1000}, {600, 1000}, view.get());
  scroll.SetContent(ui::RectTransform::Of(*content));
  scroll.SetHorizontal(false);
  MakeButton("Item", {540, 1000}, content.get());
  std::vector<ui::ScrollRect::Vector2> positions;
  scroll.onValueChanged().AddListener([&](ui::ScrollRect::Vector2 p) { positions.push_back(p); });
  engine.RunFrame();
  // The view spans y from 800 to 1200 and the content 500 to 1500, so 600 px can be scrolled. The
  // position is the part of the content hidden below the view: (800 - 500) / 600 = 0.5.
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.5f, 1e-4f) << "content centred must read half way";

  auto& input = engine.input();
  input.QueueTouch(0, platform::engine::TouchPhase::Began, {540, 1000});
  engine.RunFrame();
  // The press lands on Item, but the drag is taken by the scroll view above it. These are
  // different objects, unlike Pad in the test before, and so the click is dropped.
  input.QueueTouch(0, platform::engine::TouchPhase::Moved, {540, 1100});
  engine.RunFrame();
  input.QueueTouch(0, platform::engine::TouchPhase::Ended, {540, 1100});
  engine.RunFrame();
  EXPECT_TRUE(clicks.empty()) << "a drag that the scroll view takes must cancel the button's click";
  ASSERT_FALSE(positions.empty()) << "dragging must move the content and report the position";
  // The content's bottom edge moved from 500 to 600, which gives (800 - 600) / 600 = 1/3. The full
  // 100 px count; the drag threshold is not taken off.
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.0f / 3.0f, 1e-3f)
      << "dragging up 100 px must scroll toward the end";

  input.QueueTouch(0, platform::engine::TouchPhase::Began, {540, 1000});
  engine.RunFrame();
  // Only 200 px are left before the content's bottom edge meets the view's at 800, so a drag of
  // 2000 px has to stop there.
  input.QueueTouch(0, platform::engine::TouchPhase::Moved, {540, 3000});
  engine.RunFrame();
  input.QueueTouch(0, platform::engine::TouchPhase::Ended, {540, 3000});
  engine.RunFrame();
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 0.0f, 1e-4f) << "clamped movement must stop at the end";

  scroll.SetVerticalNormalizedPosition(1.0f);
  EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.0f, 1e-4f);
  // At position 1 the content spans 200 to 1200, and its top edge lines up with the top of the
  // view.
  const auto contentRect = ui::RectTransform::Of(*content)->worldRect();
  EXPECT_NEAR(contentRect.yMax(), 1200.0f, 1e-2f) << "position 1 must show the content's top edge";
}

}  // namespace

namespace {

using namespace uitest;

class UICloneTest : public ::testing::Test, public UITestScene {};

TEST_F(UICloneTest, ClonedPanelKeepsLayoutButNotListeners) {
  auto panel = Box("Panel", {540, 1170}, {800, 800});
  MakeButton("Ok", {540, 1000}, panel.get());
  engine.RunFrame();

  // The copy gets the same parent as the original, so equal layout values must also give equal
  // world rectangles further down.
  auto copy = SceneObject::Instantiate(*panel, &canvas->transform());
  ASSERT_TRUE(copy);
  auto* copyRect = ui::RectTransform::Of(*copy);
  ASSERT_NE(copyRect, nullptr) << "a clone must keep its RectTransform";
  EXPECT_EQ(copyRect->sizeDelta(), Vector2(800, 800));
  auto* okCopy = copy->transform().Find("Ok");
  ASSERT_NE(okCopy, nullptr);
  auto* button = okCopy->gameObject().GetComponent<ui::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->onClick().listenerCount(), 0) << "a clone must not call its original's listeners";
  // A reference copied as it stands would still point at the original button's image, and the
  // clone's button would then act on the wrong object.
  EXPECT_EQ(button->targetGraphic(), okCopy->gameObject().GetComponent<ui::Image>())
      << "references inside the cloned tree must point at the copies";
  EXPECT_EQ(ui::RectTransform::Of(okCopy->gameObject())->worldRect(),
            ui::RectTransform::Of(panel->transform().Find("Ok")->gameObject())->worldRect())
      << "the clone must lay out where the original does";

  // The original lies at the same place, so it is hidden to make sure that the press can only
  // reach the clone. The press must be taken while clicks stays empty; a copied listener would
  // have added "Ok".
  panel->SetActive(false);
  engine.RunFrame();
  EXPECT_TRUE(UITestDriver::PressAt({540, 1000})) << "the visible clone must take the press";
  EXPECT_TRUE(clicks.empty());
}

}  // namespace
