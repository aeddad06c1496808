// What the visit placed and what its taps reached, for vessa-sim's summary and drawing. SimContent watches
// the world-content manager's tables once a second (every world ever described: its GPS cover box, whether
// it is current, the real-world models and digital objects made for it and where they stand, in UTM metres
// through the site offset: east = offset x - scene x, north = offset y - scene z), plays the scenario's taps
// ("sim": {"taps": [{"t": 14, "x": 0.5, "y": 0.5}, {"t": 20, "ui": "UILobby/PictureWindow/ExitBtn"}]}:
// scenario seconds and the screen point as fractions of the width and height from the bottom left, or a UI
// element by path, pressed at its centre) as clicks of the pointer, and records each tap with the UI
// element under it, the content object it hit and the operation the click dispatcher reached. A tap on a
// UI element that is there but hidden, or whose panel is not made yet, is recorded as not made; one on an
// element the app does not have (neither in the scene nor in its panel's template) is a fault of the
// scenario, named by its key.
//
// Main thread (AfterFrame after each frame). One SimContent at a time: it installs itself as the click
// dispatcher's observer and wraps the click relay while it lives.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimObserver.h"

namespace platform::engine {
class Engine;
}

namespace vessa::app {

// A tap the scenario asks for.
struct SimTapPlan {
  double t = 0;             // scenario seconds
  double x = 0.5, y = 0.5;  // screen point, fractions of width and height from the bottom left
  std::string ui;           // or the path of a UI element ("UILobby/PictureWindow/ExitBtn"): its centre then
  std::size_t index = 0;    // its place in the scenario's "sim.taps"
};

// A tap as it was made (or, for a UI element that was not there to press, not made).
struct SimTapRecord {
  double t = 0;                             // scenario seconds at which the click was queued
  bool made = true;                         // false: the UI element it names was not shown, nothing pressed
  std::array<double, 2> screen{};           // pixels
  std::optional<std::array<double, 2>> at;  // UTM east/north of the camera then (when the site is known)
  std::string ui;        // the front-most UI element under the point then ("Mask": the AR view's tap catcher)
  bool relayed = false;  // the click relay was called (content was hit)
  std::string object;    // path of the object hit, below its world's content object
  std::string method, args;  // the action it carries
  std::string handler;       // the operation the dispatcher reached ("" when none)
};

// One made object of a world.
struct SimContentObject {
  std::string name;   // the object's name in the scene
  std::string asset;  // the asset it was made from ("realworld", "realworld_lodlow", "digital", ...)
  bool active = false;
  std::array<double, 3> utm{};       // east, north (metres), height
  std::optional<double> firstShown;  // scenario seconds of the first check that saw it active
  // What its meshes cover on the ground: min east, min north, max east, max north (real-world models).
  std::optional<std::array<double, 4>> footprint;
};

struct SimWorldContent {
  std::string name;
  bool current = false;
  std::vector<std::array<double, 2>> gpsCoverBox;  // [lon, lat] corners (two when described)
  std::vector<SimContentObject> models;            // real-world models
  std::vector<SimContentObject> digital;           // children of the digital packs' content objects
};

class SimContent : public SimObserver {
 public:
  using Json = nlohmann::ordered_json;

  // The taps of a scenario document ("sim.taps"); none when absent. Throws std::runtime_error naming the
  // key of a malformed entry.
  static std::vector<SimTapPlan> ReadTaps(const Json& scenarioDocument);

  explicit SimContent(std::vector<SimTapPlan> taps = {});
  ~SimContent() override;
  SimContent(const SimContent&) = delete;
  SimContent& operator=(const SimContent&) = delete;

  // After each frame: keeps the click relay wrapped, queues the taps that are due by `t` (scenario seconds),
  // and once a scenario second looks at the content tables.
  void AfterFrame(platform::engine::Engine& engine, double t);
  // Looks at the tables once more (the run's end, at scenario time `t`).
  void Finish(double t);

  // SimObserver: the taps and the tables after each frame, the tables once more at the end.
  std::string Key() const override { return "content"; }
  void Begin(const SimMoment& now) override;
  void Frame(const SimMoment& now) override;
  void Finish(const SimMoment& now) override;
  std::string Text() const override;
  // Taps made (those naming a UI element that was not shown are recorded but not made).
  std::size_t madeTaps() const;

  // Where a UI element by path stands in the app now: shown, there but hidden, not made yet (its panel's
  // template has it), not in the app at all, or unknown (no panel of its first name is made or known yet).
  enum class UiPlace { Shown, Hidden, NotMade, Missing, Unknown };
  static UiPlace LookUp(const std::string& path);
  // SimObserver: a tap on a UI element the app does not have.
  std::string ScenarioError() const override { return scenarioError_; }
  // The scenario file the taps came from (named in ScenarioError).
  void SetOrigin(std::string origin) { origin_ = std::move(origin); }

  const std::vector<SimWorldContent>& worlds() const { return worlds_; }
  const std::vector<SimTapRecord>& taps() const { return taps_; }
  const std::vector<SimTapPlan>& plannedTaps() const { return plan_; }
  // The site offset (UTM east, north) last seen active.
  const std::optional<std::array<double, 2>>& siteOffset() const { return siteOffset_; }

  // {"siteOffset": [e, n] | null, "worlds": [{"name", "current", "gpsCoverBox", "models": [...],
  //  "digital": [...]}], "taps": [{"t", "screen", "at", "hit", "object", "method", "args", "handler"}]}
  Json ToJson() const override;
  // The summary's lines: per world its models and digital objects with their UTM positions, then the taps.
  void Print(std::ostream& out) const;

  // Folds the table state into `worlds` (exposed for tests): `t` scenario seconds.
  void Sample(double t);

 private:
  struct Observer;
  // Makes this instance the live one: the click dispatcher's observer and the relay wrapper's target.
  void Install();
  void Relayed(const std::string& method, const std::string& args, const std::string& object);
  void Dispatched(const std::string& method, const std::string& args, const std::string& handler);

  std::vector<SimTapPlan> plan_;
  std::size_t nextTap_ = 0;
  std::vector<SimTapRecord> taps_;
  std::vector<SimWorldContent> worlds_;
  std::optional<std::array<double, 2>> siteOffset_;
  double nextSample_ = 0;
  std::uint64_t token_ = 0;  // this instance's mark on the relay wrapper and the dispatcher observer
  std::string origin_ = "scenario";
  std::string scenarioError_;
  std::vector<std::size_t> unknown_;  // taps whose UI element could not be placed when they were due
};

}  // namespace vessa::app
