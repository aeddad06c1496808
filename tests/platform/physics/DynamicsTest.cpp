// Rigid bodies on the fixed step, trigger enter/exit and collision notifications.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform::physics {
namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::engine::Vector3;

// Sits on an object beside its collider and writes down what physics reports, in order, with the
// name of the other object. Stay notices repeat while the contact lasts, so they are counted apart
// and do not clutter the list.
class Recorder : public platform::engine::Component, public PhysicsListener {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter " + other.gameObject().name()); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit " + other.gameObject().name()); }
  void OnTriggerStay(Collider&) override { ++stays; }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("hit " + c.collider->gameObject().name());
    // Overwritten at each collision, so it holds the contact count of the latest one.
    contacts = c.contacts.size();
  }
  void OnCollisionExit(const Collision& c) override {
    events.push_back("left " + c.collider->gameObject().name());
  }
  int stays = 0;
  std::size_t contacts = 0;
};

// Gives the tests an engine whose fixed step equals the simulated frame, so RunFrames(n) makes n
// physics steps and a change is taken by the very next frame.
class DynamicsTest : public ::testing::Test {
 protected:
  // One fixed step per simulated frame keeps the arithmetic below simple.
  void SetUp() override { engine.clock().SetFixedDeltaTime(1.0 / 30.0); }
  Engine engine;
};

TEST_F(DynamicsTest, TriggerEnterAndExitAsABodyMovesThrough) {
  auto zone = SceneObject::Create("zone");
  auto& box = zone->AddComponent<BoxCollider>();
  // Faces lie 1 m from the origin. With the camera's 0.25 m sphere, contact along x begins and
  // ends at 1.25 m from the centre.
  box.SetSize({2, 2, 2});
  box.SetTrigger(true);
  auto& zoneEvents = zone->AddComponent<Recorder>();

  auto camera = SceneObject::Create("VireCamera");
  camera->AddComponent<SphereCollider>().SetRadius(0.25f);
  // A kinematic body is placed by code and not pulled by gravity, yet it counts as the rigid body
  // that a trigger needs on one side.
  camera->AddComponent<Rigidbody>().SetKinematic(true);
  auto& cameraEvents = camera->AddComponent<Recorder>();

  // Walk along x through the zone, 0.5 m a frame (one fixed step a frame).
  std::vector<std::pair<float, std::size_t>> seen;
  for (int i = 0; i <= 12; ++i) {
    // i = 0 gives x = -3 and i = 12 gives x = 3. The position is set before the frame, so that
    // frame's step already sees it.
    camera->transform().SetPosition({-3.0f + 0.5f * i, 0, 0});
    engine.RunFrame();
    seen.emplace_back(camera->transform().position().x, zoneEvents.events.size());
  }
  EXPECT_EQ(zoneEvents.events, (std::vector<std::string>{"enter VireCamera", "exit VireCamera"}))
      << "one enter when the body comes in, one exit when it leaves";
  EXPECT_EQ(cameraEvents.events, (std::vector<std::string>{"enter zone", "exit zone"}))
      << "both sides are told";
  for (const auto& [x, count] : seen) {
    // At x = -1.5 nothing has been reported, from -1 to 1 only the enter, and from 1.5 on the exit
    // too.
    const std::size_t expected = x < -1.3f ? 0u : (x > 1.3f ? 2u : 1u);
    // Leaves out positions within 0.1 m of the touching distance, where rounding could decide
    // either way. The present 0.5 m stride comes no closer than 0.25 m, so a finer stride would be
    // the first to use this.
    if (std::abs(std::abs(x) - 1.25f) > 0.1f) {
      EXPECT_EQ(count, expected) << "events so far at x = " << x << " (0 before, 1 inside, 2 after)";
    }
  }
  EXPECT_GT(zoneEvents.stays, 0) << "stay is reported while inside";
}

TEST_F(DynamicsTest, DisablingAColliderInsideReportsExit) {
  auto zone = SceneObject::Create("zone");
  auto& box = zone->AddComponent<BoxCollider>();
  // Zone and body both stay at the origin and overlap from the first step, so the later exit can
  // only come from the disabled collider.
  box.SetTrigger(true);
  auto& events = zone->AddComponent<Recorder>();
  auto body = SceneObject::Create("body");
  auto& sphere = body->AddComponent<SphereCollider>();
  body->AddComponent<Rigidbody>().SetKinematic(true);
  engine.RunFrame();
  // Stops the test if no event came, since back() on an empty list is undefined.
  ASSERT_EQ(events.events, (std::vector<std::string>{"enter body"}));
  sphere.SetEnabled(false);
  engine.RunFrame();
  EXPECT_EQ(events.events.back(), "exit body") << "a collider switched off inside the trigger has left it";
  // One more step with the collider still off: the exit must not be repeated, so the list stays at
  // two entries.
  engine.RunFrame();
  EXPECT_EQ(events.events.size(), 2u);
}

// A fixed step after frames in which nothing of the world changed takes its last sync as it stands; each kind
// of change in between must still reach the step that follows it.
TEST_F(DynamicsTest, AChangeAfterQuietStepsIsTakenByTheNextStep) {
  struct Case {
    const char* change;
    std::function<void(SceneObject& zone, BoxCollider& box)> make;
  };
  // The texts do more than label the cases: the setup below compares them to choose the starting
  // state, so a text changed here must be changed there too.
  const Case cases[] = {
      {"the zone moved onto the body",
       [](SceneObject& zone, BoxCollider&) {
         zone.transform().SetPosition({0, 0, 0});
       }},
      {"the zone's box grown over the body",
       [](SceneObject&, BoxCollider& box) {
         // At x = 2 a width of 10 reaches from -3 to 7 and so covers the body at the origin.
         box.SetSize({10, 2, 2});
       }},
      {"the zone's object scaled over the body",
       [](SceneObject& zone, BoxCollider&) {
         // The 1 m box scaled five times spans -0.5 to 4.5 when centred at x = 2, which takes in
         // the body.
         zone.transform().SetLocalScale({5, 1, 1});
       }},
      {"the zone's object switched on", [](SceneObject& zone, BoxCollider&) { zone.SetActive(true); }},
      {"the zone's collider switched on", [](SceneObject&, BoxCollider& box) { box.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    auto zone = SceneObject::Create("zone");
    zone->transform().SetPosition({3, 0, 0});  // clear of the body: 1 m wide, 3 m away
    auto& box = zone->AddComponent<BoxCollider>();
    box.SetTrigger(true);
    auto& events = zone->AddComponent<Recorder>();
    auto body = SceneObject::Create("body");
    body->AddComponent<SphereCollider>().SetRadius(0.25f);
    body->AddComponent<Rigidbody>().SetKinematic(true);
    // Copied into a std::string because == on two C strings would compare addresses, not text.
    const std::string change = c.change;
    if (change == "the zone's box grown over the body" ||
        change == "the zone's object scaled over the body") {
      zone->transform().SetPosition({2, 0, 0});  // 2 m off: a five-fold width reaches the body
    } else if (change == "the zone's object switched on") {
      zone->transform().SetPosition({0, 0, 0});
      // The zone already stands over the body, so switching it on is the only thing missing for an
      // enter.
      zone->SetActive(false);
    } else if (change == "the zone's collider switched on") {
      zone->transform().SetPosition({0, 0, 0});
      box.SetEnabled(false);
    }
    engine.RunFrames(4);  // quiet steps: nothing changes in between
    // Also proves that the starting state is clear of contact; otherwise an early enter could pass
    // for the result of the change.
    ASSERT_TRUE(events.events.empty());
    c.make(*zone.get(), box);
    // A single frame: the change must be seen by the first step after it, not by a later one.
    engine.RunFrame();
    EXPECT_EQ(events.events, (std::vector<std::string>{"enter body"}));
    // The engine serves all the cases, so a body left at the origin would enter the next case's
    // zone and add a second event.
    SceneObject::DestroyImmediate(zone.get());
    SceneObject::DestroyImmediate(body.get());
  }
}

// A body's motion settings are fields that tell nobody when they change: each fixed step takes them as they
// stand, also when nothing else changed since the last step or only poses did.
TEST_F(DynamicsTest, ABodysSettingsChangedBetweenStepsAreTakenByTheNextStep) {
  // The velocities are given to the body before the first steps, `make` changes one setting
  // between steps and `check` looks at the body after three more.
  struct Case {
    const char* change;
    Vector3 velocity;  // before the change
    Vector3 angularVelocity;
    std::function<void(Rigidbody& body)> make;
    std::function<void(const Rigidbody& body)> check;
  };
  // The limits leave room for the solver. With gravity at 9.81, three steps of 1/30 s give about
  // 0.98 m/s downwards, well past the 0.5 asked for.
  const Case cases[] = {
      {"gravity switched on for a body at rest",
       {0, 0, 0},
       {0, 0, 0},
       [](Rigidbody& b) { b.useGravity = true; },
       [](const Rigidbody& b) { EXPECT_LT(b.velocity().y, -0.5f) << "it falls"; }},
      {"the world's gravity changed while a body ignores it",
       {0, 0, 0},
       {0, 0, 0},
       [](Rigidbody&) {
         // Changes the setting for the whole world, while this body has gravity switched off and
         // must stay at rest.
         Physics::SetGravity({0, -20, 0});
       },
       [](const Rigidbody& b) { EXPECT_EQ(b.velocity().y, 0.0f) << "it still ignores gravity"; }},
      {"drag raised on a moving body",
       {1, 0, 0},
       {0, 0, 0},
       [](Rigidbody& b) { b.drag = 100; },
       [](const Rigidbody& b) { EXPECT_LT(b.velocity().x, 0.9f) << "it slows at once"; }},
      {"drag raised on a turning body",
       {0, 0, 0},
       {0, 1, 0},
       [](Rigidbody& b) { b.angularDrag = 100; },
       [](const Rigidbody& b) { EXPECT_LT(b.angularVelocity().y, 0.9f) << "it slows its turn"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Gravity is shared by the whole process and one case changes it; the value is kept here and
    // put back after the check.
    const Vector3 gravity = Physics::gravity();
    auto ball = SceneObject::Create("ball");
    ball->AddComponent<SphereCollider>().SetRadius(0.5f);
    auto& body = ball->AddComponent<Rigidbody>();
    // With gravity off, a body moves only by the velocity its case gives it, until `make` changes
    // something.
    body.useGravity = false;
    body.SetVelocity(c.velocity);
    body.SetAngularVelocity(c.angularVelocity);
    engine.RunFrames(3);  // steps in which only the body's own pose changes
    c.make(body);
    engine.RunFrames(3);
    c.check(body);
    Physics::SetGravity(gravity);
    SceneObject::DestroyImmediate(ball.get());
  }
}

// Zone and ball overlap at the origin from the start, so the missing rigid body is the only reason
// for the silence.
TEST_F(DynamicsTest, TriggersNeedARigidBodyOnOneSide) {
  auto zone = SceneObject::Create("zone");
  zone->AddComponent<BoxCollider>().SetTrigger(true);
  auto& events = zone->AddComponent<Recorder>();
  auto still = SceneObject::Create("still");
  still->AddComponent<SphereCollider>();
  engine.RunFrames(3);
  EXPECT_TRUE(events.events.empty()) << "two colliders without rigid bodies never notify";
}

TEST_F(DynamicsTest, BodyFallsOnTheFixedStepAndHitsTheGround) {
  auto ground = SceneObject::Create("ground");
  ground->AddComponent<BoxCollider>().SetSize({20, 1, 20});
  // The box is 1 m high, so its centre at -0.5 puts the top face at y = 0. It has no body and
  // therefore does not fall.
  ground->transform().SetPosition({0, -0.5f, 0});
  auto ball = SceneObject::Create("ball");
  ball->transform().SetPosition({0, 2, 0});
  // A ball of this radius rests on the ground with its centre at y = 0.5, the height checked at
  // the end.
  ball->AddComponent<SphereCollider>().SetRadius(0.5f);
  auto& body = ball->AddComponent<Rigidbody>();
  auto& events = ball->AddComponent<Recorder>();

  // The count belongs to a shared world and need not start at 0, so the test compares the
  // difference.
  const auto steps = PhysicsWorld::Instance().stepCount();
  engine.RunFrames(6);
  EXPECT_EQ(PhysicsWorld::Instance().stepCount() - steps, 6u) << "one fixed step per 1/30 s frame";
  EXPECT_LT(ball->transform().position().y, 2.0f) << "gravity pulls the body down";
  // Six steps at 9.81 m/s2 give about 1.96 m/s. The ball has fallen roughly 0.23 m of its 1.5 m
  // drop, so the ground has not slowed it yet.
  EXPECT_LT(body.velocity().y, -1.0f);
  // Two more seconds; the drop itself takes about 0.55 s, which leaves time for the ball to
  // settle.
  engine.RunFrames(60);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f) << "the ball rests on the ground";
  ASSERT_FALSE(events.events.empty());
  // Only the first event is checked, so contacts lost and regained while settling do not matter.
  EXPECT_EQ(events.events.front(), "hit ground") << "the landing is a collision";
  EXPECT_GT(events.contacts, 0u);
}

TEST_F(DynamicsTest, ForcesApplyOnTheNextStep) {
  // Without gravity the velocities below come from the applied forces alone. The setting outlives
  // this test, so the last line restores it.
  Physics::SetGravity({0, 0, 0});
  auto bullet = SceneObject::Create("Bullet");
  bullet->AddComponent<SphereCollider>().SetRadius(0.1f);
  auto& body = bullet->AddComponent<Rigidbody>();
  body.SetMass(2);
  body.AddForce({0, 0, 10}, ForceMode::Impulse);
  EXPECT_EQ(body.velocity(), Vector3()) << "nothing moves before the step";
  engine.RunFrame();
  EXPECT_NEAR(body.velocity().z, 5.0f, 1e-3f) << "an impulse of 10 N s on 2 kg gives 5 m/s";
  // The step updates the velocity first and then moves the body with it, so the bullet has already
  // travelled 5/30 = 0.167 m.
  const float z = bullet->transform().position().z;
  EXPECT_NEAR(z, 5.0f / 30.0f, 1e-3f);
  body.AddForce({0, 60, 0});  // 60 N for one 1/30 s step on 2 kg: +1 m/s
  engine.RunFrame();
  EXPECT_NEAR(body.velocity().y, 1.0f, 1e-3f);
  // A velocity change ignores mass: 5 - 5 = 0. Treated as an impulse on 2 kg it would leave 2.5
  // m/s.
  body.AddForce({0, 0, -5}, ForceMode::VelocityChange);
  engine.RunFrame();
  EXPECT_NEAR(body.velocity().z, 0.0f, 1e-3f);
  // Sets the pose on the transform, not on the body. The step must take the new pose over instead
  // of writing its own back; with no velocity along x the body stays at 7.
  bullet->transform().SetPosition({7, 0, 0});
  engine.RunFrame();
  EXPECT_NEAR(bullet->transform().position().x, 7.0f, 1e-3f) << "a body moved by code continues from there";
  Physics::SetGravity({0, -9.81f, 0});
}

}  // namespace
}  // namespace platform::physics
