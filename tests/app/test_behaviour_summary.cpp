// What the summary says of the double-hour clock: the alpha of the period it shows, as that period is
// drawn, not the alpha the clock's last fade set. The content goes off during a fade-out (tracking lost)
// and comes back in a later minute, in a period no fade touched: that period is drawn whole, while the last
// fade left its own period at 0.6. A clock of twelve drawn periods on an injected local clock, watched by
// the summary's observer after each frame.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/SimBehaviours.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FakeWallClock.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "ui/AppStatics.h"
#include "world/TheBundTimerControl.h"

namespace {

using platform::engine::FakeWallClock;
using platform::engine::Handle;
using platform::engine::SceneObject;
using platform::engine::WallClock;

class ClockSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    AppStatics::ResetAll();
    clock_ = std::make_shared<FakeWallClock>();
    previous_ = WallClock::SetCurrent(clock_);
  }
  void TearDown() override {
    WallClock::SetCurrent(previous_);
    AppStatics::ResetAll();
  }
  static Handle<SceneObject> Drawn(const std::string& name, SceneObject* parent) {
    Handle<SceneObject> o = SceneObject::Create(name);
    if (parent) o->transform().SetParent(&parent->transform(), false);
    o->AddComponent<platform::render::MeshRenderer>().SetSharedMaterial(
        std::make_shared<platform::render::Material>("Standard"));
    return o;
  }
  // One frame at local time h:m:s, watched by the observer.
  void At(int h, int m, int s) {
    clock_->SetLocal(2026, 5, 1, h, m, s);
    engine_.RunFrame();
    watch_.AfterFrame(engine_, engine_.clock().time());
  }

  platform::engine::Engine engine_;
  std::shared_ptr<FakeWallClock> clock_;
  std::shared_ptr<WallClock> previous_;
  vessa::app::SimBehaviours watch_;
};

TEST_F(ClockSummary, TheAlphaIsThatOfThePeriodShownAsItIsDrawn) {
  Handle<SceneObject> root = SceneObject::Create("shi_clock");
  for (int i = 0; i < TheBundTimerControl::kPeriods; ++i) {
    Handle<SceneObject> period = Drawn("shi_" + std::to_string(i), root.get());
    Drawn("SM_Zi_Shi", period.get());
    Drawn("Reflection", period.get());
  }
  TheBundTimerControl& timer = root->AddComponent<TheBundTimerControl>();

  // The fade-out of period 0 to 02:59:54: alpha 0.6.
  for (int s = 50; s <= 54; ++s)
    At(2, 59, s);
  ASSERT_EQ(watch_.clocks().size(), 1u);
  ASSERT_TRUE(watch_.clocks()[0].alpha);
  EXPECT_NEAR(*watch_.clocks()[0].alpha, 0.6f, 1e-6f) << "the period shown while it fades";

  // Tracking lost: the content is off over the end of the fade and the fade-in of period 1, and back at
  // 03:01:05.
  root->SetActive(false);
  engine_.RunFrames(3);
  root->SetActive(true);
  At(3, 1, 5);
  ASSERT_EQ(watch_.clocks()[0].period, 1);
  EXPECT_NEAR(timer.lastAlpha(), 0.6f, 1e-6f) << "the clock's last fade set 0.6, on period 0";
  ASSERT_TRUE(watch_.clocks()[0].alpha);
  EXPECT_NEAR(*watch_.clocks()[0].alpha, 1.0f, 1e-6f) << "period 1, never faded, is drawn whole";
  std::ostringstream text;
  watch_.Print(text);
  EXPECT_NE(text.str().find("period 1 at 03:01:05, alpha 1.00"), std::string::npos) << text.str();
  EXPECT_FLOAT_EQ(watch_.ToJson()["clocks"][0]["alpha"].get<float>(), 1.0f);
}

}  // namespace
