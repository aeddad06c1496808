// The campaign visit end to end (assets/sim/campaign-visit.json, played by the built vessa-sim as a separate
// process): the user taps the sample site's campaign sign, the system asks the host to log in
// ("accountLogIn") and goes on once the host has logged the user in, the rain falls, the campaign switch is
// on, the user takes part, taps the start-draw object twice and gets the fireworks of a draw without a prize
// (answered " 20220005 ", blanks and all) and then a prize, whose panel the user closes. The summary lists
// the steps and the codes the business stand-in answered. A switched-off campaign and a refused participation
// end with their tips; a malformed activity script is refused before the visit starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kCampaignVisit = fs::path(VESSA_SOURCE_DIR) / "assets/sim/campaign-visit.json";

Json Campaign() {
  std::ifstream in(kCampaignVisit);
  return Json::parse(in);
}

std::vector<std::string> Steps(const Json& summary) {
  std::vector<std::string> steps;
  for (const auto& s : summary["activity"]["steps"])
    steps.push_back(s["step"].get<std::string>());
  return steps;
}

std::vector<std::string> Answers(const Json& summary) {
  std::vector<std::string> answers;
  for (const auto& a : summary["activity"]["answers"])
    answers.push_back(a["endpoint"].get<std::string>() + " " + a["code"].get<std::string>());
  return answers;
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(CampaignVisit, TheUserLogsInTakesPartAndDrawsTheFireworksAndAPrize) {
  SimScratch scratch;
  const SimVisit v = SimVisit::Play(scratch.dir(), {"--scenario", kCampaignVisit.string()});
  ASSERT_EQ(v.run.status, 0) << "the campaign visit's expectations must hold\n" << v.run.output;
  ASSERT_TRUE(v.summary.is_object());
  EXPECT_EQ(Steps(v.summary),
            (std::vector<std::string>{"login asked", "logged in", "rain", "switch on", "participated",
                                      "start-draw object", "fireworks", "tip \"还有1次抽奖机会\"",
                                      "rain stopped", "prize", "prize closed"}))
      << "the campaign's steps, in order";
  EXPECT_EQ(Answers(v.summary),
            (std::vector<std::string>{"config 0", "involve 0", "draw  20220005 ", "draw 0"}))
      << "the codes the business stand-in answered";
  EXPECT_EQ(v.summary["activity"]["draws"], 2);
  const Json& taps = v.summary["content"]["taps"];
  ASSERT_GE(taps.size(), 3u);
  EXPECT_EQ(taps[0]["handler"], "RedPackageInterface.CheckEnvove") << "the campaign sign's tap starts it";
  EXPECT_EQ(taps[1]["handler"], "RedPackageInterface.DoLuckyDraw") << "a tap on the start-draw object draws";
  EXPECT_EQ(taps[2]["handler"], "RedPackageInterface.DoLuckyDraw");
  EXPECT_NE(v.run.output.find("accountLogIn"), std::string::npos) << "the login goes through the host";
  EXPECT_NE(v.run.output.find("draw answered \" 20220005 \""), std::string::npos)
      << "the text summary lists the codes";
}

TEST(CampaignVisit, ASwitchedOffCampaignAndARefusedParticipationEndWithTheirTips) {
  struct Case {
    const char* name;
    Json activity;
    std::string tip;
    std::string lastAnswer;
  };
  const std::vector<Case> cases = {
      {"off", Json{{"switch", 0}}, "tip \"抽奖活动尚未开始，敬请期待吧！\"", "config 0"},
      // Each later tap on the sign (the start-draw object never comes) asks again: refused each time.
      {"most-draws", Json{{"switch", 1}, {"involve", {"20220003", "20220003", "20220003"}}},
       "tip \"用户已达最大抽奖次数\"", "involve 20220003"},
  };
  SimScratch scratch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json scenario = Campaign();
    scenario["cloud"]["business"]["activity"] = c.activity;
    scenario["expect"]["activity"] = {{"steps", {"login asked", "logged in", "rain"}}};
    const SimVisit v = SimVisit::PlayScenario(scratch.dir() / c.name, scenario);
    ASSERT_EQ(v.run.status, 0) << v.run.output;
    const auto steps = Steps(v.summary);
    EXPECT_TRUE(Has(steps, c.tip)) << "the tip of the answer is shown";
    EXPECT_FALSE(Has(steps, "participated"));
    EXPECT_FALSE(Has(steps, "start-draw object"));
    ASSERT_FALSE(Answers(v.summary).empty());
    EXPECT_EQ(Answers(v.summary).back(), c.lastAnswer);
    EXPECT_EQ(v.summary["activity"]["draws"], 0);
  }
  // A campaign step the visit expects but never makes fails the visit.
  Json scenario = Campaign();
  scenario["cloud"]["business"]["activity"] = {{"switch", 0}};
  const SimVisit failed = SimVisit::PlayScenario(scratch.dir() / "expected", scenario);
  EXPECT_EQ(failed.run.status, 1);
  EXPECT_NE(failed.run.output.find("campaign step \"switch on\""), std::string::npos) << failed.run.output;
}

TEST(CampaignVisit, AMalformedActivityScriptIsRefusedBeforeTheVisit) {
  SimScratch scratch;
  Json scenario = Campaign();
  scenario["cloud"]["business"]["activity"]["draw"] = {20220005};
  const SimVisit v = SimVisit::PlayScenario(scratch.dir(), scenario);
  EXPECT_EQ(v.run.status, 2);
  EXPECT_NE(v.run.output.find("cloud.business.activity.draw"), std::string::npos) << v.run.output;
}

}  // namespace
