// The destination tables: the built-in table "Json/navigation" as shipped for the sample site and from
// small fixtures (first entry of a type kept; a malformed table taken not at all, never half), and the
// cloud point-of-interest pages (plain decimal numbers only, picture and audio entries, entries missing
// their content, the first entry of an object id kept across pages).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/VireLog.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "ui/AppStatics.h"

namespace {

using platform::engine::EngineLog;
using platform::engine::LogType;

// Runs table reads against a throwaway resource directory while collecting what the engine logs,
// so a test can check both the resulting table and the complaint. The log subscription is made in
// SetUp, before a test body first asks for the manager, so errors logged while the manager reads
// its table at creation are caught too. ReadTable swaps the resource root for one load and puts it
// back. The two tests without this fixture work on the static table of the cloud pages and reset
// it themselves at both ends.
class DestinationTables : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables live in statics that outlast a test, so they are reset here and again in
    // TearDown; neither an earlier nor a later test sees this one's entries.
    AppStatics::ResetAll();
    VireLog::m_UseLog = true;
    // The callback captures `this`, so it must be unsubscribed before the fixture dies. It shares
    // `log_` with the checks in the test body, hence the lock on both sides.
    logId_ = EngineLog::Global().Subscribe([this](const std::string& m, const std::string&, LogType type) {
      std::lock_guard lock(mutex_);
      log_.push_back({m, type});
    });
    // The process id keeps test processes running side by side from overwriting each other's
    // table. Within one process the tests run one after another and TearDown removes the
    // directory.
    root_ = std::filesystem::temp_directory_path() / ("vessa-destinations-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "Json");
  }
  void TearDown() override {
    EngineLog::Global().Unsubscribe(logId_);
    // With an error code passed, remove_all reports a failure there instead of throwing, so the
    // reset below still runs.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    AppStatics::ResetAll();
  }

  // The manager's table read from a built-in table of this text.
  void ReadTable(NavigationManager& manager, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // load below opens the file. Opening it also truncates, so each call fully replaces the
    // previous table.
    std::ofstream(root_ / "Json" / "navigation.json") << text;
    // `auto` takes a copy, so the old root survives the SetRoot below and can be restored after
    // the load.
    const auto shipped = engine_.resources().root();
    engine_.resources().SetRoot(root_);
    manager.LoadNavigationJson();
    engine_.resources().SetRoot(shipped);
  }
  // `destination` and `name` are pasted in as raw JSON, so the caller brings the brackets and
  // quotes: "[1, 2]" yields a list of two numbers. `type` gets its quotes here.
  static std::string Entry(const std::string& type, const std::string& destination = "[351200, 3456816, 4]",
                           const std::string& name = "\"Hall\"") {
    return R"({"type": ")" + type + R"(", "destination": )" + destination + R"(, "name": )" + name +
           R"(, "nameEng": "Hall", "MiddleChinese": "m", "MiddleEnglish": "me", "BotChinese": "b",
               "BotEnglish": "be"})";
  }
  // Matches a part of the message and counts errors only; a warning with the same text does not
  // satisfy it.
  bool ErrorLogged(const std::string& part) {
    std::lock_guard lock(mutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const auto& e) {
      return e.second == LogType::Error && e.first.find(part) != std::string::npos;
    });
  }
  // Called before a load that is expected to fail, so that an error left by an earlier load cannot
  // pass for this one's.
  void ClearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

  platform::engine::Engine engine_;
  std::filesystem::path root_;
  int logId_ = 0;
  std::mutex mutex_;
  std::vector<std::pair<std::string, LogType>> log_;
};

TEST_F(DestinationTables, TheShippedTableHoldsTheSitesDestinationsAndEveryKeyTheClickTableNames) {
  NavigationManager& manager = *NavigationManager::Instance();
  ASSERT_FALSE(manager.m_NavigationDic.empty()) << "the manager reads the built-in table when it is created";
  EXPECT_FALSE(ErrorLogged("LoadNavigationJson")) << "the shipped table reads whole";
  for (const char* type : {"longzongmen", "shibahuai", "cishita", "kelvanu", "bingjiao", "mantoilet",
                           "womantoilet", "sanjiaodi", "court", "kuqu", "428Cave", "285Cave", "61Cave"}) {
    SCOPED_TRACE(type);
    const NavigationDestinationInfo* info = manager.GetNavigationDestinationInfo(type);
    // An assertion, not an expectation: a missing key ends the test here, before the pointer is
    // used below.
    ASSERT_NE(info, nullptr) << "the click table's and the pages' fixed keys are destinations of the site";
    EXPECT_EQ(info->type, type);
    EXPECT_FALSE(info->name.empty());
    EXPECT_FALSE(info->nameEng.empty());
    // Inside the sample site (zone 51, the two worlds' areas), on its ground.
    EXPECT_GE(info->destination.x, 351170);
    EXPECT_LE(info->destination.x, 351230);
    EXPECT_GE(info->destination.y, 3456760);
    EXPECT_LE(info->destination.y, 3456830);
    EXPECT_DOUBLE_EQ(info->destination.z, 4.0);
  }
  // Dereferenced without a check because the loop above has already asserted that "mantoilet" is
  // found.
  const NavigationDestinationInfo& toilet = *manager.GetNavigationDestinationInfo("mantoilet");
  EXPECT_DOUBLE_EQ(toilet.destination.x, 351224) << "at the site's toilet sign";
  EXPECT_DOUBLE_EQ(toilet.destination.y, 3456812);
  EXPECT_EQ(manager.GetNavigationDestinationInfo("man_toilet"), nullptr) << "keys are exact";
  EXPECT_EQ(NavigationManager::mRecommendStrs, std::vector<std::string>{" "});
}

TEST_F(DestinationTables, ABuiltInTableIsTakenWholeOrNotAtAll) {
  NavigationManager& manager = *NavigationManager::Instance();
  // Three entries but two types: the second "hall" differs in name and coordinates, so the checks
  // can tell which one was kept. "gate" gives its coordinates as strings, among them "-1.5e1",
  // which must read as -15.
  ReadTable(manager, R"({"data": [)" + Entry("hall") + "," + Entry("hall", "[1, 2, 3]", "\"Second\"") + "," +
                         Entry("gate", R"(["351190.5", "3456780", "-1.5e1"])") + "]}");
  ASSERT_EQ(manager.m_NavigationDic.size(), 2u);
  EXPECT_EQ(manager.GetNavigationDestinationInfo("hall")->name, "Hall") << "the first entry of a type stays";
  EXPECT_DOUBLE_EQ(manager.GetNavigationDestinationInfo("hall")->destination.y, 3456816);
  const NavigationDestinationInfo& gate = *manager.GetNavigationDestinationInfo("gate");
  EXPECT_DOUBLE_EQ(gate.destination.x, 351190.5) << "numbers are read through their text";
  EXPECT_DOUBLE_EQ(gate.destination.z, -15);
  EXPECT_EQ(gate.MiddleEnglish, "me");
  EXPECT_EQ(gate.BotChinese, "b");

  struct Case {
    const char* why;
    std::string text;
  };
  // From the missing key on, each text puts the valid entry "ok" before the faulty one. A reader
  // that filled the table as it went would leave "ok" behind and fail the emptiness check.
  const std::vector<Case> bad = {
      {"not JSON", "{data"},
      {"no data", R"({"entries": []})"},
      {"data not a list", R"({"data": {}})"},
      {"a missing key",
       R"({"data": [)" + Entry("ok") + R"(, {"type": "x", "destination": [1, 2, 3], "name": "n"}]})"},
      {"two coordinates", R"({"data": [)" + Entry("ok") + "," + Entry("x", "[1, 2]") + "]}"},
      {"nan", R"({"data": [)" + Entry("ok") + "," + Entry("x", R"(["nan", 2, 3])") + "]}"},
      {"inf", R"({"data": [)" + Entry("ok") + "," + Entry("x", R"([1, "inf", 3])") + "]}"},
      {"hex", R"({"data": [)" + Entry("ok") + "," + Entry("x", R"([1, 2, "0x10"])") + "]}"},
      {"trailing text", R"({"data": [)" + Entry("ok") + "," + Entry("x", R"(["12 m", 2, 3])") + "]}"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.why);
    // A good table is loaded first and its size asserted, so an empty table after the bad load
    // shows that the old entry was dropped and not that there was none.
    ReadTable(manager, R"({"data": [)" + Entry("old") + "]}");
    ASSERT_EQ(manager.m_NavigationDic.size(), 1u);
    ClearLog();
    ReadTable(manager, c.text);
    EXPECT_TRUE(manager.m_NavigationDic.empty())
        << "a malformed table leaves no destination: neither the entries before the fault nor an older table";
    EXPECT_TRUE(ErrorLogged("NavigationManager LoadNavigationJson error: \"Json/navigation\" not read"))
        << "and says so";
  }
  const auto shipped = engine_.resources().root();
  // The file written by the last case still lies in this directory, but the loader looks for
  // "Json/navigation" below the root, that is in "Json/Json", which does not exist.
  engine_.resources().SetRoot(root_ / "Json");  // no "Json/navigation" below it
  ClearLog();
  manager.LoadNavigationJson();
  engine_.resources().SetRoot(shipped);
  EXPECT_TRUE(manager.m_NavigationDic.empty());
  EXPECT_TRUE(ErrorLogged("the built-in resource is missing"));
}

// A point of interest with the given coordinate texts (JSON values) and content.
std::string Poi(const std::string& id, const std::string& x, const std::string& content = "{}",
                const std::string& title = "Gate") {
  // `x` and `content` go in as raw JSON, so a case can pass a number, a quoted string, true or
  // null. utmY is a number and utmZ a string, so each point exercises both forms.
  return R"({"title": ")" + title + R"(", "utmX": )" + x + R"(, "utmY": 3456780, "utmZ": "4",
      "titleKeyword": "gate", "otherAttrs": {"objectId": ")" +
         id + R"("}, "poiContent": )" + content + "}";
}

// Each case puts the tested value in the middle of three points, which shows what happens to the
// entries before and after it. The loader's answer means "the list ends here": false when it goes
// on to a next page through the callback, true when the page failed.
TEST(PoiNumbers, OnlyPlainFiniteDecimalsAreReadAndAnyOtherIsAFailedPage) {
  struct Case {
    const char* value;  // the JSON value of "utmX"
    bool read;
    // Compared only when `read` is true; the rejected values carry 0 as filler.
    double x;
  };
  // Many of the rejected texts are ones the C library's strtod would take: "nan", "inf",
  // hexadecimal, leading blanks, or the 12 at the front of "12abc". "1e400" is well-formed but
  // exceeds the largest double, about 1.8e308, so it has no finite value.
  const Case cases[] = {
      {"351200.5", true, 351200.5},
      {R"("351200.5")", true, 351200.5},
      {R"("-3.5e2")", true, -350},
      {R"("+12")", true, 12},
      {"4", true, 4},
      {R"(".5")", true, 0.5},
      {R"("nan")", false, 0},
      {R"("NaN")", false, 0},
      {R"("inf")", false, 0},
      {R"("-Infinity")", false, 0},
      {R"("0x1p3")", false, 0},
      {R"("0x10")", false, 0},
      {R"("1e400")", false, 0},
      {R"(" 12")", false, 0},
      {R"("12 ")", false, 0},
      {R"("12abc")", false, 0},
      {R"("")", false, 0},
      {"true", false, 0},
      {"null", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Needed for every case, since the first entry of an object id is kept: without it "p" would
    // still hold 351200.5 from the first case, and "after" would be found in the failing ones.
    NavigationManager::ResetNavigationDicNew();
    int calls = 0;
    const bool complete = NavigationManager::LoadNavigationJsonNew(
        R"({"poiList": [)" + Poi("before", "1") + "," + Poi("p", c.value) + "," + Poi("after", "2") +
            R"(], "nextStartIndex": "20"})",
        [&](int) { ++calls; });
    const auto& table = NavigationManager::m_NavigationDicNew;
    EXPECT_EQ(table.count("before"), 1u) << "entries before the point stay in any case";
    if (c.read) {
      EXPECT_FALSE(complete) << "a readable page goes on to the next";
      EXPECT_EQ(calls, 1);
      ASSERT_EQ(table.count("p"), 1u);
      EXPECT_DOUBLE_EQ(table.at("p").utmX, c.x);
      EXPECT_DOUBLE_EQ(table.at("p").utmZ, 4);
    } else {
      EXPECT_TRUE(complete) << "an unreadable number is a failed page: the list ends";
      EXPECT_EQ(calls, 0) << "and no next page is asked for";
      EXPECT_EQ(table.count("p"), 0u) << "the point is not taken";
      EXPECT_EQ(table.count("after"), 0u) << "nor the rest of the page";
    }
  }
  // Leaves the static table empty for whichever test runs next.
  NavigationManager::ResetNavigationDicNew();
}

TEST(PoiContent, PicturesAudioAndMissingContentAsTheListGivesThem) {
  NavigationManager::ResetNavigationDicNew();
  const std::string pictures = R"({"imageList": [
      {"identifier": "backGroundImage", "originalImageFile": {"downloadURL": "http://127.0.0.1/b1.png"}},
      {"identifier": "fullScreenImage", "originalImageFile": {"downloadURL": "http://127.0.0.1/f.jpg"}},
      {"identifier": "backGroundImage", "originalImageFile": {"downloadURL": "http://127.0.0.1/b2.png"}},
      {"identifier": "thumbnail", "originalImageFile": {"downloadURL": "http://127.0.0.1/t.png"}}],
    "audioList": [{"originalAudioFile": {"downloadURL": "http://127.0.0.1/a1.mp3"}},
                  {"originalAudioFile": {"downloadURL": "http://127.0.0.1/a2.mp3"}}]})";
  // The next index is a number here and a string in the number test; both forms are accepted. p2
  // has the empty content "{}", which is enough for a point to be taken.
  EXPECT_FALSE(NavigationManager::LoadNavigationJsonNew(
      R"({"poiList": [)" + Poi("p1", "1", pictures) + "," + Poi("p2", "2") + R"(], "nextStartIndex": 40})",
      [](int index) { EXPECT_EQ(index, 40); }));
  const auto& table = NavigationManager::m_NavigationDicNew;
  const NavigationDestinationInfoNew& p1 = table.at("p1");
  EXPECT_EQ(p1.backGroundImageUrl, "http://127.0.0.1/b2.png") << "a later entry of an identifier replaces";
  EXPECT_EQ(p1.fullScreenImageUrl, "http://127.0.0.1/f.jpg");
  // The thumbnail is the last of the four pictures, so its identifier is the one left standing,
  // while the two picture addresses keep their own last values.
  EXPECT_EQ(p1.identifier, "thumbnail") << "another identifier changes only the identifier";
  EXPECT_EQ(p1.AudiodownloadURL, "http://127.0.0.1/a2.mp3") << "the last audio entry wins";
  EXPECT_EQ(p1.titleKeyword, "gate");
  const NavigationDestinationInfoNew& p2 = table.at("p2");
  EXPECT_TRUE(p2.description.empty()) << "no description: none";
  EXPECT_TRUE(p2.backGroundImageUrl.empty());
  EXPECT_TRUE(p2.AudiodownloadURL.empty());

  // The next page repeats p1 and has a point without content.
  const std::string noContent = R"({"title": "x", "utmX": 1, "utmY": 2, "utmZ": 3, "titleKeyword": "k",
      "otherAttrs": {"objectId": "p4"}})";
  // No reset before this call: it plays the second page of the same list, so p1 meets its earlier
  // entry. The third point has no "poiContent" key at all, unlike p2's empty one, and that fails
  // the page at that point.
  EXPECT_TRUE(NavigationManager::LoadNavigationJsonNew(
      R"({"poiList": [)" + Poi("p1", "9", "{}", "Again") + "," + Poi("p3", "3") + "," + noContent + "," +
          Poi("p5", "5") + R"(], "nextStartIndex": 60})",
      [](int) { ADD_FAILURE() << "a failed page asks for no next page"; }));
  EXPECT_EQ(table.at("p1").title, "Gate") << "the first page's entry of an object id stays";
  EXPECT_EQ(table.count("p3"), 1u) << "points before the one without content stay";
  EXPECT_EQ(table.count("p4"), 0u);
  EXPECT_EQ(table.count("p5"), 0u) << "the rest of the page is lost";
  NavigationManager::ResetNavigationDicNew();
}

}  // namespace
