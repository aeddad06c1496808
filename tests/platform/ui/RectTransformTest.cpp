// Layout of rectangles inside their parents: anchors, pivot, offsets, scale and rotation.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIObject.h"

namespace {

using platform::engine::Engine;
using platform::engine::Rect;
using platform::engine::Vector2;
using platform::engine::Vector3;
using platform::ui::Canvas;
using platform::ui::CanvasScaler;
using platform::ui::RectTransform;
using platform::ui::UIObject;

// LocalRectIn and PivotPositionIn are static and take all their input as arguments, so the rows
// need no engine, canvas or object. Each row is checked twice, first for the rectangle around the
// pivot, then for where that pivot lands in the parent.
TEST(RectTransformTest, LocalRectAndPivotPositionFollowAnchors) {
  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, sizeDelta, pivot, anchoredPosition;
    Rect expectedRect;      // in the child's own space
    Vector2 expectedPivot;  // in the parent's space (parent rect: -100..100 x -50..50)
  };
  const Rect parent(-100, -50, 200, 100);
  // In the third row both anchors meet at (-100, 50), so the size is the delta alone and the pivot
  // lands at (-100 + 5, 50 - 40) = (-95, 10). In the fourth the anchors span the full width of 200
  // and no height, so the size is 200 x 20 and the top pivot puts the lower edge at -20.
  const Case cases[] = {
      {"centred box",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {40, 20},
       {0.5f, 0.5f},
       {10, 5},
       {-20, -10, 40, 20},
       {10, 5}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {-20, -10},
       {0.5f, 0.5f},
       {0, 0},
       {-90, -45, 180, 90},
       {0, 0}},
      {"bottom-left pivot at top-left anchor",
       {0, 1},
       {0, 1},
       {30, 30},
       {0, 0},
       {5, -40},
       {0, 0, 30, 30},
       {-95, 10}},
      {"horizontal stretch, top pivot",
       {0, 1},
       {1, 1},
       {0, 20},
       {0.5f, 1},
       {0, 0},
       {-100, -20, 200, 20},
       {0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the parent's size goes in, because the result is measured from the child's own pivot.
    // The pivot position below needs the whole parent rectangle.
    const Rect r = RectTransform::LocalRectIn(parent.size(), c.anchorMin, c.anchorMax, c.sizeDelta, c.pivot);
    EXPECT_EQ(r, c.expectedRect)
        << "the rectangle must be the anchored span plus the size delta, around the pivot";
    EXPECT_EQ(RectTransform::PivotPositionIn(parent, c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition),
              c.expectedPivot)
        << "the pivot must sit at the anchor reference point plus the anchored position";
  }
}

class RectTransformSceneTest : public ::testing::Test {
 protected:
  RectTransformSceneTest() {
    // The world coordinates expected in both scene tests are worked out from this size, for
    // example the centre at (500, 1000).
    engine.screen().SetResolution(1000, 2000);
    canvas = &UIObject::CreateCanvas("Canvas");
  }
  Engine engine;
  Canvas* canvas = nullptr;
};

TEST_F(RectTransformSceneTest, OffsetsSizeAndNestedLayoutReachTheWorld) {
  // With the anchors on opposite corners and no size delta the panel fills the canvas, so the
  // offsets set next act directly as margins.
  auto panel = UIObject::Create("Panel", &canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
  RectTransform& p = *RectTransform::Of(*panel);
  p.SetOffsetMin({50, 100});
  p.SetOffsetMax({-50, -100});
  // The width is 1000 - 50 - 50 = 900 and the height 2000 - 100 - 100 = 1800; the origin is minus
  // half of each because the pivot is in the middle.
  EXPECT_EQ(p.rect(), Rect(-450, -900, 900, 1800)) << "offsets must inset a stretched rectangle";
  EXPECT_EQ(p.offsetMin(), Vector2(50, 100));
  EXPECT_EQ(p.offsetMax(), Vector2(-50, -100));

  auto item = UIObject::Create("Item", &p, {0, 0}, {100, 100}, {1, 0}, {1, 0});
  RectTransform& i = *RectTransform::Of(*item);
  // The pivot now matches the anchor, so the item's lower-right corner sits on the panel's, at
  // (950, 100), and its left edge is 950 - 100 = 850.
  i.SetPivot({1, 0});
  EXPECT_EQ(i.worldRect(), Rect(850, 100, 100, 100)) << "a child must lay out inside its parent's rectangle";

  i.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(i.rect().width, 300);
  // The item of 300 x 100 units becomes 600 x 200 pixels and still hangs on the panel's right
  // edge, now at pixel 900, so it starts at 300.
  canvas->GetComponent<CanvasScaler>()->SetScaleFactor(2.0f);
  // Canvas now 500 x 1000 units; panel inset by 50/100 units = 100/200 pixels.
  EXPECT_EQ(i.worldRect(), Rect(1000 - 100 - 600, 200, 600, 200))
      << "changing the canvas scale must re-lay the tree in pixels";
}

TEST_F(RectTransformSceneTest, HitTestFollowsRotationAndScale) {
  auto bar = UIObject::Create("Bar", &canvas->transform(), {0, 0}, {400, 100});
  RectTransform& r = *RectTransform::Of(*bar);
  // The bar reaches 200 to each side and 50 up and down from here, so 190 along x is inside and 90
  // along y is outside.
  const Vector2 centre(500, 1000);
  EXPECT_TRUE(r.ContainsWorldPoint(centre + Vector2(190, 0)));
  EXPECT_FALSE(r.ContainsWorldPoint(centre + Vector2(0, 90)));

  r.SetLocalRotationZ(90);
  EXPECT_NEAR(r.localRotationZ(), 90.0f, 1e-3f);
  EXPECT_FALSE(r.ContainsWorldPoint(centre + Vector2(190, 0)))
      << "a turned bar must no longer cover its old span";
  EXPECT_TRUE(r.ContainsWorldPoint(centre + Vector2(0, 190)))
      << "a bar turned by 90 degrees must stand upright";
  const auto corners = r.GetWorldCorners();
  // Measured from the centre the corner was (-200, -50); a quarter turn maps (x, y) to (-y, x),
  // which gives (50, -200).
  EXPECT_NEAR(corners[0].x, 550.0f, 1e-3f) << "the lower-left corner must turn with the rectangle";
  EXPECT_NEAR(corners[0].y, 800.0f, 1e-3f);

  // The turn is undone first so that the scale is tested alone: the half width drops from 200 to
  // 100, between the two probes at 150 and 90.
  r.SetLocalRotationZ(0);
  r.SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_FALSE(r.ContainsWorldPoint(centre + Vector2(150, 0))) << "scale must shrink the hit area";
  EXPECT_TRUE(r.ContainsWorldPoint(centre + Vector2(90, 0)));
}

}  // namespace
