// Canvas scale factors for phone screens and the canvas rectangle they give.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIObject.h"

namespace {

using platform::engine::Engine;
using platform::engine::Vector2;
using platform::ui::Canvas;
using platform::ui::CanvasScaler;
using platform::ui::RectTransform;
using platform::ui::UIObject;
using Match = CanvasScaler::ScreenMatchMode;

// Checks how a canvas scaler turns a screen size into a scale factor, and how that factor reaches
// the canvas rectangle and the boxes anchored in it. The first test calls the static calculation
// directly with a table of sizes and needs no engine. The other two build an engine, a canvas and
// boxes, and read the results of a screen or scaler change after running a frame. The last one
// keeps changing a single scene and compares the layout the frame left with one forced by hand.
TEST(CanvasScalerTest, ScaleFactorBlendsWidthAndHeightRatiosInLogSpace) {
  struct Case {
    const char* what;
    Vector2 screen, reference;
    Match mode;
    float match;
    float expected;
  };
  const Vector2 portrait(1080, 2340), landscape(2340, 1080), ref(1080, 1920);
  // Ratios are screen over reference. For landscape they are 2340/1080 = 2.1667 and 1080/1920 =
  // 0.5625; half way in log space is the square root of their product, about 1.104, where a plain
  // average would give 1.365. The Expand row passes match 0, which would pick 2.1667 when
  // blending, so its 0.5625 also shows that match plays no part there. A zero size gives no usable
  // ratio, hence the fallback to 1.
  const Case cases[] = {
      {"portrait, width decides", portrait, ref, Match::MatchWidthOrHeight, 0.0f, 1.0f},
      {"portrait, height decides", portrait, ref, Match::MatchWidthOrHeight, 1.0f, 2340.0f / 1920.0f},
      {"portrait, half way", portrait, ref, Match::MatchWidthOrHeight, 0.5f, std::sqrt(2340.0f / 1920.0f)},
      {"landscape, width decides", landscape, ref, Match::MatchWidthOrHeight, 0.0f, 2340.0f / 1080.0f},
      {"landscape, height decides", landscape, ref, Match::MatchWidthOrHeight, 1.0f, 1080.0f / 1920.0f},
      {"landscape, half way", landscape, ref, Match::MatchWidthOrHeight, 0.5f,
       std::sqrt(2340.0f / 1080.0f * 1080.0f / 1920.0f)},
      {"match above 1 counts as 1", landscape, ref, Match::MatchWidthOrHeight, 3.0f, 1080.0f / 1920.0f},
      {"panel reference 1080 x 2240, width", portrait, {1080, 2240}, Match::MatchWidthOrHeight, 0.0f, 1.0f},
      {"panel reference 2240 x 1080, height", landscape, {2240, 1080}, Match::MatchWidthOrHeight, 1.0f, 1.0f},
      {"bar reference, portrait by height",
       portrait,
       {1080, 2240},
       Match::MatchWidthOrHeight,
       1.0f,
       2340.0f / 2240.0f},
      {"expand takes the smaller ratio", landscape, ref, Match::Expand, 0.0f, 1080.0f / 1920.0f},
      {"shrink takes the larger ratio", landscape, ref, Match::Shrink, 0.0f, 2340.0f / 1080.0f},
      {"zero reference gives 1", portrait, {0, 1920}, Match::MatchWidthOrHeight, 0.5f, 1.0f},
      {"zero screen gives 1", {0, 0}, ref, Match::MatchWidthOrHeight, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CanvasScaler::ComputeScaleFactor(c.screen, c.reference, c.mode, c.match), c.expected, 1e-5f)
        << c.what;
  }
}

TEST(CanvasScalerTest, RootCanvasSpansTheScreenAndFollowsAResize) {
  Engine engine;
  engine.screen().SetResolution(1080, 2340);
  Canvas& canvas = UIObject::CreateCanvas("Canvas");
  auto& scaler = *canvas.GetComponent<CanvasScaler>();
  scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  scaler.SetReferenceResolution({1080, 2240});
  scaler.SetMatchWidthOrHeight(1.0f);
  // A 200 x 100 box anchored to the canvas' top-right corner.
  auto box = UIObject::Create("Box", &canvas.transform(), {-100, -50}, {200, 100}, {1, 1}, {1, 1});
  engine.RunFrame();

  // Match 1 follows the height alone, so g is about 1.0446. The canvas then measures 1080/g, about
  // 1033.8 units across, and exactly the reference's 2240 units in height.
  const float g = 2340.0f / 2240.0f;
  EXPECT_NEAR(canvas.scaleFactor(), g, 1e-5f) << "the canvas must take the scaler's factor for the screen";
  const auto canvasRect = RectTransform::Of(canvas.gameObject())->rect();
  EXPECT_NEAR(canvasRect.width, 1080.0f / g, 1e-3f)
      << "the root canvas must be the screen size in canvas units";
  EXPECT_NEAR(canvasRect.height, 2240.0f, 1e-3f);
  // worldRect() is in pixels, unlike the canvas rect() above. The box's centre is offset from its
  // anchor corner by half its own size, so its top and right edges meet the corner whatever the
  // factor is.
  auto boxRect = RectTransform::Of(*box)->worldRect();
  EXPECT_NEAR(boxRect.xMax(), 1080.0f, 1e-2f)
      << "a box anchored top-right must touch the screen's right edge";
  EXPECT_NEAR(boxRect.yMax(), 2340.0f, 1e-2f);
  EXPECT_NEAR(boxRect.width, 200.0f * g, 1e-2f) << "canvas units must be scaled to pixels";

  // With the height now 1080 the factor drops to about 0.482: the canvas stays 2240 units high but
  // widens to about 4853. boxRect is a copy taken before the resize, so it has to be read again.
  engine.screen().SetResolution(2340, 1080);
  engine.RunFrame();
  EXPECT_NEAR(canvas.scaleFactor(), 1080.0f / 2240.0f, 1e-5f) << "the factor must follow the new screen";
  boxRect = RectTransform::Of(*box)->worldRect();
  EXPECT_NEAR(boxRect.xMax(), 2340.0f, 1e-2f) << "the layout must follow a screen resize";
  EXPECT_NEAR(boxRect.yMax(), 1080.0f, 1e-2f);

  // The scaler goes off first, because an enabled one derives the factor from the screen and would
  // compete with the value set here.
  scaler.SetEnabled(false);
  canvas.SetScaleFactor(2.0f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f) << "without an enabled scaler the canvas' own factor applies";
}

// The frame's layout of a root canvas is skipped while nothing it depends on changed; every change that
// alters the layout must still reach the next frame's: what the frame left is what laying the tree out
// afresh gives.
TEST(CanvasScalerTest, TheFramesLayoutTakesEveryChangeSinceTheLastOne) {
  Engine engine;
  engine.screen().SetResolution(1080, 2340);
  Canvas& canvas = UIObject::CreateCanvas("Canvas");
  auto& scaler = *canvas.GetComponent<CanvasScaler>();
  auto panel = UIObject::Create("Panel", &canvas.transform(), {0, 0}, {400, 400});
  auto box = UIObject::Create("Box", &canvas.transform(), {-100, -50}, {200, 100}, {1, 1}, {1, 1});
  auto label = UIObject::Create("Label", &box->transform(), {10, 0}, {50, 20}, {0, 0}, {0, 0});
  // The cases must start from a scene whose layout a frame has already taken, otherwise the first
  // change would be hidden by the initial layout.
  engine.RunFrames(2);

  struct Case {
    const char* change;
    std::function<void()> make;
  };
  // The changes add up: each case starts from the scene the one before it left, so their order
  // matters. For example, the scaler is set while the screen is already turned to 2340 x 1080. The
  // last case changes nothing and covers a frame that has no reason to lay out again.
  const Case cases[] = {
      {"a box moved by code",
       [&] {
         box->transform().SetLocalPosition({5, 5, 0});
       }},
      {"a nested rectangle moved by code",
       [&] {
         label->transform().SetPosition({1, 2, 3});
       }},
      {"the canvas moved by code",
       [&] {
         canvas.transform().SetLocalPosition({7, 7, 0});
       }},
      {"a box re-parented into the panel", [&] { box->transform().SetParent(&panel->transform(), false); }},
      {"the screen turned", [&] { engine.screen().SetResolution(2340, 1080); }},
      {"the scaler set to the screen size",
       [&] {
         scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
         scaler.SetReferenceResolution({1080, 2240});
       }},
      {"nothing", [] {}},
  };
  // Gives two entries per object, position then scale, in the order canvas, panel, box, label. A
  // failure at index 5 therefore means the box's scale.
  const auto poses = [&] {
    std::vector<platform::engine::Vector3> out;
    for (auto* t : {&canvas.transform(), &panel->transform(), &box->transform(), &label->transform()}) {
      out.push_back(t->localPosition());
      out.push_back(t->localScale());
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    engine.RunFrame();
    // The frame's result must be copied before ApplyLayout() runs, since that call writes to the
    // same transforms.
    const auto framed = poses();
    canvas.ApplyLayout();
    const auto afresh = poses();
    for (std::size_t i = 0; i < framed.size(); ++i) {
      // The comparison is exact on purpose: both layouts start from the same inputs, so even a
      // small difference means that the frame worked from stale values.
      EXPECT_EQ(framed[i].x, afresh[i].x) << i;
      EXPECT_EQ(framed[i].y, afresh[i].y) << i;
      EXPECT_EQ(framed[i].z, afresh[i].z) << i;
    }
  }
}

}  // namespace
