// The owners of the class-wide state: every class of the system, the SDK and its samples with mutable static
// members is reset by its library's ResetAll, found by reading the sources (a new class cannot join by
// memory only); and the check itself at work on small trees, where a new class that its owner does not reset
// fails it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/layering/ClassStateScanner.h"
#include "tests/layering/ResetOwnerCheck.h"

namespace vessa::layering {
namespace {

// Each folder's reset owner, the folders it covers and the owners it resets through. The app's owner, at the
// system's top, composes the folders' owners in its one order.
const std::vector<ResetOwner> kOwners = {
    {"AppStatics",
     "ui/AppStatics.cpp",
     {},
     {"FoundationStatics", "SessionStatics", "WorldStatics", "NavigationStatics", "RecognitionStatics",
      "UIStatics"}},
    {"FoundationStatics", "foundation/FoundationStatics.cpp", {"foundation"}, {}},
    {"SessionStatics", "session/SessionStatics.cpp", {"session"}, {"SampleStatics"}},
    {"WorldStatics", "world/WorldStatics.cpp", {"world"}, {}},
    {"NavigationStatics", "navigation/NavigationStatics.cpp", {"navigation"}, {}},
    {"RecognitionStatics", "recognition/RecognitionStatics.cpp", {"recognition"}, {}},
    {"UIStatics", "ui/UIStatics.cpp", {"ui"}, {}},
    {"SampleStatics", "sdk/samples/SampleStatics.cpp", {"sdk/samples"}, {"SdkStatics"}},
    {"SdkStatics", "sdk/SdkStatics.cpp", {"sdk"}, {}},
    {"SampleSceneStatics",
     "sdk/samples/scenes/SampleSceneStatics.cpp",
     {"sdk/samples/scenes"},
     {"SampleStatics"}},
};

// State no owner resets, each with its reason.
const std::vector<ResetExemption> kExemptions = {
    {"sdk/ARSessionManager.h", "ARSessionManager", "s_sessionManager",
     "the AR session itself: ARSession::Stop ends it, and a reset runs only after the last run's session "
     "stopped"},
    {"sdk/ARVessaHelper.cpp", "ARVessaHelper", "s_vessaHelper",
     "the render plugin's texture id and the activity, both of the process (the activity is read anew at "
     "each "
     "call)"},
    {"sdk/SampleScreenChange.cpp", "", "wiring",
     "the wiring of the samples to the app's screen notifier, made once at the program's start: a reset "
     "would "
     "cut them off"},
    {"foundation/SceneSingleton.h", "SceneSingleton", "_instance",
     "one instance per derived class: each derived class is checked, and its ResetStatics calls "
     "ResetInstance"},
    {"foundation/GlobalStatic.cpp", "", "g_storageRoot",
     "GlobalStatic's storage root: GlobalStatic::ResetStatics sets it"},
    {"world/ObjLoader.cpp", "ObjLoader", "tokens",
     "scratch lists of the OBJ reader, refilled for every line"},
    {"world/ObjLoader.cpp", "ObjLoader", "parts", "scratch lists of the OBJ reader, refilled for every line"},
    {"world/ObjLoader.cpp", "ObjLoader", "corners",
     "scratch lists of the OBJ reader, refilled for every line"},
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += "  " + line + "\n";
  return text;
}

TEST(ClassStatics, EveryClassWithMutableStaticsIsResetByItsLibrarysOwner) {
  const std::vector<std::string> problems = ResetOwnerCheck::Problems(VESSA_SOURCE_DIR, kOwners, kExemptions);
  EXPECT_TRUE(problems.empty()) << "class-wide state must have its owner (a ResetStatics called from its "
                                   "library's ResetAll) or an exemption with its reason in "
                                   "tests/layering/test_class_statics.cpp:\n"
                                << Joined(problems);
}

TEST(ClassStatics, TheScanFindsTheStateTheOwnersReset) {
  // A few classes of each kind that the owners are known to reset: a scan that found nothing would pass the
  // check above by default.
  const std::vector<ClassState> states = ClassStateScanner::ScanFolders(
      VESSA_SOURCE_DIR, {"foundation", "session", "world", "navigation", "recognition", "ui", "sdk"});
  const auto found = [&](const std::string& owner, const std::string& member) {
    for (const ClassState& s : states)
      if (s.owner == owner && s.member == member) return true;
    return false;
  };
  for (const auto& [owner, member] : std::vector<std::pair<std::string, std::string>>{
           {"TrackedPlaneVisualizer", "s_planeCount"},
           {"TrevanesSelector", "s_executorSelector"},
           {"TrevanesApk", "m_orvaneArApk"},
           {"ARAugmentedImageDatabase", "m_ARAugImageDatabaseType"},
           {"AsyncTask", "actionQueue"},
           {"StaticEventCall", "UIMessageBoxCall"},
           {"VireSessionManager", "session_enabled"},
           {"RedPackageService", "deviceIdRandom"},
           {"TrevaneCoupling", "SceneSingleton"},
       })
    EXPECT_TRUE(found(owner, member)) << owner << "::" << member << " must be found as class-wide state";
  EXPECT_FALSE(found("AsyncTask", "for_lock")) << "a mutex is no state to reset";
  EXPECT_FALSE(found("AndroidModelManager", "AndroidModelPath")) << "a const object is no state to reset";
}

// --- The check on small trees ------------------------------------------------------------------------------

class ClassStaticsSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("vessa_class_statics_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    MakeTree();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void MakeTree() {
    std::filesystem::remove_all(root_);
    // A system class and an SDK class with state, both reset; a template singleton base whose derived class
    // is reset; state that is none (constants, const objects, const pointers, references, functions,
    // mutexes, members that are not static).
    Write("foundation/Counter.h", R"(#pragma once
#include <functional>
#include <mutex>
template <class T>
class Singleton {
 protected:
  static void ResetInstance() { instance = nullptr; }
 private:
  static inline T* instance = nullptr;
};
namespace Virelia::Utility {
class Counter : public Singleton<Counter> {
 public:
  static void ResetStatics();
  static inline int count = 0;
  static inline std::function<void(const std::string& a,
                                   int b)> callback;
  static constexpr int kMax = 3;
  static inline const std::vector<int> kTable = {1, 2};
  static const char* const kName;
  static inline int& alias = count;
  static std::mutex lock;
  static int Next(int step);
  static void (*hook)(int);
  int perObject = 0;
  void Add() { static_cast<void>(perObject); }
};
}
)");
    Write("sdk/Engine.h",
          "#pragma once\nclass Engine {\n public:\n  static void Reset();\n private:\n  static Engine* "
          "s_engine;\n};\n");
    Write("sdk/SdkStatics.cpp", "void SdkStatics::ResetAll() { Engine::Reset(); }\n");
    Write("session/AppStatics.cpp",
          "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n  "
          "SdkStatics::ResetAll();\n}\n");
  }

  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text;
  }

  // The template's own static is reset through each derived class's ResetStatics (ResetInstance).
  std::vector<std::string> Problems(std::vector<ResetExemption> exemptions = {}) const {
    exemptions.push_back(
        {"foundation/Counter.h", "Singleton", "instance", "reset through the derived classes"});
    return ResetOwnerCheck::Problems(
        root_,
        {{"AppStatics", "session/AppStatics.cpp", {"foundation", "session", "world", "ui"}, {"SdkStatics"}},
         {"SdkStatics", "sdk/SdkStatics.cpp", {"sdk"}, {}}},
        exemptions);
  }

  // The one problem, which must name `text`.
  void ExpectOneProblemNaming(const std::string& text, const std::string& contract) const {
    const std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 1u) << contract << ":\n" << Joined(problems);
    EXPECT_NE(problems[0].find(text), std::string::npos) << contract << ":\n" << problems[0];
  }

  std::filesystem::path root_;
};

TEST_F(ClassStaticsSelfTest, ATreeWhoseStateIsAllResetPasses) {
  EXPECT_TRUE(Problems().empty()) << "every state here is reset, and the rest is none:\n"
                                  << Joined(Problems());
}

TEST_F(ClassStaticsSelfTest, ANewClassWithAStaticItsOwnerDoesNotResetFails) {
  Write("world/Newcomer.h", R"(#pragma once
#include <atomic>
class Newcomer {
 public:
  static void ResetStatics() { seen = 0; }
  static inline std::atomic<int> seen{0};
};
)");
  ExpectOneProblemNaming(
      "world/Newcomer.h:6: Newcomer::seen (a static member): not reset by AppStatics::ResetAll",
      "a class whose statics its owner does not reset must fail the check");
  // Joining the owner mends it.
  Write("session/AppStatics.cpp",
        "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n  "
        "Newcomer::ResetStatics();\n"
        "  SdkStatics::ResetAll();\n}\n");
  EXPECT_TRUE(Problems().empty()) << Joined(Problems());
}

TEST_F(ClassStaticsSelfTest, EachWayStateEscapesItsOwnerFails) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* problem;  // what the one problem must say
  };
  const std::vector<Case> cases = {
      {"a static member declared out of line", "ui/Tally.cpp",
       "#include \"ui/Tally.h\"\nint Tally::total = 0;\n", "ui/Tally.h:3: Tally::total (a static member)"},
      {"a call that is commented out", "ui/Muted.h",
       "#pragma once\nclass Muted {\n  static inline bool on = false;\n};\n",
       "ui/Muted.h:3: Muted::on (a static member): not reset"},
      {"a class that inherits a template's statics", "world/Single.h",
       "#pragma once\n#include \"foundation/Counter.h\"\nclass Single : public Singleton<Single> {};\n",
       "world/Single.h:3: Single (inherits the static members of Singleton)"},
      {"a static in a member function", "world/Draw.cpp",
       "#include <random>\nint Draw::Pick() {\n  static std::mt19937 random{std::random_device{}()};\n  "
       "return "
       "random();\n}\n",
       "world/Draw.cpp:3: Draw::random (a static in a function): no reset reaches it"},
      {"a variable at namespace scope", "session/Cache.cpp",
       "namespace {\nstd::string g_last;\nconst std::string kFixed = \"x\";\n}\n",
       "session/Cache.cpp:2: g_last (a variable at namespace scope): no reset reaches it"},
      {"an SDK class its own owner does not reset", "sdk/Queue.h",
       "#pragma once\nnamespace OrvaneARSDK {\ntemplate <> class Queue<void> {\n  static std::deque<int> "
       "items;\n};\n}\n",
       "sdk/Queue.h:4: Queue::items (a static member): not reset by SdkStatics::ResetAll"},
  };
  for (const Case& c : cases) {
    MakeTree();
    if (std::string(c.file) == "ui/Tally.cpp")
      Write("ui/Tally.h", "#pragma once\nclass Tally {\n  static int total;\n};\n");
    if (std::string(c.file) == "ui/Muted.h")
      Write("session/AppStatics.cpp",
            "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n  // "
            "Muted::ResetStatics();\n"
            "  SdkStatics::ResetAll();\n}\n");
    Write(c.file, c.text);
    ExpectOneProblemNaming(c.problem, std::string(c.name) + " must fail the check");
  }
}

TEST_F(ClassStaticsSelfTest, AnOwnerThatDropsTheOwnerBelowFails) {
  Write("session/AppStatics.cpp",
        "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n}\n");
  ExpectOneProblemNaming("AppStatics::ResetAll must call SdkStatics::ResetAll",
                         "the app's reset must go through the SDK's");
}

TEST_F(ClassStaticsSelfTest, AnExemptionNeedsItsStateAndSilencesOnlyIt) {
  Write("session/Cache.cpp", "namespace {\nstd::string g_last;\n}\n");
  EXPECT_TRUE(Problems({{"session/Cache.cpp", "", "g_last", "process lifetime"}}).empty())
      << "an exempted variable is not a problem";
  const std::vector<std::string> stale = Problems({{"session/Cache.cpp", "", "g_last", "process lifetime"},
                                                   {"session/Gone.cpp", "", "g_gone", "left over"}});
  ASSERT_EQ(stale.size(), 1u) << Joined(stale);
  EXPECT_NE(stale[0].find("the exemption of g_gone names no state"), std::string::npos)
      << "an exemption that names nothing must fail the check: " << stale[0];
}

}  // namespace
}  // namespace vessa::layering
