// The owners of the class-wide state: every class of the system, the SDK, its samples, the platform, the
// stand-ins and the main job with mutable statics is reset member by member by its folder's owner, or says
// beside it why it is process-wide, found by reading the sources (a new static cannot join by memory only);
// and the check itself at work on small trees, where each way a static can escape its owner fails it.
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

// Each folder's reset owner and the owners it resets through. The app's owner, at the system's top, composes
// the folders' owners in its one order.
const std::vector<ResetOwner> kOwners = {
    {"AppStatics::ResetAll",
     "ui/AppStatics.cpp",
     {},
     {"FoundationStatics::ResetAll", "SessionStatics::ResetAll", "WorldStatics::ResetAll",
      "NavigationStatics::ResetAll", "RecognitionStatics::ResetAll", "UIStatics::ResetAll",
      "platform::render::RenderStatics::ResetAll", "platform::engine::EngineStatics::ResetAll"}},
    {"FoundationStatics::ResetAll", "foundation/FoundationStatics.cpp", {"foundation"}, {}},
    {"SessionStatics::ResetAll",
     "session/SessionStatics.cpp",
     {"session"},
     {"Common::SampleStatics::ResetAll"}},
    {"WorldStatics::ResetAll", "world/WorldStatics.cpp", {"world"}, {}},
    {"NavigationStatics::ResetAll", "navigation/NavigationStatics.cpp", {"navigation"}, {}},
    {"RecognitionStatics::ResetAll", "recognition/RecognitionStatics.cpp", {"recognition"}, {}},
    {"UIStatics::ResetAll", "ui/UIStatics.cpp", {"ui"}, {}},
    {"Common::SampleStatics::ResetAll",
     "sdk/samples/SampleStatics.cpp",
     {"sdk/samples"},
     {"OrvaneARInternal::SdkStatics::ResetAll"}},
    {"OrvaneARInternal::SdkStatics::ResetAll", "sdk/SdkStatics.cpp", {"sdk"}, {}},
    {"Common::SampleSceneStatics::ResetAll",
     "sdk/samples/scenes/SampleSceneStatics.cpp",
     {"sdk/samples/scenes"},
     {"Common::SampleStatics::ResetAll"}},
    {"platform::engine::EngineStatics::ResetAll",
     "platform/engine/EngineStatics.cpp",
     {"platform/engine"},
     {}},
    {"platform::render::RenderStatics::ResetAll",
     "platform/render/RenderStatics.cpp",
     {"platform/render"},
     {}},
    // The tracking engine's stand-in is a library the app loads once: its control API puts a visit's state
    // back for the next visit.
    {"VxStandin_Reset", "standins/trevane/engine/ControlApi.cpp", {"standins/trevane"}, {}},
};

// Folders whose state no owner resets: each static there says why it is process-wide.
const std::vector<std::string> kUnowned = {
    "platform/io",     "platform/physics", "platform/ui",   "platform/media", "platform/host",
    "platform/native", "standins/vision",  "standins/host", "standins/cloud", "app"};

// Puts each problem on an indented line of its own for the failure messages; an empty list gives
// an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += "  " + line + "\n";
  return text;
}

// Runs the check on the real source tree, whose root is compiled in as VESSA_SOURCE_DIR, so it
// reads the files as they are on disk when the test runs. A new folder with state takes part only
// after it is entered in kOwners or kUnowned, since the scan is given just those folders.
TEST(ClassStatics, EveryClassWithMutableStaticsIsResetByItsFoldersOwner) {
  const std::vector<std::string> problems = ResetOwnerCheck::Problems(VESSA_SOURCE_DIR, kOwners, kUnowned);
  EXPECT_TRUE(problems.empty()) << "class-wide state must be reset member by member by its folder's owner "
                                   "(the owners are listed in tests/layering/test_class_statics.cpp), or say "
                                   "why it is process-wide in a \"Process-wide:\" note beside it:\n"
                                << Joined(problems);
}

TEST(ClassStatics, TheScanFindsTheStateTheOwnersReset) {
  // A few states of each kind and folder that the owners are known to reset or the notes to explain: a scan
  // that found nothing would pass the check above by default.
  std::vector<std::string> folders = kUnowned;
  // Builds the same folder list as Problems does, unowned folders first and then each owner's, so
  // that this test looks at the same part of the tree as the check above.
  for (const ResetOwner& owner : kOwners)
    folders.insert(folders.end(), owner.folders.begin(), owner.folders.end());
  const std::vector<ClassState> states = ClassStateScanner::ScanFolders(VESSA_SOURCE_DIR, folders);
  // Matches the full class name and the member exactly and returns the first hit, or null. The
  // pointer refers into states, which therefore must not change while a result is in use.
  const auto find = [&](const std::string& owner, const std::string& member) -> const ClassState* {
    for (const ClassState& s : states)
      if (s.QualifiedOwner() == owner && s.member == member) return &s;
    return nullptr;
  };
  struct Known {
    const char* owner;
    const char* member;
    // Must agree with the source in both directions: a note that disappears fails the test, and so
    // does one added to a state that an owner is expected to reset.
    bool noted;  // says why it is process-wide
  };
  for (const Known& k : std::vector<Known>{
           {"Common::TrackedPlaneVisualizer", "s_planeCount", false},
           {"OrvaneARSDK::TrevanesSelector", "s_executorSelector", false},
           {"OrvaneARSDK::TrevanesApk", "m_orvaneArApk", false},
           {"OrvaneARSDK::ARAugmentedImageDatabase", "m_ARAugImageDatabaseType", false},
           {"OrvaneARSDK::AsyncTask", "actionQueue", false},
           {"StaticEventCall", "UIMessageBoxCall", false},
           {"VireSessionManager", "session_enabled", false},
           {"RedPackageService", "deviceIdRandom", false},
           {"Virelia::Trevane::TrevaneCoupling", "SceneSingleton", false},
           {"LODVPSPredetecionProvider", "lastCheck_", true},
           {"platform::engine::Profiler", "enabled_", false},
           {"platform::render::Texture", "next", true},
           {"platform::render::Graphics", "screen", true},
           {"platform::io::JpegCodec", "kept", true},
           {"standin::trevane::EngineState", "state", true},
           {"", "g_detector", true},
           {"", "g_appRunning", true},
       }) {
    const ClassState* s = find(k.owner, k.member);
    // An entry with an empty owner is looked up by its member name alone, whatever scope or class
    // the scan gives it. If several states share that name, the last one is used, so such names
    // should be unique in the tree.
    if (k.owner[0] == '\0')
      for (const ClassState& any : states)
        if (any.member == k.member) s = &any;
    // This has to be an ASSERT, because the next statement dereferences s. It also ends the test
    // at the first missing entry, so later entries go unchecked until that one is found again.
    ASSERT_NE(s, nullptr) << k.owner << "::" << k.member << " must be found as class-wide state";
    EXPECT_EQ(!s->note.empty(), k.noted)
        << k.owner << "::" << k.member << (k.noted ? " says" : " does not say") << " why it is process-wide";
  }
  // These lookups guard the other direction: a scan that took mutexes or constants for state would
  // demand resets for things that cannot or need not be put back. A null result is the pass.
  EXPECT_FALSE(find("OrvaneARSDK::AsyncTask", "for_lock")) << "a mutex is no state to reset";
  EXPECT_FALSE(find("AndroidModelManager", "AndroidModelPath")) << "a const object is no state to reset";
  // Compares the member name alone, so the constant must be absent whichever class or namespace it
  // is declared in.
  for (const ClassState& s : states)
    EXPECT_NE(s.member, "kDefaultScenario") << "a const pointer to const text is no state to reset";
}

// --- The check on small trees ------------------------------------------------------------------------------

struct File {
  // Relative to the root of the test's tree; its leading folders decide which owner is responsible
  // for the text.
  std::string path;
  std::string text;
};

// The app's owner, calling these resets.
File OwnerCalling(const std::vector<std::string>& resets) {
  // Counter's reset and SdkStatics::ResetAll are in the body whatever the argument, because the
  // base tree needs both to pass. OwnerCalling({"Gauge::ResetStatics"}) thus yields three calls:
  // Counter's, Gauge's and the SDK's. The names are given without parentheses, which the loop
  // adds.
  std::string text = "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n";
  for (const std::string& reset : resets)
    text += "  " + reset + "();\n";
  // The path is that of the base tree's owner, so writing this file replaces the owner instead of
  // adding a second one.
  return {"session/AppStatics.cpp", text + "  SdkStatics::ResetAll();\n}\n"};
}

// Gives each test a small source tree on disk in which the check finds no problem. A test then
// writes files over or beside the base ones and looks at what Problems reports, so a reported line
// can be put down to the files it added. The sources are only read by the scanner and never
// compiled, which is why they may use undeclared names such as SdkStatics.
class ClassStaticsSelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the directories apart when several tests run at the
    // same time in separate processes.
    root_ = std::filesystem::temp_directory_path() /
            ("vessa_class_statics_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    MakeTree();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void MakeTree() {
    // MakeTree also runs between the cases of one test, and without this removal the files of one
    // case would still be there in the next.
    std::filesystem::remove_all(root_);
    // A system class and an SDK class with state, each member put back by its class's reset, the
    // template's static through the derived class; and state that is none (constants, const objects, const
    // pointers to const, references, functions, mutexes, members that are not static).
    Write("foundation/Counter.h", R"(#pragma once
#include <functional>
#include <memory>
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
  static inline const std::shared_ptr<const std::string> kShared;
  static inline int& alias = count;
  static std::mutex lock;
  static int Next(int step);
  static void (*hook)(int);
  int perObject = 0;
  void Add() { static_cast<void>(perObject); }
};
}
)");
    // Restores the four pieces of state Counter has. The template's instance goes through
    // ResetInstance, which the check finds in Singleton as a base of Counter; count, callback and
    // hook are assigned directly. Removing one of these lines would make the base tree fail and
    // with it nearly every test of this fixture.
    Write("foundation/Counter.cpp", R"(#include "foundation/Counter.h"
namespace Virelia::Utility {
void Counter::ResetStatics() {
  ResetInstance();
  count = 0;
  callback = {};
  hook = nullptr;
}
}
)");
    // A class whose reset is called Reset and not ResetStatics: the check asks only that the name
    // begins with Reset. The member is a plain declaration without an initializer, unlike the
    // inline ones in Counter.
    Write(
        "sdk/Engine.h",
        "#pragma once\nclass Engine {\n public:\n  static void Reset() { s_engine = nullptr; }\n private:\n  "
        "static Engine* s_engine;\n};\n");
    // The second owner, which AppStatics::ResetAll has to call. It resets the sdk folder's state,
    // so Engine is its duty and not the app's.
    Write("sdk/SdkStatics.cpp", "void SdkStatics::ResetAll() { Engine::Reset(); }\n");
    Write(OwnerCalling({}));
  }

  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((root_ / file).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the scan reads it. Opening it truncates, which is how a test replaces a file of the
    // base tree.
    std::ofstream(root_ / file) << text;
  }
  void Write(const File& file) { Write(file.path, file.text); }

  std::vector<std::string> Problems() const {
    // Two owners, the app's standing on the SDK's, and platform/render as the one folder without
    // an owner. The base tree holds no files under world, ui or platform/render, so the tests also
    // rely on an absent folder counting as one without state.
    return ResetOwnerCheck::Problems(root_,
                                     {{"AppStatics::ResetAll",
                                       "session/AppStatics.cpp",
                                       {"foundation", "session", "world", "ui"},
                                       {"SdkStatics::ResetAll"}},
                                      {"SdkStatics::ResetAll", "sdk/SdkStatics.cpp", {"sdk"}, {}}},
                                     {"platform/render"});
  }

  // The one problem, which must name `text`.
  void ExpectOneProblemNaming(const std::string& text, const std::string& contract) const {
    const std::vector<std::string> problems = Problems();
    // Exactly one problem is wanted: none means the state escaped, and a second means the case
    // disturbed something else in the tree. The ASSERT also keeps problems[0] below from reading
    // an empty vector.
    ASSERT_EQ(problems.size(), 1u) << contract << ":\n" << Joined(problems);
    EXPECT_NE(problems[0].find(text), std::string::npos) << contract << ":\n" << problems[0];
  }

  struct Case {
    std::string name;
    std::vector<File> files;
    // Part of the expected line, usually with its file and line number, so moving a line in a
    // case's text means changing the number here too.
    std::string problem;  // what the one problem must say
  };
  // Each case in a tree of its own: the base tree and the case's files.
  void ExpectEachFails(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // Starts again from the base tree, so the order of the cases does not matter and a case may
      // replace the owner's file without affecting the next.
      MakeTree();
      for (const File& f : c.files)
        Write(f);
      // A failed ASSERT inside the helper returns from the helper only, so the remaining cases
      // still run and one run shows every case that is wrong.
      ExpectOneProblemNaming(c.problem, c.name + " must fail the check");
    }
  }

  std::filesystem::path root_;
};

TEST_F(ClassStaticsSelfTest, ATreeWhoseStateIsAllResetPasses) {
  // The base tree also holds things that look like state, such as kTable, kShared, alias and lock.
  // A single one of them taken for state would appear here as a problem.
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
  Write(OwnerCalling({"Newcomer::ResetStatics"}));
  // The tree is not rebuilt in between: Newcomer.h stays, and only the owner's file has changed.
  // That shows the added call is what removes the problem.
  EXPECT_TRUE(Problems().empty()) << Joined(Problems());
}

TEST_F(ClassStaticsSelfTest, EachWayStateEscapesItsOwnerFails) {
  // Each case adds one state that nothing restores. In the first, the header and the source both
  // mention Tally::total, yet one problem is expected, at the declaration. In the second, the call
  // stands in a comment and must not count. Single has no member of its own and is reported for
  // the one it inherits, and kFixed beside g_last is const and must stay silent. Queue is in sdk,
  // so the message names SdkStatics::ResetAll and not the app's owner.
  ExpectEachFails({
      {"a static member declared out of line",
       {{"ui/Tally.h", "#pragma once\nclass Tally {\n  static int total;\n};\n"},
        {"ui/Tally.cpp", "#include \"ui/Tally.h\"\nint Tally::total = 0;\n"}},
       "ui/Tally.h:3: Tally::total (a static member)"},
      {"a call that is commented out",
       {{"ui/Muted.h",
         "#pragma once\nclass Muted {\n public:\n  static void ResetStatics() { on = false; }\n  static "
         "inline "
         "bool on = false;\n};\n"},
        {"session/AppStatics.cpp",
         "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n  // "
         "Muted::ResetStatics();\n  SdkStatics::ResetAll();\n}\n"}},
       "ui/Muted.h:5: Muted::on (a static member): not reset"},
      {"a class that inherits a template's statics",
       {{"world/Single.h",
         "#pragma once\n#include \"foundation/Counter.h\"\nclass Single : public Singleton<Single> {};\n"}},
       "world/Single.h:3: Single (inherits the static members of Singleton)"},
      {"a static in a member function",
       {{"world/Draw.cpp",
         "#include <random>\nint Draw::Pick() {\n  static std::mt19937 random{std::random_device{}()};\n  "
         "return random();\n}\n"}},
       "world/Draw.cpp:3: Draw::random (a static in a function): no reset reaches it"},
      {"a variable at namespace scope",
       {{"session/Cache.cpp", "namespace {\nstd::string g_last;\nconst std::string kFixed = \"x\";\n}\n"}},
       "session/Cache.cpp:2: g_last (a variable at namespace scope): no reset reaches it"},
      {"an SDK class its own owner does not reset",
       {{"sdk/Queue.h",
         "#pragma once\nnamespace OrvaneARSDK {\ntemplate <> class Queue<void> {\n  static std::deque<int> "
         "items;\n};\n}\n"}},
       "sdk/Queue.h:4: OrvaneARSDK::Queue::items (a static member): not reset by SdkStatics::ResetAll"},
      {"a static in a folder without an owner",
       {{"platform/render/Ids.cpp", "namespace platform::render {\nint g_nextId = 1;\n}\n"}},
       "platform/render/Ids.cpp:2: platform::render::g_nextId (a variable at namespace scope): no reset "
       "reaches it: platform/render has no reset owner"},
  });
}

TEST_F(ClassStaticsSelfTest, EachStateACheckOfClassesAloneLetsThroughFails) {
  // A check that only asks whether a class's reset is called anywhere in its owner's source lets each of
  // these through.
  const std::string gauge =
      "#pragma once\nclass Gauge {\n public:\n  static void ResetStatics() { level = 0; }\n  static inline "
      "int "
      "level = 0;\n";
  ExpectEachFails({
      {"a new static its class's reset never touches",
       {{"world/Gauge.h", gauge + "  static inline int peak = 0;\n};\n"},
        OwnerCalling({"Gauge::ResetStatics"})},
       "world/Gauge.h:6: Gauge::peak (a static member): not reset by Gauge::ResetStatics"},
      {"a template's static the derived class's reset never touches",
       {{"world/Single.h",
         "#pragma once\n#include \"foundation/Counter.h\"\nclass Single : public Singleton<Single> {\n "
         "public:\n  static void ResetStatics() {}\n};\n"},
        OwnerCalling({"Single::ResetStatics"})},
       "world/Single.h:3: Single (inherits the static members of Singleton): Singleton::instance is not "
       "reset "
       "by Single::ResetStatics"},
      {"a const shared pointer to mutable state",
       {{"world/Shared.h",
         "#pragma once\n#include <memory>\n#include <vector>\nclass Shared {\n  static inline const "
         "std::shared_ptr<std::vector<int>> seen = std::make_shared<std::vector<int>>();\n};\n"}},
       "world/Shared.h:5: Shared::seen (a static member): not reset by AppStatics::ResetAll"},
      {"a const pointer to non-const",
       {{"world/Only.h", "#pragma once\nclass Only {\n  static Only* const kOnly;\n};\n"}},
       "world/Only.h:3: Only::kOnly (a static member): not reset by AppStatics::ResetAll"},
      {"a static in a lambda of a class's initializer",
       {{"ui/Ticket.h",
         "#pragma once\n#include <functional>\nclass Ticket {\n  static inline const std::function<int()> "
         "next = [] {\n    static int issued = 0;\n    return ++issued;\n  };\n};\n"}},
       "ui/Ticket.h:5: Ticket::issued (a static in a function): no reset reaches it"},
      {"a static in a lambda at namespace scope",
       {{"session/Order.cpp",
         "namespace {\nconst auto kNext = [](int step) mutable -> int {\n  static int last = 0;\n  return "
         "last += step;\n};\n}\n"}},
       "session/Order.cpp:3: last (a static in a function): no reset reaches it"},
      {"a static member a macro declares",
       {{"ui/Hits.h",
         "#pragma once\n#define VESSA_COUNTER(name) static inline int name##_count = 0;\nclass Hits {\n "
         "public:\n  static void ResetStatics() {}\n  VESSA_COUNTER(taps)\n};\n"},
        OwnerCalling({"Hits::ResetStatics"})},
       "ui/Hits.h:6: Hits::taps_count (a static member): not reset by Hits::ResetStatics"},
      {"a variable a macro declares",
       {{"session/Scratch.cpp", "#define KEEP_LAST static std::string last_seen\nKEEP_LAST;\n"}},
       "session/Scratch.cpp:2: last_seen (a variable at namespace scope): no reset reaches it"},
      {"a class of the same name in another namespace",
       {{"foundation/OtherCounter.h",
         "#pragma once\nnamespace Other {\nclass Counter {\n public:\n  static void ResetStatics() { count = "
         "0; "
         "}\n  static inline int count = 0;\n};\n}\n"}},
       "foundation/OtherCounter.h:6: Other::Counter::count (a static member): not reset by "
       "AppStatics::ResetAll"},
      {"a reset called outside the owner's reset",
       {{"world/Gauge.h", gauge + "};\n"},
        {"session/AppStatics.cpp",
         "void Unused() { Gauge::ResetStatics(); }\nvoid AppStatics::ResetAll() {\n  "
         "Virelia::Utility::Counter::ResetStatics();\n  SdkStatics::ResetAll();\n}\n"}},
       "world/Gauge.h:5: Gauge::level (a static member): not reset by AppStatics::ResetAll"},
  });
}

TEST_F(ClassStaticsSelfTest, EachWayAResetPutsStateBackPasses) {
  struct Way {
    const char* name;
    std::vector<File> files;
  };
  // The state belongs to deep::Real, and near::Short is another name for that class. Both cases
  // that use this text must lead back to deep::Real::ResetStatics.
  const std::string real =
      "#pragma once\nnamespace deep {\nclass Real {\n public:\n  static void ResetStatics() { n = 0; }\n  "
      "static "
      "inline int n = 0;\n};\n}\nnamespace near {\nusing Short = deep::Real;\n}\n";
  // Panel's reset leads to Clear, a function of the same class, which counts. For g_root the path
  // is ResetAll, Root::ResetStatics, Root::SetRoot, and the assignment is in Root.cpp, where the
  // variable is declared. The static in Current is restored by "Current() = State()" in a function
  // of the same file. In the last case the bare Real is found as deep::Real through the
  // using-directive of the owner's file.
  const std::vector<Way> ways = {
      {"a member put back by a function of its class that its reset calls",
       {{"ui/Panel.h",
         "#pragma once\n#include <vector>\nclass Panel {\n public:\n  static void ResetStatics() { Clear(); "
         "}\n "
         "private:\n  static void Clear() { shown.clear(); }\n  static inline std::vector<int> shown;\n};\n"},
        OwnerCalling({"Panel::ResetStatics"})}},
      {"a variable put back in its own file by its class's reset",
       {{"foundation/Root.h",
         "#pragma once\n#include <string>\nclass Root {\n public:\n  static void ResetStatics();\n  static "
         "void SetRoot(std::string root);\n};\n"},
        {"foundation/Root.cpp",
         "#include \"foundation/Root.h\"\nnamespace {\nstd::string g_root;\n}\nvoid "
         "Root::SetRoot(std::string "
         "root) { g_root = std::move(root); }\nvoid Root::ResetStatics() { SetRoot(\"\"); }\n"},
        OwnerCalling({"Root::ResetStatics"})}},
      {"a function's static put back through the function that hands it out",
       {{"world/Settings.h", "#pragma once\nclass Settings {\n public:\n  static void Reset();\n};\n"},
        {"world/Settings.cpp",
         "#include \"world/Settings.h\"\nnamespace {\nstruct State {\n  int level = 0;\n};\nState& Current() "
         "{\n  static State state;\n  return state;\n}\n}\nvoid Settings::Reset() { Current() = State(); "
         "}\n"},
        OwnerCalling({"Settings::Reset"})}},
      {"a class named through an alias",
       {{"world/Real.h", real}, OwnerCalling({"near::Short::ResetStatics"})}},
      {"a class named through the owner's using-directive",
       {{"world/Real.h", real},
        {"session/AppStatics.cpp",
         "using namespace deep;\nvoid AppStatics::ResetAll() {\n  "
         "Virelia::Utility::Counter::ResetStatics();\n  "
         "Real::ResetStatics();\n  SdkStatics::ResetAll();\n}\n"}}},
  };
  for (const Way& way : ways) {
    // Each way begins with the base tree, so a reset left by one way cannot make the next one
    // pass.
    MakeTree();
    for (const File& f : way.files)
      Write(f);
    EXPECT_TRUE(Problems().empty()) << way.name << " resets the state:\n" << Joined(Problems());
  }
}

TEST_F(ClassStaticsSelfTest, AnOwnerThatDropsTheOwnerBelowFails) {
  // The app's owner resets Engine itself here, and SdkStatics::ResetAll still does so too, so no
  // state is left over. The one problem is the missing call between the owners, which shows that
  // this rule is checked apart from the state.
  Write(
      "session/AppStatics.cpp",
      "void AppStatics::ResetAll() {\n  Virelia::Utility::Counter::ResetStatics();\n  Engine::Reset();\n}\n");
  ExpectOneProblemNaming("AppStatics::ResetAll must call SdkStatics::ResetAll",
                         "the app's reset must go through the SDK's");
}

TEST_F(ClassStaticsSelfTest, ANoteNeedsItsStateAndSilencesOnlyIt) {
  Write("session/Cache.cpp",
        "namespace {\n// Process-wide: names unique over the process.\nstd::string g_last;\nint g_count = "
        "0;\n\nstd::string g_other;\n}\n");
  ExpectOneProblemNaming("session/Cache.cpp:6: g_other (a variable at namespace scope): no reset reaches it",
                         "a note covers the declarations under it down to the next blank line, and no other");
  // Replaces the file above, so g_other is gone and a note at the end of a line is tested by
  // itself.
  Write("session/Cache.cpp",
        "namespace {\nstd::string g_last;  // Process-wide: names unique over the process.\n}\n");
  EXPECT_TRUE(Problems().empty()) << "a trailing note covers its own line:\n" << Joined(Problems());
  // The blank line separates the note from what follows, and the file has no state in any case.
  // Cache.cpp is still in the tree with its valid note, so the single problem also shows that a
  // note in use is not reported as stray.
  Write("session/Gone.cpp", "// Process-wide: left over.\n\nvoid Gone() {}\n");
  ExpectOneProblemNaming("session/Gone.cpp:1: a \"Process-wide:\" note that covers no state",
                         "a note that covers no state must fail the check");
}

}  // namespace
}  // namespace vessa::layering
