// What the summary says the system told the user: every notice and message box its message service took,
// folded like repeated host messages, in the text summary and in summary.json; and a visit whose scans
// never sent a localisation request says why, with the texts the user was told. Played by the runner in
// the process on the sample visit cut short, with what a localisation needs taken away one at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/SimRunner.h"
#include "tests/common/SampleVisit.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

class NoticeSummary : public ::testing::Test {
 protected:
  NoticeSummary() { folder_ = vessa::test::NewTemporaryFolder("vessa-notices"); }
  ~NoticeSummary() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The sample visit, 25 s long, without taps or expectations, changed by `change`.
  static Json Visit(const std::function<void(Json&)>& change) {
    Json s = vessa::test::ShortSampleVisit(25);
    change(s);
    return s;
  }

  // Plays `scenario`; the printed lines and summary.json.
  std::pair<std::string, Json> Play(const std::string& name, const Json& scenario) {
    const fs::path file = folder_ / (name + ".json");
    std::ofstream(file) << scenario.dump();
    vessa::app::SimOptions options;
    options.scenario = file.string();
    options.outDir = (folder_ / name / "out").string();
    vessa::app::SimRunner runner(options);
    std::ostringstream out;
    runner.Run(out, false);
    std::ifstream summary(folder_ / name / "out" / "summary.json");
    return {out.str(), Json::parse(summary)};
  }

  fs::path folder_;
};

TEST_F(NoticeSummary, AVisitWhoseScansNeverWentOutSaysWhatTheUserWasTold) {
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::string notice;  // the text the system told the user for each scan
  };
  const Case cases[] = {
      // Without an indoor-location feed the phone cannot say whether it is indoors.
      {"no-indoor", [](Json& s) { s["host"].erase("indoor"); }, "无法判断室内室外"},
      // A scene of sky and ground alone: the pre-detection finds no texture to localise on.
      {"no-texture",
       [](Json& s) {
         s["engine"]["scene"] = Json{{"groundZ", 4.0}};
       },
       "启动VPS请不要面向弱纹理。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [printed, summary] = Play(c.name, Visit(c.change));
    ASSERT_EQ(summary["localisationRequests"], 0) << printed;
    const Json& notices = summary["notices"];
    ASSERT_TRUE(notices.is_object()) << "the summary holds what the system told the user\n" << printed;
    ASSERT_FALSE(notices["runs"].empty()) << printed;
    const Json& run = notices["runs"][0];
    EXPECT_EQ(run["kind"], "notice");
    EXPECT_EQ(run["text"], c.notice) << "the notice each scan got";
    EXPECT_EQ(run["drawn"], false) << "the default build draws no notices: the phone only logs them";
    EXPECT_GT(run["count"].get<int>(), 5) << "each automatic scan of the visit is told again";
    EXPECT_GT(run["lastT"].get<double>(), run["t"].get<double>());
    int counted = 0;
    for (const Json& r : notices["runs"])
      counted += r["count"].get<int>();
    EXPECT_EQ(counted, notices["told"].get<int>()) << "the folded runs hold every text told";

    const Json& unsent = notices["scansUnsent"];
    ASSERT_TRUE(unsent.is_object()) << "scans that never went out are reported\n" << printed;
    EXPECT_GT(unsent["scans"].get<int>(), 5) << "the scan command and the automatic scans";
    ASSERT_FALSE(unsent["why"].empty());
    EXPECT_EQ(unsent["why"][0]["text"], c.notice) << "the reason is the text the user was told most";

    EXPECT_NE(printed.find(fmt::format("notice         {:.3f} s", run["t"].get<double>())), std::string::npos)
        << "the text summary has the notice's line at the frame it came in\n"
        << printed;
    EXPECT_NE(printed.find("\"" + c.notice + "\" (not drawn), repeated " +
                           std::to_string(run["count"].get<int>() - 1) + " more times"),
              std::string::npos)
        << "repeats are folded into one line, as the timeline folds repeated host messages\n"
        << printed;
    EXPECT_NE(printed.find("no localisation request went out; the system told the user \"" + c.notice),
              std::string::npos)
        << printed;
  }

  // With everything a localisation needs, the scan goes out: no reason line.
  const auto [printed, summary] = Play("sample", Visit([](Json&) {}));
  ASSERT_GT(summary["localisationRequests"].get<int>(), 0) << printed;
  EXPECT_TRUE(summary["notices"].is_null() || summary["notices"]["scansUnsent"].is_null()) << printed;
  EXPECT_EQ(printed.find("no localisation request went out"), std::string::npos) << printed;
}

}  // namespace
