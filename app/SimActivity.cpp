#include "app/SimActivity.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/SceneObject.h"
#include "platform/ui/Text.h"
#include "standins/cloud/business/BusinessService.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"

namespace vessa::app {

namespace {

using Json = SimActivity::Json;
using standins::cloud::business::ActivityScript;

[[noreturn]] void Fail(const std::string& origin, const std::string& key, const std::string& what) {
  throw std::runtime_error(origin + ": " + key + ": " + what);
}

std::vector<std::string> Codes(const Json& activity, const char* key, const std::string& origin) {
  std::vector<std::string> codes;
  if (!activity.contains(key)) return codes;
  const std::string path = std::string("cloud.business.activity.") + key;
  if (!activity[key].is_array()) Fail(origin, path, "expected a list of result-code texts");
  for (const auto& code : activity[key]) {
    if (!code.is_string()) Fail(origin, path, "expected a list of result-code texts");
    codes.push_back(code.get<std::string>());
  }
  return codes;
}

std::optional<int> WholeNumber(const Json& activity, const char* key, const std::string& origin) {
  if (!activity.contains(key)) return std::nullopt;
  if (!activity[key].is_number_integer())
    Fail(origin, std::string("cloud.business.activity.") + key, "expected a whole number");
  return activity[key].get<int>();
}

}  // namespace

SimActivityScript SimActivity::Read(const Json& d, const std::string& origin) {
  SimActivityScript script;
  if (d.contains("cloud") && d["cloud"].is_object() && d["cloud"].contains("business")) {
    const Json& business = d["cloud"]["business"];
    if (!business.is_object()) Fail(origin, "cloud.business", "expected an object");
    if (business.contains("activity")) {
      const Json& activity = business["activity"];
      if (!activity.is_object()) Fail(origin, "cloud.business.activity", "expected an object");
      script.switchValue = WholeNumber(activity, "switch", origin);
      script.draws = WholeNumber(activity, "draws", origin);
      if (script.draws && *script.draws < 0)
        Fail(origin, "cloud.business.activity.draws", "expected a whole number of 0 or more");
      if (activity.contains("award")) {
        const Json& award = activity["award"];
        if (!award.is_object() || !award.value("name", Json()).is_string() ||
            (award.contains("description") && !award["description"].is_string()))
          Fail(origin, "cloud.business.activity.award", "expected {\"name\": text, \"description\": text}");
        script.awardName = award["name"].get<std::string>();
        script.awardDescription = award.value("description", "");
      }
      script.configCodes = Codes(activity, "config", origin);
      script.involveCodes = Codes(activity, "involve", origin);
      script.drawCodes = Codes(activity, "draw", origin);
    }
  }
  if (d.contains("expect") && d["expect"].is_object() && d["expect"].contains("activity")) {
    const Json& expect = d["expect"]["activity"];
    if (!expect.is_object() || (expect.contains("steps") && !expect["steps"].is_array()))
      Fail(origin, "expect.activity", "expected {\"steps\": [step names]}");
    for (const auto& step : expect.value("steps", Json::array())) {
      if (!step.is_string()) Fail(origin, "expect.activity.steps", "expected step names (texts)");
      script.expectedSteps.push_back(step.get<std::string>());
    }
  }
  return script;
}

void SimActivity::Apply(const SimActivityScript& script,
                        standins::cloud::business::BusinessService& business) {
  if (script.switchValue) business.SetApkConfig(Json{{"redPackageRainSwitch", *script.switchValue}});
  if (script.draws)
    business.SetInvolveResult(Json{{"lottery_result",
                                    {{"lottery_id", "lottery-1"},
                                     {"draw_count", *script.draws},
                                     {"current_available_count", *script.draws}}}});
  if (script.awardName)
    business.SetLotteryResult(Json{
        {"award",
         {{"award_name", *script.awardName}, {"award_description", script.awardDescription.value_or("")}}}});
  business.activity().Script(ActivityScript::Endpoint::Config, script.configCodes);
  business.activity().Script(ActivityScript::Endpoint::Involve, script.involveCodes);
  business.activity().Script(ActivityScript::Endpoint::Draw, script.drawCodes);
}

void SimActivity::Note(double t, const std::string& step) {
  steps_.push_back({t, step});
}

namespace {

// The activity endpoint a request went to, by the name the summary uses ("" for any other request), and the
// member of its answer that holds the result code.
struct Endpoint {
  const char* name;
  const char* codeKey;
};
std::optional<Endpoint> ActivityEndpoint(const SimExchange& e) {
  const std::string path = e.Path();
  auto ends = [&path](const std::string& end) {
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  if (ends("/lens/v1/business/apk/config")) return Endpoint{"config", "retCode"};
  if (ends("/lens/v1/business/activity/invove")) return Endpoint{"involve", "result_code"};
  if (ends("/lens/v1/business/lottery/draw")) return Endpoint{"draw", "result_code"};
  return std::nullopt;
}

}  // namespace

void SimActivity::Sent(const SimMoment& /*now*/, const SimExchange& e) {
  const auto endpoint = ActivityEndpoint(e);
  if (endpoint && std::string(endpoint->name) == "draw") ++draws_;
}

void SimActivity::Answered(const SimMoment& now, const SimExchange& e) {
  const auto endpoint = ActivityEndpoint(e);
  if (!endpoint) return;
  // The code the service answered; a failed request is named by its outcome.
  std::string code = e.OutcomeText();
  if (const auto answer = e.AnswerJson();
      answer && answer->is_object() && answer->contains(endpoint->codeKey)) {
    const Json& value = (*answer)[endpoint->codeKey];
    code = value.is_string() ? value.get<std::string>() : value.dump();
  }
  answers_.push_back({now.t, endpoint->name, code});
}

void SimActivity::Frame(const SimMoment& now) {
  NoteSteps(now.t);
}

void SimActivity::NoteSteps(double t) {
  RedPackageInterface* campaign = RedPackageInterface::instance.get();
  if (!campaign) return;
  auto edge = [&](bool now, bool& before, const char* step) {
    if (now && !before) Note(t, step);
    before = now;
  };
  edge(campaign->checkLogin, checkLogin_, kLoginAsked);
  edge(campaign->login, login_, kLoggedIn);
  const bool rain = campaign->hongbaoyu && campaign->hongbaoyu->activeSelf();
  if (!rain && rain_) Note(t, kRainStopped);
  edge(rain, rain_, kRain);
  edge(campaign->isRedRainPackageSwitch, switchOn_, kSwitchOn);
  edge(static_cast<bool>(campaign->currentRedEnvelopeData), record_, kParticipated);
  edge(static_cast<bool>(platform::engine::SceneObject::Find(RedPackageInterface::kLuckDrawName)), startDraw_,
       kStartDraw);
  if (!campaign->showRedPackageReward && prize_) Note(t, kPrizeClosed);
  edge(campaign->showRedPackageReward, prize_, kPrize);
  edge(static_cast<bool>(platform::engine::SceneObject::Find(RedPackageInterface::kFireworksName)),
       fireworks_, kFireworks);
  // A tip is a step when a line shows a new text.
  RedPackageTps* lines[] = {campaign->redPackageTips.get(), campaign->redPackageDrawCountTips.get()};
  for (int i = 0; i < 2; ++i) {
    std::string tip;
    if (RedPackageTps* line = lines[i]; line && line->gameObject().activeSelf() && line->tips)
      tip = line->tips->text();
    if (!tip.empty() && tip != tips_[i]) Note(t, "tip \"" + tip + "\"");
    tips_[i] = tip;
  }
}

std::vector<std::string> SimActivity::Check() const {
  std::vector<std::string> failures;
  std::size_t next = 0;
  for (const auto& expected : script_.expectedSteps) {
    while (next < steps_.size() && steps_[next].step != expected)
      ++next;
    if (next == steps_.size()) {
      failures.push_back("campaign step \"" + expected + "\" (in the order the scenario lists): never came");
      break;
    }
    ++next;
  }
  return failures;
}

Json SimActivity::ToJson() const {
  if (empty()) return nullptr;
  Json steps = Json::array();
  for (const auto& s : steps_)
    steps.push_back({{"t", s.t}, {"step", s.step}});
  Json answers = Json::array();
  for (const auto& a : answers_)
    answers.push_back({{"t", a.t}, {"endpoint", a.endpoint}, {"code", a.code}});
  return Json{{"steps", std::move(steps)}, {"answers", std::move(answers)}, {"draws", draws_}};
}

std::string SimActivity::Text() const {
  if (empty()) return "";
  // Steps and answers merged by time (a frame's answers after its steps).
  std::vector<std::pair<double, std::string>> lines;
  for (const auto& s : steps_)
    lines.emplace_back(s.t, s.step);
  for (const auto& a : answers_)
    lines.emplace_back(a.t, a.endpoint + " answered \"" + a.code + "\"");
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [t, line] : lines)
    out += fmt::format("campaign       {:8.3f} s  {}\n", t, line);
  out += fmt::format("campaign       draws {}\n", draws_);
  return out;
}

}  // namespace vessa::app
