// The frame-rate label: counted on the engine's real-time clock over a scripted second (30 frames a
// second), recomputed every half second, drawn every GUI pass in the top right corner, red, font size 50,
// in the number form with group separators and two decimals; 0 before the first half second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UIFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/GuiLabels.h"
#include "ui/FPSCounter.h"

namespace uitest {
namespace {

using platform::render::GuiLabels;

class FpsCounterTest : public UIFixture {
 protected:
  // One frame; the label it drew.
  std::string Frame() {
    GuiLabels::Reset();
    engine_.RunFrame();
    EXPECT_EQ(GuiLabels::labels().size(), 1u) << "one label a GUI pass";
    return GuiLabels::labels().empty() ? std::string() : GuiLabels::labels().back().text;
  }
};

TEST_F(FpsCounterTest, AScriptedSecondAtThirtyFramesShowsThirtyAfterEachHalfSecond) {
  engine_.clock().SetSimulatedFrameTime(1.0 / 30.0);
  auto object = platform::engine::SceneObject::Create("VireSessionManager");
  auto& counter = object->AddComponent<FPSCounter>();
  EXPECT_EQ(counter.updateInterval, 0.5f);

  std::vector<std::pair<double, std::string>> shown;  // real time, label
  std::string first = Frame();
  EXPECT_EQ(first, "fps:0.00") << "before the first half second the label reads 0";
  while (engine_.clock().realtimeSinceStartup() < 1.3) {
    const std::string label = Frame();
    if (shown.empty() || shown.back().second != label)
      shown.emplace_back(engine_.clock().realtimeSinceStartup(), label);
  }
  ASSERT_EQ(shown.size(), 3u) << "0, then one rate after each half second";
  EXPECT_EQ(shown[0].second, "fps:0.00");
  EXPECT_NEAR(shown[1].first, 0.5 + 1.0 / 30.0, 1.0 / 30.0 + 1e-9)
      << "the first rate comes after half a second";
  const float firstRate = std::stof(shown[1].second.substr(4));
  EXPECT_NEAR(firstRate, 30.0f, 2.0f) << "about 30 (the start frame is counted too)";
  EXPECT_EQ(shown[2].second, "fps:30.00") << "16 frames in 16/30 s";
  EXPECT_NEAR(shown[2].first, shown[1].first + 16.0 / 30.0, 1e-6);
  const auto& label = GuiLabels::labels().back();
  EXPECT_EQ(label.rect.x, 1080.0f - 250.0f) << "250 px from the right edge";
  EXPECT_EQ(label.rect.y, 0.0f);
  EXPECT_EQ(label.rect.width, 200.0f);
  EXPECT_EQ(label.rect.height, 200.0f);
  EXPECT_EQ(label.fontSize, 50);
  EXPECT_EQ(label.color.r, 1.0f);
  EXPECT_EQ(label.color.g, 0.0f);
  EXPECT_EQ(label.color.b, 0.0f);
  EXPECT_EQ(label.color.a, 1.0f);

  // Slower frames: the next update shows the new rate.
  engine_.clock().SetSimulatedFrameTime(0.1);
  const double until = engine_.clock().realtimeSinceStartup() + 0.75;
  while (engine_.clock().realtimeSinceStartup() < until)
    Frame();
  EXPECT_EQ(Frame().substr(0, 5), "fps:1") << "about 10 a second once the slower frames are counted";
  EXPECT_NEAR(counter.fps, 10.0f, 1.5f);
}

TEST(FpsLabelText, TwoDecimalsAndGroupSeparators) {
  EXPECT_EQ(FPSCounter::LabelText(0.0f), "fps:0.00");
  EXPECT_EQ(FPSCounter::LabelText(29.996f), "fps:30.00");
  EXPECT_EQ(FPSCounter::LabelText(59.5f), "fps:59.50");
  EXPECT_EQ(FPSCounter::LabelText(1234.5f), "fps:1,234.50");
  EXPECT_EQ(FPSCounter::LabelText(1234567.0f), "fps:1,234,567.00");
  EXPECT_EQ(FPSCounter::LabelText(-1500.0f), "fps:-1,500.00");
}

}  // namespace
}  // namespace uitest
