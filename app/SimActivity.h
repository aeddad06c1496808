// The red-envelope campaign in a visit: how the embedded business stand-in answers the activity endpoints
// ("cloud": {"business": {"activity": {...}}}), what the campaign did (its steps, noted after each frame
// from the campaign component and the scene, and the answers the system took from the activity endpoints,
// with their codes, whichever service gave them) for the summary,
// and the visit's campaign expectations ("expect": {"activity": {"steps": [...]}}: the steps happened in
// that order, others may come between).
//
//   "activity": {"switch": 1,                       the campaign switch ("redPackageRainSwitch")
//                "draws": 2,                        draw count and draws left of a participation
//                "award": {"name": "postcard", "description": "a site postcard"},  a prize
//                "config": ["0"], "involve": ["0"], "draw": [" 20220005 ", "0"]}    result codes, in order
//
// Main thread.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"
#include "platform/io/JsonShape.h"

namespace standins::cloud::business {
class BusinessService;
}

namespace vessa::app {

struct SimActivityScript {
  std::optional<int> switchValue;
  std::optional<int> draws;
  std::optional<std::string> awardName, awardDescription;
  std::vector<std::string> configCodes, involveCodes, drawCodes;
  std::vector<std::string> expectedSteps;  // expect.activity.steps
};

class SimActivity : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  // The step names the summary uses.
  static constexpr const char* kLoginAsked = "login asked";
  static constexpr const char* kLoggedIn = "logged in";
  static constexpr const char* kRain = "rain";
  static constexpr const char* kSwitchOn = "switch on";
  static constexpr const char* kParticipated = "participated";
  static constexpr const char* kStartDraw = "start-draw object";
  static constexpr const char* kPrize = "prize";
  static constexpr const char* kPrizeClosed = "prize closed";
  static constexpr const char* kFireworks = "fireworks";
  static constexpr const char* kRainStopped = "rain stopped";

  // The campaign keys of a scenario ("cloud.business.activity", "expect.activity"); throws
  // std::runtime_error naming `origin` and the key of a malformed value.
  static SimActivityScript Read(const Json& document, const std::string& origin);
  // Those keys, with their types.
  static const platform::io::JsonShape& Keys();
  // Scripts the stand-in's activity answers.
  static void Apply(const SimActivityScript& script, standins::cloud::business::BusinessService& business);

  // Watches the campaign and expects the steps of `script`.
  explicit SimActivity(SimActivityScript script = {}) : script_(std::move(script)) {}

  // SimObserver: the campaign's new steps after each frame at its scenario time; the draws the system asked
  // for and the answers it took.
  std::string Key() const override { return "activity"; }
  // The steps in their order are one expectation.
  int Expectations() const override { return script_.expectedSteps.empty() ? 0 : 1; }
  void Frame(const SimMoment& now) override;
  void Sent(const SimMoment& now, const SimExchange& exchange) override;
  void Answered(const SimMoment& now, const SimExchange& exchange) override;
  // Failures of the expected steps.
  std::vector<std::string> Check() const override;

  // The steps the campaign shows after a frame at scenario time `t` (exposed for tests).
  void NoteSteps(double t);

  bool empty() const { return steps_.empty() && answers_.empty(); }
  // {"steps": [{"t", "step"}], "answers": [{"t", "endpoint", "code"}], "draws": n}; null when nothing
  // happened.
  Json ToJson() const override;
  // One line per step and answer ("" when nothing happened).
  std::string Text() const override;

 private:
  struct Step {
    double t;
    std::string step;
  };
  struct Answer {
    double t;
    std::string endpoint, code;
  };
  void Note(double t, const std::string& step);

  SimActivityScript script_;
  std::vector<Step> steps_;
  std::vector<Answer> answers_;
  int draws_ = 0;
  // What the last frame showed.
  bool checkLogin_ = false, login_ = false, rain_ = false, switchOn_ = false, record_ = false;
  bool startDraw_ = false, prize_ = false, fireworks_ = false;
  std::string tips_[2];  // the two tip lines' shown texts
};

}  // namespace vessa::app
