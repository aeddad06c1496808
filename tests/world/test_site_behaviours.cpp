// The per-site content behaviours: the reveal family's timing and steps (with the content's children
// present or missing), the double-hour clock's periods and fade table and the fireworks' minutes on an
// injected local clock, the refusal of settings that would divide by zero, the near and far switch on the
// camera's trigger, the picture sequence, the guide's animator parameter and the billboard.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "platform/engine/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RuntimeAnimatorController.h"
#include "world/MicGugong_controller.h"
#include "world/PicturesChange.h"
#include "world/ResourceManager.h"
#include "world/SakuraControl.h"
#include "world/ShuiFo_controller.h"
#include "world/SquirrelControl.h"
#include "world/TheBundFireworkControl.h"
#include "world/TheBundTimerControl.h"
#include "world/TriggerShow.h"
#include "world/Ui_285_controller.h"
#include "world/dunhuangcontrol.h"
#include "world/xiangerlu_controller.h"

namespace behaviourtest {
namespace {

using platform::render::Material;
using platform::render::MeshRenderer;
using platform::render::ParticleSystem;

// --- Reveal ---------------------------------------------------------------------------------------------

class RevealTest : public BehaviourTest {
 public:
  // A site's content: `children` children under the root (child 0 the placeholder with its renderer), a
  // panel at scale 0.1 (hidden) with its final-scale marker and a particle system, all beside the root.
  template <class T>
  T& MakeSite(int children) {
    // Children are added before the component, so it finds its complete hierarchy when it is
    // created. Its fields are filled in afterwards, which works because the reveal needs them only
    // at its timed step. The panel, marker, particles and real object are created without the root
    // as parent, so destroying the root does not remove them and each test destroys them itself.
    root_ = Make("site");
    for (int i = 0; i < children; ++i)
      kids_.push_back(MakeDrawn("child" + std::to_string(i), root_.get()));
    panel_ = Make("panel");
    panel_->transform().SetLocalScale(Vector3(0.1f, 0.1f, 0.1f));
    panel_->SetActive(false);
    end_ = Make("panel_end");
    particles_ = Make("particles");
    particles_->SetActive(false);  // so that it does not play when its system is added
    particles_->AddComponent<ParticleSystem>().playOnAwake = false;
    particles_->SetActive(true);
    real_ = Make("real");
    real_->SetActive(false);
    // A new material for each site, so a match in Swapped cannot come from a site built in an
    // earlier round.
    occlusion_ = std::make_shared<Material>("Vessa/ARDepth");
    T& reveal = root_->AddComponent<T>();
    reveal.oclusionMat = occlusion_;
    // With no children there is no placeholder to name, and kids_[0] would read past the end of an
    // empty vector.
    if (!kids_.empty()) {
      reveal.defult = kids_[0].get();
      reveal.defultobj = kids_[0].get();
    }
    reveal.allUi = panel_.get();
    reveal.allUi_end = end_.get();
    reveal.paiticle = particles_.get();
    reveal.m_realobj = real_.get();
    return reveal;
  }
  // Compares pointers, not material contents: the renderer must hold the very object handed to the
  // component as oclusionMat.
  bool Swapped(int child) const {
    return kids_[static_cast<std::size_t>(child)]->GetComponent<MeshRenderer>()->sharedMaterial() ==
           occlusion_;
  }
  // Asks whether the system has been played at all, so the answer does not depend on the effect
  // still running when the test looks.
  bool ParticlesPlayed() const { return particles_->GetComponent<ParticleSystem>()->playCount() > 0; }

  Handle<SceneObject> root_, panel_, end_, particles_, real_;
  // Filled by MakeSite and indexed by child number. A test that builds several sites must clear it
  // between them, or index 0 would still mean a child of the first site.
  std::vector<Handle<SceneObject>> kids_;
  std::shared_ptr<Material> occlusion_;
};

TEST_F(RevealTest, ShowsThePlaceholderForFiveSecondsThenRevealsAndGrowsThePanel) {
  // One child leaves the reveal without a second child to hide. Three children give it one to hide
  // and another after it that must stay visible.
  for (int children : {1, 3}) {
    SCOPED_TRACE(std::to_string(children) + " children");
    engine_.RunFrame();  // the content is placed at some time t
    // Each round starts later on the same engine clock, so every deadline is counted from this
    // time and not from zero.
    const double placed = engine_.clock().time();
    ShuiFo_controller& reveal = MakeSite<ShuiFo_controller>(children);
    EXPECT_EQ(ShuiFo_controller::Instance.get(), &reveal) << "published as the class's Instance when created";
    RunUntil(placed + 4.9);
    EXPECT_EQ(reveal.revealState(), RevealBehaviour::RevealState::Waiting);
    EXPECT_FALSE(Swapped(0)) << "the placeholder keeps its material until t + 5 s";
    EXPECT_FALSE(panel_->activeSelf());
    // The deadline can fall between two frames, so two simulated frames of slack are allowed after
    // the 5 s before the reveal must have happened.
    RunUntil(placed + 5.0 + 2 * engine_.clock().simulatedFrameTime());
    EXPECT_TRUE(Swapped(0)) << "the placeholder's renderer takes the occlusion material";
    if (children >= 2) {
      EXPECT_FALSE(kids_[1]->activeSelf()) << "the second child is hidden";
      EXPECT_TRUE(kids_[2]->activeSelf()) << "only the second child";
    }
    EXPECT_TRUE(ParticlesPlayed()) << "a missing second child does not stop the reveal before the particles";
    EXPECT_TRUE(panel_->activeSelf()) << "nor before the panel";
    RunUntil(engine_.clock().time() + 2.0);
    EXPECT_GT(panel_->transform().localScale().x, 0.9f) << "the panel grows towards its final scale";
    EXPECT_EQ(reveal.revealState(), RevealBehaviour::RevealState::Done);
    EXPECT_FALSE(reveal.enabled()) << "past 0.9 the component switches itself off";
    // The component stops once the scale is past 0.9, which need not be exactly the final scale.
    // The test therefore records the value reached and demands exact equality after five more
    // frames.
    const float reached = panel_->transform().localScale().x;
    Frames(5);
    EXPECT_EQ(panel_->transform().localScale().x, reached) << "the panel keeps the scale reached";
    platform::engine::EngineObject::Destroy(root_.get());
    // These objects stand beside the root and survive its destruction. The frame run after
    // clearing the handles separates this round from the next site.
    for (auto* o : {panel_.get(), end_.get(), particles_.get(), real_.get()})
      platform::engine::EngineObject::Destroy(o);
    kids_.clear();
    engine_.RunFrame();
  }
}

TEST_F(RevealTest, EachMemberRevealsItsOwnWay) {
  struct Case {
    const char* name;
    double wait;
    // Wraps MakeSite for one concrete type and returns it as the shared base, so a single loop can
    // drive all the members. The lambdas reach MakeSite through a plain RevealTest reference,
    // which is why the fixture's members are public: protected access from a derived test class
    // would not compile that way.
    std::function<RevealBehaviour&(RevealTest&)> make;
    // The expected outcome per member. The loop compares each flag in both directions, so a step
    // that a member must not perform is tested as well as one that it must.
    bool swapChild0, hidesChild1, particles, grows, showsReal;
  };
  const std::vector<Case> cases = {
      {"MicGugong_controller", 5.0,
       [](RevealTest& t) -> RevealBehaviour& { return t.MakeSite<MicGugong_controller>(3); }, true, true,
       false, false, false},
      {"Ui_285_controller", 5.0,
       [](RevealTest& t) -> RevealBehaviour& { return t.MakeSite<Ui_285_controller>(3); }, true, true, true,
       true, false},
      {"dunhuangcontrol", 4.0,
       [](RevealTest& t) -> RevealBehaviour& { return t.MakeSite<dunhuangcontrol>(3); }, true, false, true,
       true, false},
      {"xiangerlu_controller", 5.0,
       [](RevealTest& t) -> RevealBehaviour& { return t.MakeSite<xiangerlu_controller>(3); }, false, true,
       true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.RunFrame();
    const double placed = engine_.clock().time();
    RevealBehaviour& reveal = c.make(*this);
    // Every member receives a plane, but only dunhuangcontrol is checked for hiding it.
    Handle<SceneObject> plane = Make("plane");
    reveal.plane = plane.get();
    // A tenth of a second before the member's own deadline: 3.9 s for dunhuangcontrol, 4.9 s for
    // the others.
    RunUntil(placed + c.wait - 0.1);
    EXPECT_EQ(reveal.revealState(), RevealBehaviour::RevealState::Waiting) << "waits " << c.wait << " s";
    RunUntil(placed + c.wait + 2 * engine_.clock().simulatedFrameTime());
    EXPECT_NE(reveal.revealState(), RevealBehaviour::RevealState::Waiting);
    EXPECT_EQ(Swapped(0), c.swapChild0) << "the renderer of the placeholder (child 0) takes the material";
    EXPECT_EQ(!kids_[1]->activeSelf(), c.hidesChild1);
    EXPECT_EQ(ParticlesPlayed(), c.particles);
    EXPECT_TRUE(panel_->activeSelf()) << "every member shows its panel";
    EXPECT_EQ(real_->activeSelf(), c.showsReal);
    if (c.showsReal) {
      EXPECT_FALSE(kids_[0]->activeSelf()) << "the placeholder object is hidden after the real one shows";
    }
    if (std::string(c.name) == "dunhuangcontrol") {
      EXPECT_FALSE(plane->activeSelf()) << "plane is hidden";
    }
    RunUntil(engine_.clock().time() + 2.0);
    // The panel starts at 0.1, so a member that only shows it stays far below 0.9 even after these
    // two seconds, while a growing one has passed it.
    EXPECT_EQ(panel_->transform().localScale().x > 0.9f, c.grows)
        << "only the growing members scale the panel";
    platform::engine::EngineObject::Destroy(root_.get());
    for (auto* o : {panel_.get(), end_.get(), particles_.get(), real_.get(), plane.get()})
      platform::engine::EngineObject::Destroy(o);
    kids_.clear();
    engine_.RunFrame();
  }
  // This component belonged to the first case and was destroyed with its root, so a pointer still
  // set here would refer to an object that is gone.
  EXPECT_EQ(MicGugong_controller::Instance.get(), nullptr) << "the Instance empties when its component goes";
}

TEST_F(RevealTest, Ui285PutsItsObjectOnTheClickableLayer) {
  // No frame runs between creation and the check, so the layer has to be set while the component
  // is being added, not at its first update.
  Ui_285_controller& reveal = MakeSite<Ui_285_controller>(2);
  EXPECT_EQ(reveal.gameObject().layer(), 12) << "clickable as soon as it is created";
}

// --- Double-hour clock ----------------------------------------------------------------------------------

class ClockTest : public BehaviourTest {
 protected:
  // The clock's twelve periods, each with the two parts that fade with it.
  TheBundTimerControl& MakeClock(int periods = TheBundTimerControl::kPeriods) {
    // The periods must exist before the component is added. A count below twelve builds a clock
    // with missing periods, which the refusal test uses.
    Handle<SceneObject> clock = Make("clock");
    for (int i = 0; i < periods; ++i) {
      Handle<SceneObject> period = MakeDrawn("shi" + std::to_string(i), clock.get());
      MakeDrawn("SM_Zi_Shi", period.get());
      MakeDrawn("Reflection", period.get());
      periods_.push_back(period);
    }
    return clock->AddComponent<TheBundTimerControl>();
  }
  static float Alpha(SceneObject& o) { return o.GetComponent<MeshRenderer>()->materials()[0]->color().a; }
  // The part names repeat under every period, so the search starts at the period's own transform
  // and not at the clock.
  float PartAlpha(int period, const char* part) {
    return Alpha(periods_[static_cast<std::size_t>(period)]->transform().Find(part)->gameObject());
  }
  // Returns the index of the single active period, or -2 when none or several are active. As -2 is
  // neither a period nor the timer's idle index -1, a comparison with a real index fails in both
  // situations.
  int Shown() const {
    int shown = -1, count = 0;
    for (std::size_t i = 0; i < periods_.size(); ++i)
      if (periods_[i]->activeSelf()) {
        shown = static_cast<int>(i);
        ++count;
      }
    return count == 1 ? shown : -2;
  }
  std::vector<Handle<SceneObject>> periods_;
};

TEST_F(ClockTest, FadesOutAndInAroundTheHourOnTheLocalClock) {
  TheBundTimerControl& timer = MakeClock();
  struct Step {
    int hour, minute, second;
    int shown;
    float alpha;  // of the period shown and its parts
    bool fadeout, fadein;
  };
  // The steps run in order on one timer, so each builds on the state before it. With fades of ten
  // seconds, 2:59:55 gives (60 - 55) / 10 = 0.5 and 3:00:05 gives 5 / 10 = 0.5. The flags fall on
  // the last step of a fade: Fadeout is already false at 59:59, where alpha is 0.1, and Fadein at
  // 0:10, where it is 1.
  const Step steps[] = {
      {2, 59, 50, 0, 1.0f, false, false}, {2, 59, 51, 0, 0.9f, true, false},
      {2, 59, 52, 0, 0.8f, true, false},  {2, 59, 55, 0, 0.5f, true, false},
      {2, 59, 58, 0, 0.2f, true, false},  {2, 59, 59, 0, 0.1f, false, false},
      {3, 0, 0, 1, 0.0f, false, true},    {3, 0, 1, 1, 0.1f, false, true},
      {3, 0, 5, 1, 0.5f, false, true},    {3, 0, 9, 1, 0.9f, false, true},
      {3, 0, 10, 1, 1.0f, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.hour) + ":" + std::to_string(s.minute) + ":" + std::to_string(s.second));
    clock_->SetLocal(2026, 5, 1, s.hour, s.minute, s.second);
    engine_.RunFrame();
    EXPECT_EQ(Shown(), s.shown) << "hours 1-2 show child 0, 3-4 child 1";
    EXPECT_EQ(timer.currentIndex(), s.shown);
    EXPECT_EQ(timer.Fadeout, s.fadeout);
    EXPECT_EQ(timer.Fadein, s.fadein);
    // The flags alone would leave out the closing second of each fade, where the flag is already
    // down but the alpha has just been written. Those two moments, 59:59 and 0:10, are therefore
    // named separately.
    if (s.fadeout || s.fadein || (s.minute == 59 && s.second == 59) || (s.minute == 0 && s.second == 10)) {
      EXPECT_NEAR(Alpha(*periods_[static_cast<std::size_t>(s.shown)]), s.alpha, 1e-6f)
          << "alpha in floating point: (60 - second) / fade out, second / fade in";
      EXPECT_NEAR(PartAlpha(s.shown, "SM_Zi_Shi"), s.alpha, 1e-6f);
      EXPECT_NEAR(PartAlpha(s.shown, "Reflection"), s.alpha, 1e-6f);
    }
  }
}

// The clock's content off over the end of a fade (tracking lost, the world left, a panorama open) and back
// in a later minute: the period shown is whole again within the minute, never left faded for two hours.
TEST_F(ClockTest, AFadeMissedWhileTheContentWasOffEndsWhenItComesBack) {
  struct Case {
    const char* what;
    int beforeHour, beforeMinute, beforeSecond;  // a run of the clock earlier that day (hour -1: none)
    int offHour, offMinute, offSecond;           // the last second shown before the content goes off
    int backHour, backMinute, backSecond;        // when it comes back
    int shown;                                   // the period shown from then on
  };
  // The return times skip the whole fade-in of minute 0, or the rest of it, so the timer has to
  // notice by itself that a fade is out of date. In the last row hour 5 gives child (5 - 1) / 2 =
  // 2, a period that was never part of the interrupted fade.
  const Case cases[] = {
      {"off during the fade-out, back after minute 0", -1, 0, 0, 2, 59, 55, 3, 1, 5, 1},
      {"the same with the next period left faded by its own fade-out", 4, 59, 51, 2, 59, 55, 3, 1, 5, 1},
      {"off during the fade-in, back later in the hour", -1, 0, 0, 3, 0, 3, 3, 30, 0, 1},
      {"off during the fade-out, back two periods on", -1, 0, 0, 2, 59, 55, 5, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheBundTimerControl& timer = MakeClock();
    const auto at = [&](int h, int m, int sec) {
      // Keeps the date moving forward. In the row with an earlier run, hours 4 and 5 fall on day 1
      // and hours 2 and 3 on day 2, so going from 5:00 to 2:59 is a step to the next day and not
      // back in time. Rows without such a run stay on day 2.
      clock_->SetLocal(2026, 5, c.beforeHour >= 0 && h >= c.beforeHour ? 1 : 2, h, m, sec);
      engine_.RunFrame();
    };
    if (c.beforeHour >= 0) {
      // The period's own fade-out, a day earlier, leaves it at alpha 0.1 while hidden.
      for (int sec = c.beforeSecond; sec <= 59; ++sec)
        at(c.beforeHour, c.beforeMinute, sec);
      // Moves to the next period, which hides the one just faded. Its last fade step was at second
      // 59, so it keeps (60 - 59) / 10 = 0.1, the state in which the main part of the case must
      // find it.
      at(c.beforeHour + 1, 0, 0);
      ASSERT_NEAR(Alpha(*periods_[static_cast<std::size_t>(c.shown)]), 0.1f, 1e-6f);
    }
    // Leads into the fade second by second: 52 to 55 for the fade-out and 0 to 3 for the fade-in.
    // The lower bound keeps the second from going negative.
    for (int sec = std::max(0, c.offSecond - 3); sec <= c.offSecond; ++sec)
      at(c.offHour, c.offMinute, sec);
    // A precondition of the case: if no fade were running here, the checks after the return would
    // pass without testing anything.
    ASSERT_TRUE(timer.Fadeout || timer.Fadein) << "the content goes off while a fade runs";
    // The local clock is not moved while the object is off, so the timer meets the whole gap at
    // once in its first frame after coming back.
    timer.gameObject().SetActive(false);
    Frames(3);
    timer.gameObject().SetActive(true);
    // Plays the rest of the minute one second per frame and then the first second of the next. The
    // checks come only after that, since the timer has until the end of the minute to make the
    // period whole.
    for (int sec = c.backSecond; sec < 60; ++sec)
      at(c.backHour, c.backMinute, sec);
    at(c.backHour, c.backMinute + 1, 0);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_FALSE(timer.Fadeout) << "no fade-out runs outside its minute";
    EXPECT_FALSE(timer.Fadein);
    EXPECT_NEAR(Alpha(*periods_[static_cast<std::size_t>(c.shown)]), 1.0f, 1e-6f)
        << "the period shown is whole by the next minute";
    EXPECT_NEAR(PartAlpha(c.shown, "SM_Zi_Shi"), 1.0f, 1e-6f);
    EXPECT_NEAR(PartAlpha(c.shown, "Reflection"), 1.0f, 1e-6f);
    platform::engine::EngineObject::Destroy(&timer.gameObject());
    // Shown() scans this vector by index, so handles left from this clock would shift the
    // numbering of the next one.
    periods_.clear();
    engine_.RunFrame();
  }
}

// The content off during a fade and back in the same minute of the hour two hours on: only the period
// changed. The fade left over belongs to the period hidden now; the period shown runs its own fade, and the
// hidden one keeps the alpha its fade left it at.
TEST_F(ClockTest, AFadeLeftOverFromAnotherPeriodGivesWayToTheFadeOfThePeriodShown) {
  struct Case {
    const char* what;
    int offHour, offMinute, offSecond;  // the last second shown before the content goes off
    int backHour, backSecond;           // back in the same minute, in a later period
    float offAlpha;                     // what the fade left the earlier period at
    float backAlpha;                    // the period shown, in its own fade
    bool fadeout;                       // which fade runs when it is back
  };
  // Worked from the ten-second fades: the first row leaves period 0 at (60 - 55) / 10 = 0.5 and
  // finds period 1 at (60 - 53) / 10 = 0.7. The second leaves period 1 at 3 / 10 = 0.3 and finds
  // period 2 at 5 / 10 = 0.5. The two values differ in each row, so an alpha written to the wrong
  // period is noticed.
  const Case cases[] = {
      {"fade-out, back in minute 59 two hours on", 2, 59, 55, 4, 53, 0.5f, 0.7f, true},
      {"fade-in, back in minute 0 two hours on", 3, 0, 3, 5, 5, 0.3f, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TheBundTimerControl& timer = MakeClock();
    const auto at = [&](int h, int m, int sec) {
      clock_->SetLocal(2026, 5, 1, h, m, sec);
      engine_.RunFrame();
    };
    for (int sec = std::max(0, c.offSecond - 3); sec <= c.offSecond; ++sec)
      at(c.offHour, c.offMinute, sec);
    // Remembered before the content goes off, because the index moves on to the new period after
    // the return.
    const int before = timer.currentIndex();
    ASSERT_TRUE(timer.Fadeout || timer.Fadein) << "the content goes off while a fade runs";
    ASSERT_NEAR(Alpha(*periods_[static_cast<std::size_t>(before)]), c.offAlpha, 1e-6f);
    timer.gameObject().SetActive(false);
    Frames(3);
    timer.gameObject().SetActive(true);
    // The minute is the one the content went off in, so neither minute nor fade direction tells
    // the timer that anything changed; only the hour does. A single frame runs, so the right alpha
    // is needed at once.
    at(c.backHour, c.offMinute, c.backSecond);
    // Integer division pairs the hours: 4 gives 1 and 5 gives 2.
    const int shown = (c.backHour - 1) / 2;
    ASSERT_NE(shown, before);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(timer.Fadeout, c.fadeout) << "the period shown runs its own fade";
    EXPECT_EQ(timer.Fadein, !c.fadeout);
    EXPECT_NEAR(Alpha(*periods_[static_cast<std::size_t>(shown)]), c.backAlpha, 1e-6f)
        << "a fade belongs to its period: the period shown fades by its own second";
    EXPECT_NEAR(PartAlpha(shown, "SM_Zi_Shi"), c.backAlpha, 1e-6f);
    EXPECT_NEAR(PartAlpha(shown, "Reflection"), c.backAlpha, 1e-6f);
    EXPECT_NEAR(Alpha(*periods_[static_cast<std::size_t>(before)]), c.offAlpha, 1e-6f)
        << "the fade left over never goes on fading the period hidden now";
    platform::engine::EngineObject::Destroy(&timer.gameObject());
    periods_.clear();
    engine_.RunFrame();
  }
}

TEST_F(ClockTest, PeriodsOfTheDayAndMidnightAsHour24) {
  MakeClock();
  struct Case {
    int hour, minute;
    int shown;
  };
  // The hours lie on both sides of a pair's border: 12 gives (12 - 1) / 2 = 5 and 13 gives 6. Hour
  // 0 would round to child 0 if taken as it is; counted as 24 it gives (24 - 1) / 2 = 11, the same
  // child as hour 23.
  const Case cases[] = {{1, 0, 0},   {2, 30, 0},   {3, 30, 1}, {12, 10, 5},
                        {13, 10, 6}, {23, 30, 11}, {0, 30, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    // Second 20 lies outside both fades, even in the row at minute 0, where the fade-in ends at
    // second 10.
    clock_->SetLocal(2026, 5, 1, c.hour, c.minute, 20);
    engine_.RunFrame();
    EXPECT_EQ(Shown(), c.shown) << "child (hour - 1) / 2, midnight counting as hour 24";
  }
}

TEST_F(ClockTest, DebugClockAdvancesOneSecondAFrameFromTheContentTime) {
  TheBundTimerControl& timer = MakeClock();
  // The start time is written straight into the timer's fields, and the injected local clock is
  // left alone. The three frames step through 23:59:59, 24:00:00 and 24:00:01, so second, minute
  // and hour all roll over.
  timer.debug = true;
  timer.hour = 23;
  timer.min = 59;
  timer.second = 58;
  Frames(3);
  EXPECT_EQ(timer.hour, 24) << "23:59:58 + 3 s is 00:00:01, hour 0 kept as 24";
  EXPECT_EQ(timer.min, 0);
  EXPECT_EQ(timer.second, 1);
  EXPECT_EQ(Shown(), 11);
}

TEST_F(ClockTest, RefusesSettingsThatDivideByZeroAndLeavesMissingPeriodsEmpty) {
  {
    TheBundTimerControl& timer = MakeClock();
    // Set after the component is added but before its first frame, so the settings are judged when
    // the clock first runs. The time chosen is inside the fade-out, where a zero fade time would
    // become a divisor.
    timer.FadeTimeInSec = 0;
    clock_->SetLocal(2026, 5, 1, 2, 59, 55);
    engine_.RunFrame();
    EXPECT_FALSE(timer.configured());
    EXPECT_TRUE(ErrorLogged("FadeTimeInSec 0 refused")) << "the refusal is logged";
    EXPECT_EQ(timer.currentIndex(), -1) << "the clock stays idle";
    EXPECT_FALSE(timer.Fadeout);
    platform::engine::EngineObject::Destroy(&timer.gameObject());
    periods_.clear();
    engine_.RunFrame();
  }
  // Too few children is logged but, unlike a zero fade time, does not stop the clock: periods that
  // have a child still show and fade. Hour 9 gives (9 - 1) / 2 = 4, beyond the three built here,
  // while hour 4 gives 1.
  TheBundTimerControl& timer = MakeClock(3);
  clock_->SetLocal(2026, 5, 1, 9, 30, 0);  // period 4: no such child
  engine_.RunFrame();
  EXPECT_EQ(timer.currentIndex(), -1);
  for (const auto& p : periods_)
    EXPECT_FALSE(p->activeSelf()) << "a period without a child shows none";
  EXPECT_TRUE(ErrorLogged("3 children for 12 periods"));
  clock_->SetLocal(2026, 5, 1, 4, 59, 55);  // period 1 exists and fades out
  engine_.RunFrame();
  EXPECT_EQ(Shown(), 1);
  EXPECT_NEAR(Alpha(*periods_[1]), 0.5f, 1e-6f);
}

// --- Fireworks ------------------------------------------------------------------------------------------

TEST_F(BehaviourTest, FireworksShowInTheirMinutesOfTheLocalClock) {
  Handle<SceneObject> show = Make("fireworks");
  std::vector<Handle<SceneObject>> rockets = {Make("r0", show.get()), Make("r1", show.get())};
  TheBundFireworkControl& fireworks = show->AddComponent<TheBundFireworkControl>();
  // 5 mod 6 is 5, which is outside a window, yet the rockets stay visible because no window has
  // opened yet. The last step below returns to minute 5 after windows have run, and there the same
  // minute hides them.
  clock_->SetLocal(2026, 5, 1, 20, 5, 0);  // minute 5: between two windows
  engine_.RunFrame();
  EXPECT_TRUE(rockets[0]->activeSelf()) << "before the first window the children keep their state";
  struct Step {
    int minute;
    bool shown;
  };
  // Covers both edges of a window: 6 and 10 leave remainders 0 and 4 and are shown, 11 leaves 5
  // and is hidden. Going from 59 to 0 checks that the pattern carries on across the hour.
  const Step steps[] = {{6, true},   {10, true}, {11, false}, {12, true}, {58, true},
                        {59, false}, {0, true},  {4, true},   {5, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE("minute " + std::to_string(s.minute));
    clock_->SetLocal(2026, 5, 1, 20, s.minute, 30);
    engine_.RunFrame();
    EXPECT_EQ(fireworks.min, s.minute);
    for (const auto& r : rockets)
      EXPECT_EQ(r->activeSelf(), s.shown) << "shown while minute mod 6 < 5";
    EXPECT_EQ(fireworks.Running, s.shown);
  }
}

TEST_F(BehaviourTest, FireworksRefuseAGapOfZero) {
  for (int gap : {0, -6}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    Handle<SceneObject> show = Make("fireworks");
    Handle<SceneObject> rocket = Make("rocket", show.get());
    // Hidden beforehand because minute 0 leaves remainder 0 and would count as a showing minute.
    // If the gap were accepted, the rocket would be switched on and the check below would fail.
    rocket->SetActive(false);
    TheBundFireworkControl& fireworks = show->AddComponent<TheBundFireworkControl>();
    fireworks.ShowGapInMin = gap;
    clock_->SetLocal(2026, 5, 1, 20, 0, 0);
    Frames(2);
    EXPECT_FALSE(fireworks.configured());
    // The message carries the refused value, so the round for -6 cannot be satisfied by the line
    // logged for 0.
    EXPECT_TRUE(ErrorLogged("ShowGapInMin " + std::to_string(gap) + " refused"));
    EXPECT_FALSE(rocket->activeSelf()) << "refused settings leave the fireworks idle";
    platform::engine::EngineObject::Destroy(show.get());
    engine_.RunFrame();
  }
}

// --- Near and far ---------------------------------------------------------------------------------------

TEST_F(BehaviourTest, NearAndFarFollowTheCameraThroughTheTrigger) {
  // Gravity is a setting of the whole physics world, not of this test, so it is put back at the
  // end for the tests that run after this one.
  platform::physics::Physics::SetGravity(Vector3::zero());
  Handle<SceneObject> camera = Make("VireCamera");
  camera->SetTag("Camera");
  camera->AddComponent<platform::physics::SphereCollider>().SetRadius(0.2f);
  // The body lets the camera take part in trigger events; being kinematic, it moves only where the
  // test puts its transform.
  camera->AddComponent<platform::physics::Rigidbody>().SetKinematic(true);
  camera->transform().SetPosition(Vector3(0, 0, -20));
  ResourceManager::m_VireCamera = camera;

  Handle<SceneObject> zone = Make("zone");
  auto& box = zone->AddComponent<platform::physics::BoxCollider>();
  // The volume reaches 3 units from the centre on each axis, so the camera with its 0.2 radius is
  // clearly outside at z = -20 and 20 and clearly inside at 0.
  box.SetSize(Vector3(6, 6, 6));
  box.SetTrigger(true);
  Handle<SceneObject> farModel = Make("far", zone.get());
  Handle<SceneObject> nearModel = Make("near", zone.get());
  // The models start the wrong way round, far hidden and near visible, so the first checks pass
  // only if the component itself sets the starting state.
  farModel->SetActive(false);
  TriggerShow& show = zone->AddComponent<TriggerShow>();
  show.go_Far = ContentRef("far");
  show.go_Near = ContentRef("near");
  // Several frames here and after each move, so that physics can step and report the camera
  // entering or leaving before the models are checked.
  Frames(3);
  EXPECT_TRUE(farModel->activeSelf()) << "the far model shows when started";
  EXPECT_FALSE(nearModel->activeSelf());

  camera->transform().SetPosition(Vector3(0, 0, 0));
  Frames(3);
  EXPECT_TRUE(show.nearShown());
  EXPECT_TRUE(nearModel->activeSelf()) << "the camera inside the volume shows the near model";
  EXPECT_FALSE(farModel->activeSelf());

  camera->transform().SetPosition(Vector3(0, 0, 20));
  Frames(3);
  EXPECT_TRUE(farModel->activeSelf()) << "leaving brings the far model back";
  EXPECT_FALSE(nearModel->activeSelf());

  // The tag is removed while the camera is outside, then it enters and leaves once more. Near was
  // hidden before this and is visible afterwards, so entering switches without the tag and only
  // leaving depends on it.
  camera->SetTag("Untagged");
  camera->transform().SetPosition(Vector3(0, 0, 0));
  Frames(3);
  camera->transform().SetPosition(Vector3(0, 0, 20));
  Frames(3);
  EXPECT_TRUE(nearModel->activeSelf())
      << "a camera without the tag \"Camera\" does not switch back on leaving";
  platform::physics::Physics::SetGravity(Vector3(0, -9.81f, 0));
}

// --- Picture sequence, guide, billboard -------------------------------------------------------------------

TEST_F(BehaviourTest, PicturesShowOneAfterTheOtherTwoSecondsApartAndStay) {
  Handle<SceneObject> root = Make("pictures");
  std::vector<Handle<SceneObject>> pictures;
  for (int i = 0; i < 3; ++i) {
    pictures.push_back(Make("p" + std::to_string(i), root.get()));
    pictures.back()->SetActive(false);
  }
  root->AddComponent<PicturesChange>();
  auto shown = [&pictures] {
    int n = 0;
    for (const auto& p : pictures)
      n += p->activeSelf() ? 1 : 0;
    return n;
  };
  // Times are absolute on the engine clock, as the component was added before any frame ran in
  // this test. The pictures are due at 2, 4 and 6 s, and each check comes 0.2 s later to leave
  // room for the frame that shows them.
  RunUntil(1.9);
  EXPECT_EQ(shown(), 0);
  RunUntil(2.2);
  EXPECT_EQ(shown(), 1) << "2 s after the start the first picture";
  EXPECT_TRUE(pictures[0]->activeSelf());
  RunUntil(4.2);
  EXPECT_EQ(shown(), 2);
  RunUntil(6.2);
  EXPECT_EQ(shown(), 3);
  // Long after the last picture at 6 s, so a sequence that started over or hid its pictures would
  // show up as a lower count.
  RunUntil(20.0);
  EXPECT_EQ(shown(), 3) << "nothing hides them again";
}

TEST_F(BehaviourTest, GuideSetsItsAnimatorParameterWhenEnabledAndMarksClipEnds) {
  auto controller = std::make_shared<platform::render::RuntimeAnimatorController>("squirrel");
  auto daiji = std::make_shared<platform::render::AnimationClip>("daiji", 2.0f, true);
  auto jiangjie = std::make_shared<platform::render::AnimationClip>("jiangjie", 3.0f);
  controller->AddClip(daiji);
  controller->AddClip(jiangjie);
  Handle<SceneObject> guide = Make("guide");
  // Kept inactive while it is put together, because the animator parameter is set on enabling. The
  // controller and animationStr must both be in place before SetActive(true) below.
  guide->SetActive(false);
  guide->AddComponent<platform::render::Animator>().SetRuntimeAnimatorController(controller);
  SquirrelControl& squirrel = guide->AddComponent<SquirrelControl>();
  squirrel.animationStr = "jiangjie";
  guide->SetActive(true);
  auto* animator = guide->GetComponent<platform::render::Animator>();
  EXPECT_EQ(squirrel.Animation_Int, 2) << "\"jiangjie\" is explaining";
  EXPECT_EQ(animator->GetInteger("Animation_Int"), 2)
      << "the animator gets the value when the guide is enabled";
  // Nothing in the test adds an event to the clip, so the one found was put there by the
  // component. The check is an ASSERT because the lines after it index the first event.
  ASSERT_EQ(jiangjie->events().size(), 1u);
  EXPECT_EQ(jiangjie->events()[0].functionName, "OnAnimationComplete");
  EXPECT_EQ(jiangjie->events()[0].stringParameter, "jiangjie");
  EXPECT_FLOAT_EQ(jiangjie->events()[0].time, 3.0f) << "at the clip's end";

  // Changes the component's own value only. The animator keeps 2 until the component is switched
  // off and on again, after which it reads 3.
  squirrel.SetSquirreZhiyin();
  EXPECT_EQ(animator->GetInteger("Animation_Int"), 2)
      << "the value reaches the animator at the next enabling";
  squirrel.SetEnabled(false);
  squirrel.SetEnabled(true);
  EXPECT_EQ(animator->GetInteger("Animation_Int"), 3);
  // The key press is queued and takes effect when a frame processes the input. What is checked
  // afterwards is the component's field, not the animator's parameter.
  engine_.input().QueueKeyPress(platform::engine::KeyCode::Alpha1);
  Frames(2);
  EXPECT_EQ(squirrel.Animation_Int, 1) << "key 1 sets greeting";
  squirrel.Hide();
  EXPECT_FALSE(guide->activeSelf());
}

TEST_F(BehaviourTest, BillboardReplacesTheTreeAndFacesTheCameraPlane) {
  Handle<SceneObject> camera = Make("VireCamera");
  // Turned by 30 degrees so that a board with a fixed orientation, such as a plain half turn, does
  // not match by chance. The camera must exist before SakuraControl is added, since the reference
  // is checked before any frame has run.
  camera->transform().SetRotation(platform::engine::Quaternion::Euler(0, 30, 0));
  Handle<SceneObject> tree = Make("sakura");
  Handle<SceneObject> model = Make("model", tree.get());
  Handle<SceneObject> board = Make("billboard", tree.get());
  // The model starts visible and the board hidden, so the swap checked after two frames is the
  // component's doing.
  board->SetActive(false);
  SakuraControl& sakura = tree->AddComponent<SakuraControl>();
  EXPECT_EQ(sakura.vire_camera.get(), camera.get())
      << "without a session manager: the object named VireCamera";
  Frames(2);
  EXPECT_FALSE(model->activeSelf());
  EXPECT_TRUE(board->activeSelf());
  const Vector3 forward = board->transform().forward();
  // Only the camera's direction enters the expected value, not the line from the board to the
  // camera, so the board stays parallel to the view plane wherever it stands.
  const Vector3 expected = -camera->transform().forward();
  EXPECT_NEAR(Vector3::Distance(forward, expected), 0.0f, 1e-5f) << "forward opposite to the camera's";
  // Takes effect within the call: both objects are checked without running another frame.
  sakura.ShowTree();
  EXPECT_TRUE(model->activeSelf());
  EXPECT_FALSE(board->activeSelf());
}

}  // namespace
}  // namespace behaviourtest
