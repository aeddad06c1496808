// The button bar: its start state, the portrait/landscape layout from the 2240-pixel reference, the
// loading label, the back button, the moving waiting strip and the profiling toggle, driven by clicks.
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/engine/Profiler.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITestDriver.h"
#include "ui/UIButtons.h"

namespace uitest {
namespace {

using platform::engine::Profiler;
using platform::engine::SceneObject;
using platform::engine::Vector2;
using platform::ui::RectTransform;
using platform::ui::UITestDriver;

class ButtonBarTest : public UIFixture {
 protected:
  UIButtons& Bar() {
    UIButtons* bar = UIButtons::Instance();
    EXPECT_NE(bar, nullptr);
    return *bar;
  }
  // Positions are read in canvas units, not pixels, which is why the expected values below are
  // divided by the canvas scale factor.
  static Vector2 At(SceneObject& object) { return RectTransform::Of(object)->anchoredPosition(); }
  // The tolerance of 0.05 units lets the cases use rounded figures: 0.925 * 1080 * 2240 / 2340 is
  // 956.308, and the portrait case writes 956.3.
  void ExpectNear(Vector2 actual, Vector2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.05f) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, 0.05f) << what << " y";
  }
};

TEST_F(ButtonBarTest, TheBarStartsWithEverythingButTheDebugButtonHidden) {
  UIButtons& bar = Bar();
  EXPECT_EQ(UIButtons::Instance(), &bar);
  EXPECT_EQ(bar.gameObject().name(), "UIButtons");
  EXPECT_TRUE(bar.gameObject().keptAcrossScenes());
  // This has to be an ASSERT: the lines after it dereference these fields, so an unbound one must
  // end the test here.
  ASSERT_TRUE(bar.m_ScanBtn && bar.m_DebugBtn && bar.m_ProfilingBtn && bar.m_BackBtn && bar.m_LoadingUI &&
              bar.m_LoadingUIText && bar.m_Grid && bar.m_VPSWaittingUI && bar.m_VPSWaittingImageRect &&
              bar.cs)
      << "every template field is bound";
  EXPECT_FALSE(bar.m_VPSWaittingUI->activeSelf()) << "the waiting strip starts hidden";
  EXPECT_FALSE(bar.m_BackBtn->gameObject().activeSelf());
  EXPECT_FALSE(bar.m_ScanBtn->gameObject().activeSelf()) << "the scan button stays hidden";
  EXPECT_FALSE(bar.m_LoadingUI->activeSelf());
  EXPECT_FALSE(bar.m_ProfilingBtn->gameObject().activeSelf()) << "no profiling toggle in a default build";
  EXPECT_TRUE(bar.m_DebugBtn->gameObject().activeSelf()) << "the main screen decides about the debug button";
  EXPECT_EQ(bar.screenType, UIButtons::ScreenType::portrait);
  EXPECT_FALSE(bar.profiling_running);
  // The click goes by the path of object names and reports false for a button that is not active,
  // so this checks what a user can do and not just a flag.
  EXPECT_FALSE(UITestDriver::ClickButton("UIButtons/Grid/ScanBtn"))
      << "nobody can press the hidden scan button";
}

// One screen size with the orientation, scale factor and three anchored positions it must give.
// The pixel size is the input; the positions are in canvas units.
struct LayoutCase {
  int width, height;
  UIButtons::ScreenType type;
  float scale;
  Vector2 grid, loading, back;
};

// The scale factor is the longer side divided by 2240, so the canvas is always 2240 units long on
// that side. For 1080 x 2340 it is 1.0446 and the short side becomes 1033.85 units, which puts the
// loading label at x = 516.9 and the back button at x = 103.4. Along the long side the values are
// plain shares of 2240, such as 1680 = 0.75 * 2240. On the square screen both sides are 2240
// units.
TEST_F(ButtonBarTest, TheLayoutFollowsTheReferenceSizeInBothOrientations) {
  const float p = 2340.0f / 2240.0f;
  const std::vector<LayoutCase> cases = {
      {1080,
       2340,
       UIButtons::ScreenType::portrait,
       p,
       {956.3f, 1680},
       {0.5f * 1080 / p, 2049.6f},
       {0.1f * 1080 / p, 2016}},
      {2340,
       1080,
       UIButtons::ScreenType::landscape,
       p,
       {1792, 0.94f * 1080 / p},
       {1120, 0.82f * 1080 / p},
       {112, 0.81f * 1080 / p}},
      {1200,
       1200,
       UIButtons::ScreenType::portrait,
       1200.0f / 2240,
       {0.925f * 2240, 1680},
       {0.5f * 2240, 2049.6f},
       {0.1f * 2240, 2016}},
  };
  UIButtons& bar = Bar();
  // One bar goes through all the cases, and their order alternates portrait, landscape, portrait.
  // The second and third sizes are therefore each reached by a change of orientation, which is
  // what sets off a new layout.
  for (const LayoutCase& c : cases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
    engine_.screen().SetResolution(c.width, c.height);
    // The new size takes effect in a frame and not in the setter, so a frame has to pass before
    // anything is compared.
    engine_.RunFrame();
    EXPECT_EQ(bar.screenType, c.type)
        << what << (c.width == c.height ? ": a square screen counts as portrait" : "");
    EXPECT_NEAR(bar.cs->scaleFactor(), c.scale, 1e-5f) << what << " canvas scale factor";
    ExpectNear(At(bar.m_Grid->gameObject()), c.grid, what + " grid");
    ExpectNear(At(*bar.m_LoadingUI), c.loading, what + " loading label");
    ExpectNear(At(bar.m_BackBtn->gameObject()), c.back, what + " back button");
  }
}

TEST_F(ButtonBarTest, TurningToLandscapeRelaysOutOnceOnTheFirstFrame) {
  UIButtons& bar = Bar();
  // This frame lets the starting layout settle before the grid is moved by hand.
  engine_.RunFrame();
  RectTransform& grid = *bar.m_Grid;
  // (1, 1) is a marker the layout would not produce. If it is still there after a frame, no layout
  // ran.
  grid.SetAnchoredPosition({1, 1});
  engine_.RunFrame();
  EXPECT_EQ(grid.anchoredPosition(), Vector2(1, 1)) << "no relayout while the orientation stays";

  engine_.screen().SetResolution(2340, 1080);
  EXPECT_EQ(bar.screenType, UIButtons::ScreenType::portrait) << "nothing changes between frames";
  engine_.RunFrame();
  EXPECT_EQ(bar.screenType, UIButtons::ScreenType::landscape);
  ExpectNear(grid.anchoredPosition(), {1792, 0.94f * 1080 * 2240 / 2340}, "landscape grid");
  // A second marker, set after the landscape layout; three more frames in the same orientation
  // must leave it alone.
  grid.SetAnchoredPosition({2, 2});
  engine_.RunFrames(3);
  EXPECT_EQ(grid.anchoredPosition(), Vector2(2, 2)) << "the layout runs once per change";
}

TEST_F(ButtonBarTest, TheLoadingLabelShowsTheGivenTextUntilHidden) {
  UIButtons& bar = Bar();
  bar.ShowLoading("37.5%");
  EXPECT_TRUE(bar.m_LoadingUI->activeSelf());
  EXPECT_EQ(bar.m_LoadingUIText->text(), "37.5%");
  bar.ShowLoading("100%");
  EXPECT_EQ(bar.m_LoadingUIText->text(), "100%");
  bar.HideLoading();
  EXPECT_FALSE(bar.m_LoadingUI->activeSelf());
  // Hiding twice must be harmless, so a caller need not know whether the label is showing.
  bar.HideLoading();
  EXPECT_FALSE(bar.m_LoadingUI->activeSelf());
}

TEST_F(ButtonBarTest, TheBackButtonRunsOnlyTheLatestCallbackAndStaysShown) {
  UIButtons& bar = Bar();
  std::vector<std::string> calls;
  bar.ShowBackBtn([&] { calls.push_back("first"); });
  // Nothing is clicked between the two calls. If listeners were added up, the one click below
  // would record both "first" and "second".
  bar.ShowBackBtn([&] { calls.push_back("second"); });
  ASSERT_TRUE(UITestDriver::ClickButton("UIButtons/BackBtn"));
  EXPECT_EQ(calls, std::vector<std::string>{"second"}) << "showing again replaces the listener";
  EXPECT_TRUE(bar.m_BackBtn->gameObject().activeSelf()) << "whoever showed the button hides it";

  // A null callback must also drop the earlier listener: the count stays at 1 only if "second" is
  // no longer called.
  bar.ShowBackBtn(nullptr);
  ASSERT_TRUE(UITestDriver::ClickButton("UIButtons/BackBtn")) << "a back button without callback is shown";
  EXPECT_EQ(calls.size(), 1u) << "and a click does nothing";
}

TEST_F(ButtonBarTest, TheWaitingStripMovesItsPictureAndWrapsPastTheScreen) {
  UIButtons& bar = Bar();
  RectTransform& picture = *bar.m_VPSWaittingImageRect;
  // Both coordinates start away from zero, so the reset to (0, 0) is visible on each axis.
  picture.SetAnchoredPosition({500, 7});
  bar.ShowVpsWaittingUI();
  EXPECT_TRUE(bar.m_VPSWaittingUI->activeSelf());
  EXPECT_EQ(Logged("show vps waitting ui!!!"), 1);
  EXPECT_EQ(picture.anchoredPosition(), Vector2(0, 0)) << "showing puts the picture back to (0, 0)";

  engine_.RunFrames(3);
  // The distance covered in one default frame; the positions below are all counted in such steps.
  const float step = static_cast<float>(platform::engine::EngineClock::kDefaultFrameTime) * 300.0f;
  EXPECT_NEAR(picture.anchoredPosition().x, 3 * step, 1e-3f) << "300 canvas units per second";
  bar.ShowVpsWaittingUI();
  EXPECT_EQ(Logged("show vps waitting ui!!!"), 1) << "showing again logs nothing";
  EXPECT_NEAR(picture.anchoredPosition().x, 3 * step, 1e-3f) << "and keeps the picture where it is";

  // The limit is 1.2 * 1080 = 1296. Starting 1.5 steps below it, the first frame ends half a step
  // short and the second would end half a step past, so it wraps. The half steps keep float
  // rounding from deciding which frame that is. The y of 5 shows that wrapping touches x only.
  picture.SetAnchoredPosition({1.2f * 1080 - 1.5f * step, 5});
  engine_.RunFrame();
  EXPECT_NEAR(picture.anchoredPosition().x, 1.2f * 1080 - 0.5f * step, 1e-3f)
      << "up to 1.2 W it keeps moving";
  engine_.RunFrame();
  EXPECT_EQ(picture.anchoredPosition(), Vector2(0, 5)) << "past 1.2 W it jumps back to 0; y is kept";

  bar.HideVpsWaittingUI();
  EXPECT_FALSE(bar.m_VPSWaittingUI->activeSelf());
  EXPECT_EQ(Logged("hide vps waitting ui!!!"), 1);
  bar.HideVpsWaittingUI();
  EXPECT_EQ(Logged("hide vps waitting ui!!!"), 1) << "hiding a hidden strip logs nothing";
  engine_.RunFrames(2);
  EXPECT_EQ(picture.anchoredPosition(), Vector2(0, 5)) << "a hidden strip does not move";
}

TEST_F(ButtonBarTest, TheProfilingToggleSwitchesTheEngineProfiler) {
  // The switch is set before this test asks for the bar, and the button must be visible straight
  // away, with no frame run in between.
  VireSwitch::switchData().profilingBtn = 1;
  UIButtons& bar = Bar();
  ASSERT_TRUE(bar.m_ProfilingBtn->gameObject().activeSelf()) << "shown when the build asks for it";
  SceneObject& select = bar.m_ProfilingBtn->transform().Find("Select")->gameObject();
  EXPECT_FALSE(select.activeSelf());

  ASSERT_TRUE(UITestDriver::ClickButton("UIButtons/Grid/ProfilingBtn"));
  EXPECT_TRUE(bar.profiling_running);
  EXPECT_TRUE(select.activeSelf()) << "the on mark follows the toggle";
  EXPECT_TRUE(Profiler::enabled());
  EXPECT_TRUE(Profiler::enableBinaryLog());
  EXPECT_EQ(Profiler::logFile(), "/sdcard/Android/data/com.orvane.ostaro/files/myprofiler.raw");
  // The limit is 1024 * 1024 * 1024, which is 1 GiB in bytes.
  EXPECT_EQ(Profiler::maxUsedMemory(), 1073741824);

  // The second click has to undo the first: the flag, the mark, the profiler, its binary log and
  // the log file name all go back.
  ASSERT_TRUE(UITestDriver::ClickButton("UIButtons/Grid/ProfilingBtn"));
  EXPECT_FALSE(bar.profiling_running);
  EXPECT_FALSE(select.activeSelf());
  EXPECT_FALSE(Profiler::enabled());
  EXPECT_FALSE(Profiler::enableBinaryLog());
  EXPECT_EQ(Profiler::logFile(), "");
}

}  // namespace
}  // namespace uitest
