#include "app/SimActivity.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/io/JsonError.h"
#include "platform/ui/Text.h"
#include "standins/cloud/business/BusinessService.h"
#include "ui/RedPackageInterface.h"
#include "ui/RedPackageTps.h"
#include "ui/RedPackets.h"

namespace vessa::app {

namespace {

using Json = SimActivity::Json;
using standins::cloud::business::ActivityScript;

using platform::io::JsonShape;

// A missing key gives an empty list, so the callers cannot tell it from a list written as []. The
// elements are taken as texts without a test here, which is why Read checks the whole document
// against Keys first.
std::vector<std::string> Texts(const Json& object, const char* key) {
  std::vector<std::string> texts;
  if (const auto list = object.find(key); list != object.end())
    for (const Json& text : *list)
      texts.push_back(text.get<std::string>());
  return texts;
}

}  // namespace

const JsonShape& SimActivity::Keys() {
  using K = JsonShape;
  // Built on the first call and kept for the life of the process, so the returned reference stays
  // valid.
  static const K keys = [] {
    const K codes = K::List(K::Text()).Expected("a list of result-code texts");
    // The upper bound of draws is the largest 32-bit int, so Read can take the value as an int
    // without overflow. The name is required inside an award, so Read can use at() for it once the
    // check has passed.
    const K activity = K::Object(
        {K::Optional("switch", K::WholeOf<int>()), K::Optional("draws", K::Whole(0, 2147483647)),
         K::Optional("award",
                     K::Object({K::Required("name", K::Text()), K::Optional("description", K::Text())})),
         K::Optional("config", codes), K::Optional("involve", codes), K::Optional("draw", codes)});
    return K::Object(
               {K::Optional("cloud", K::Object({K::Optional("business",
                                                            K::Object({K::Optional("activity", activity)}))})
                                         .Open()),
                K::Optional(
                    "expect",
                    K::Object({K::Optional("activity", K::Object({K::Optional(
                                                           "steps", K::List(K::Text()).Expected(
                                                                        "a list of step names (texts)"))}))})
                        .Open())})
        .Open();
  }();
  return keys;
}

// The shape check comes before any lookup, because the code after it relies on the types being
// right. A shape error is rethrown with the origin in front, so that the message tells which
// scenario it came from.
SimActivityScript SimActivity::Read(const Json& d, const std::string& origin) {
  try {
    Keys().Check(d);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(origin + ": " + e.what());
  }
  SimActivityScript script;
  // Each level may be absent. The optionals then stay unset and the code lists stay empty.
  if (const auto cloud = d.find("cloud"); cloud != d.end())
    if (const auto business = cloud->find("business"); business != cloud->end())
      if (const auto activity = business->find("activity"); activity != business->end()) {
        if (activity->contains("switch")) script.switchValue = activity->at("switch").get<int>();
        if (activity->contains("draws")) script.draws = activity->at("draws").get<int>();
        if (const auto award = activity->find("award"); award != activity->end()) {
          script.awardName = award->at("name").get<std::string>();
          // An award without a description gets an empty text here, so the description is unset
          // only when there is no award at all.
          script.awardDescription = award->value("description", "");
        }
        script.configCodes = Texts(*activity, "config");
        script.involveCodes = Texts(*activity, "involve");
        script.drawCodes = Texts(*activity, "draw");
      }
  if (const auto expect = d.find("expect"); expect != d.end())
    if (const auto activity = expect->find("activity"); activity != expect->end())
      script.expectedSteps = Texts(*activity, "steps");
  return script;
}

void SimActivity::Apply(const SimActivityScript& script,
                        standins::cloud::business::BusinessService& business) {
  // These conditions test whether a value was given, not whether it is non-zero: a switch of 0 or
  // a draws of 0 is still scripted. An unset value leaves the service's own answer untouched. With
  // draws 2, a participation reports a draw count of 2 and 2 draws left.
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
  // The code lists are handed over even when they are empty, unlike the optional values before
  // them.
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
// Only the end of the path is compared, so a prefix in front of it does not matter. The config
// endpoint carries its code under another member name than the other two, hence the key returned
// along with the name.
std::optional<Endpoint> ActivityEndpoint(const SimExchange& e) {
  const std::string path = e.Path();
  auto ends = [&path](const std::string& end) {
    // The length test must come first: for a path shorter than the ending, the unsigned
    // subtraction would wrap round and compare would throw.
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
  };
  if (ends("/lens/v1/business/apk/config")) return Endpoint{"config", "retCode"};
  if (ends("/lens/v1/business/activity/invove")) return Endpoint{"involve", "result_code"};
  if (ends("/lens/v1/business/lottery/draw")) return Endpoint{"draw", "result_code"};
  return std::nullopt;
}

}  // namespace

// Draws are counted as they are sent, so one that fails or gets no answer counts too. The name is
// wrapped in a string to compare its characters and not its address.
void SimActivity::Sent(const SimMoment& /*now*/, const SimExchange& e) {
  const auto endpoint = ActivityEndpoint(e);
  if (endpoint && std::string(endpoint->name) == "draw") ++draws_;
}

void SimActivity::Answered(const SimMoment& now, const SimExchange& e) {
  const auto endpoint = ActivityEndpoint(e);
  if (!endpoint) return;
  // The code the service answered, read as the system reads it; a failed request is named by its outcome,
  // an answer the system cannot read by why, one without the code by the code it lacks.
  std::string code = e.OutcomeText();
  // The body is read only for a successful request. A readable config answer that lacks its code,
  // for example, is recorded as "no retCode".
  if (e.outcome == platform::io::HttpOutcome::Success) {
    const SimJsonRead read = e.ReadAnswer();
    if (!read.value)
      code = (read.cut ? "not read here: " : "unreadable: ") + read.unreadable;
    else if (const auto text = platform::io::Json::MemberText(*read.value, endpoint->codeKey))
      code = *text;
    else
      code = std::string("no ") + endpoint->codeKey;
  }
  answers_.push_back({now.t, endpoint->name, code});
}

void SimActivity::Frame(const SimMoment& now) {
  NoteSteps(now.t);
}

// Without a campaign component nothing is noted and the remembered flags stay as they were, so a
// flag that is still set when a component is there again is not a new step.
void SimActivity::NoteSteps(double t) {
  RedPackageInterface* campaign = RedPackageInterface::instance.get();
  if (!campaign) return;
  // Notes a step only when a condition turns true, and remembers it either way. Over the frames
  // false, true, true, false, true the step is noted at the second and the fifth.
  auto edge = [&](bool now, bool& before, const char* step) {
    if (now && !before) Note(t, step);
    before = now;
  };
  // The order of these calls is the order of steps that show up in the same frame: if both login
  // flags rise together, "login asked" is noted before "logged in".
  edge(campaign->checkLogin, checkLogin_, kLoginAsked);
  edge(campaign->login, login_, kLoggedIn);
  const bool rain = campaign->hongbaoyu && campaign->hongbaoyu->activeSelf();
  // The end of the rain has to be tested before the next call overwrites the remembered value. The
  // closing of the prize works the same way.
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
    // A hidden, missing or empty line is remembered as an empty text, so a tip that is hidden and
    // then shown again counts as a new step. Each line has its own memory, so the same text on
    // both lines gives two steps.
    tips_[i] = tip;
  }
}

// Walks the noted steps once, with one position shared by all expectations. Expecting "rain" then
// "prize" passes for "login asked", "rain", "switch on", "prize"; expecting "prize" then "rain"
// fails at "rain".
std::vector<std::string> SimActivity::Check() const {
  std::vector<std::string> failures;
  std::size_t next = 0;
  for (const auto& expected : script_.expectedSteps) {
    while (next < steps_.size() && steps_[next].step != expected)
      ++next;
    if (next == steps_.size()) {
      failures.push_back("expect.activity.steps: campaign step \"" + expected +
                         "\" (in the order the scenario lists): never came");
      // The noted steps are used up at this point, so each later expectation would fail as well;
      // only the first missing one is reported.
      break;
    }
    // Moves past the matched step, so that one noted step cannot meet two expectations: "rain"
    // listed twice needs two rains.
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
  // The sort has to be stable and compare times only. Steps were put in before answers, so at
  // equal times they stay in front, and entries of one kind keep the order they were recorded in.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [t, line] : lines)
    out += fmt::format("campaign       {:8.3f} s  {}\n", t, line);
  // The draw count is a total without a time, so it follows the sorted lines.
  out += fmt::format("campaign       draws {}\n", draws_);
  return out;
}

}  // namespace vessa::app
