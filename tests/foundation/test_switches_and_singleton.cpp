// Build switches, the logging facade and the scene singleton base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SceneSingleton.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace {

// Checks the shared record of build switches, the two flags a category log line has to pass, and
// the rule of one live instance per singleton type. The switch record and the log flags are static
// and outlive a test, so the tests that change them end by calling Init or clearing the flags. The
// log and singleton tests declare their Engine first, so it is destroyed after the other locals.
class FirstSingleton : public SceneSingleton<FirstSingleton> {};
class SecondSingleton : public SceneSingleton<SecondSingleton> {};
// Does nothing itself; it shares an object with a duplicate singleton to show that the other
// components go too.
class Neighbour : public platform::engine::Component {};

// Collects engine log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    // The callback holds this, so a LogCapture must stay where it was built. The destructor
    // unsubscribes before lines is destroyed.
    id_ = platform::engine::EngineLog::Global().Subscribe(
        [this](const std::string& message, const std::string&, platform::engine::LogType) {
          lines.push_back(message);
        });
  }
  ~LogCapture() { platform::engine::EngineLog::Global().Unsubscribe(id_); }
  std::vector<std::string> lines;

 private:
  int id_ = 0;
};

}  // namespace

TEST(VireSwitch, FirstReadGivesTheShippingDefaultsAndInitUndoesChanges) {
  // Starts from the defaults even if an earlier test in the same process changed the record.
  VireSwitch::Init();
  const auto& s = VireSwitch::switchData();
  EXPECT_EQ(s.cloudService, 2);
  EXPECT_EQ(s.vpsPredetection, 2);
  EXPECT_EQ(s.autoVpsScan, 1);
  EXPECT_EQ(s.vpsCoupling, 1);
  EXPECT_EQ(s.gpsLbsSwitch, 1);
  EXPECT_EQ(s.vireLog, 0);
  EXPECT_FLOAT_EQ(s.munualVpsRequestCoolingTime, 5.0f);
  EXPECT_FLOAT_EQ(s.fixAccuracy, 500.0f);
  EXPECT_EQ(s.fixmEnv, 2);
  EXPECT_EQ(s.fixmFloorConfidence, 99);
  EXPECT_FLOAT_EQ(s.farClippingPlane, 2000.0f);
  EXPECT_EQ(&VireSwitch::switchData(), &s) << "every reader sees the same record";
  VireSwitch::switchData().vpsCoupling = 0;
  VireSwitch::Init();
  EXPECT_EQ(VireSwitch::switchData().vpsCoupling, 1) << "Init replaces the record with the defaults";
}

// A string comes back without its quotes, a number as its JSON text, and a missing key as an empty
// string instead of an exception.
TEST(VireSwitch, SetJsonItemGivesTheMemberText) {
  auto json = nlohmann::ordered_json::parse(R"({"a": "text", "n": 12, "f": 0.5})");
  EXPECT_EQ(VireSwitch::SetJsonItem("a", json), "text");
  EXPECT_EQ(VireSwitch::SetJsonItem("n", json), "12");
  EXPECT_EQ(VireSwitch::SetJsonItem("missing", json), "");
}

TEST(VireLog, NothingIsLoggedWithoutTheMasterSwitch) {
  platform::engine::Engine engine;
  LogCapture capture;
  struct Case {
    bool master;
    bool category;
    bool logged;
  };
  // All four combinations: neither flag is enough alone, so only the last case logs.
  const Case cases[] = {
      {false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    capture.lines.clear();
    VireLog::m_UseLog = c.master;
    VireLog::m_updateLogSwitch = c.category;
    VireLog::UpdateLog("update line");
    EXPECT_EQ(!capture.lines.empty(), c.logged) << "master " << c.master << " category " << c.category;
  }
  capture.lines.clear();
  VireLog::m_UseLog = false;
  VireLog::Log("plain");
  VireLog::LogError("error");
  EXPECT_TRUE(capture.lines.empty()) << "Log and LogError obey the master switch";
  VireLog::m_UseLog = true;
  VireLog::Log("plain");
  // Comparing the whole vector also proves that the line arrives once and with nothing added to
  // the text.
  EXPECT_EQ(capture.lines, std::vector<std::string>{"plain"});
  VireLog::m_UseLog = false;
  VireLog::m_updateLogSwitch = false;
}

TEST(SceneSingleton, FirstAccessCreatesOneHiddenObjectPerType) {
  platform::engine::Engine engine;
  FirstSingleton* first = FirstSingleton::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(FirstSingleton::Instance(), first) << "a second access returns the same component";
  EXPECT_EQ(first->gameObject().hideFlags(), platform::engine::HideFlags::HideAndDontSave);
  SecondSingleton* second = SecondSingleton::Instance();
  // The two pointer types are unrelated, so both are cast to void* to be comparable.
  EXPECT_NE(static_cast<void*>(second), static_cast<void*>(first)) << "one instance per type parameter";
  EXPECT_NE(&second->gameObject(), &first->gameObject());
}

TEST(SceneSingleton, SecondComponentDestroysItsWholeObject) {
  platform::engine::Engine engine;
  auto a = platform::engine::SceneObject::Create("a");
  // Added first, so this component is the instance and the one on b is the duplicate.
  FirstSingleton& kept = a->AddComponent<FirstSingleton>();
  auto b = platform::engine::SceneObject::Create("b");
  b->AddComponent<Neighbour>();
  b->AddComponent<FirstSingleton>();
  // The handles are read after a frame, once the destruction has taken effect.
  engine.RunFrame();
  EXPECT_FALSE(b) << "the second carrier is destroyed with all its components";
  EXPECT_TRUE(a);
  EXPECT_EQ(FirstSingleton::Instance(), &kept);
}

TEST(SceneSingleton, DestroyedInstanceIsReplaced) {
  platform::engine::Engine engine;
  FirstSingleton* first = FirstSingleton::Instance();
  // Taken before Destroy, so the test can see through the handle that the object is gone.
  platform::engine::Handle<platform::engine::SceneObject> object(&first->gameObject());
  platform::engine::EngineObject::Destroy(object);
  engine.RunFrame();
  ASSERT_FALSE(object);
  FirstSingleton* again = FirstSingleton::Instance();
  ASSERT_NE(again, nullptr);
  // Asks for a live component instead of a different address, since a new one may reuse the freed
  // memory.
  EXPECT_TRUE(again->isActiveAndEnabled()) << "a new live component, not the destroyed one";
}
