/*
 * Samples the recognition system after each frame, builds a timeline from it and judges that
 * against the scenario's "expect.recognition" entry. Read sets up the wanted results and the true
 * object positions. AfterFrame watches regions, files and switches, then hands over to
 * AfterFrameRecognition for detections, effects and coupling; both compare the present state with
 * members kept from the previous frame, so frames must arrive in time order. ToJson and Text
 * report those members, and Check tests them after the last frame. Expectations counts the
 * conditions Check tests, so the two must change together.
 */
#include "app/SimRecognition.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "app/SimAlignment.h"
#include "app/SimScenarioKeys.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/EngineObject.h"
#include "platform/io/Files.h"
#include "platform/io/JsonError.h"
#include "recognition/DetectManager.h"
#include "recognition/HighLevelController.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "session/TrevaneCoupling.h"
#include "standins/trevane/VxStandin.h"

namespace vessa::app {

namespace {

// Values other than 0 and 1 read as "not asked", among them the -1 that AfterFrame stores while no
// controller exists.
const char* GateName(int gate) {
  return gate == 0 ? "pass" : gate == 1 ? "fail" : "not asked";
}

}  // namespace

namespace {

// A missing key gives an empty list, which Expectations and Check take as nothing asked. The
// numbers are fetched without a type test, so the schema check in Read has to run first.
std::vector<int> IntList(const SimRecognition::Json& entry, const char* key) {
  std::vector<int> out;
  if (const auto list = entry.find(key); list != entry.end())
    for (const auto& n : *list)
      out.push_back(n.get<int>());
  return out;
}

}  // namespace

SimRecognition SimRecognition::Read(const Json& document, const std::string& origin) {
  SimRecognition out;
  if (!document.is_object()) return out;
  try {
    SimScenarioKeys::Recognition().Check(document);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(origin + " " + e.what());
  }
  // The ground truth of the recognisable objects (the engine stand-in checks their format).
  if (auto engine = document.find("engine"); engine != document.end() && engine->is_object())
    if (auto scene = engine->find("scene"); scene != engine->end() && scene->is_object())
      if (auto list = scene->find("recognisables"); list != scene->end() && list->is_array())
        for (const auto& r : *list) {
          // An entry without a three-part position is skipped without an error, and a coordinate
          // that is not a number becomes 0.
          Truth truth;
          if (!r.is_object() || !r.contains("position") || !r["position"].is_array() ||
              r["position"].size() != 3)
            continue;
          truth.name = r.value("name", std::string());
          // index3D counts from 1 while effect ids count from 0, so the default of 1 belongs to
          // effect id 0.
          truth.index3D = r.value("index3D", 1);
          for (std::size_t k = 0; k < 3; ++k)
            truth.position[k] = r["position"][k].is_number() ? r["position"][k].get<double>() : 0.0;
          out.truths_.push_back(std::move(truth));
        }
  const auto expect = document.find("expect");
  if (expect == document.end() || !expect->is_object()) return out;
  const auto entry = expect->find("recognition");
  if (entry == expect->end()) return out;
  // A set region_ is what switches Expectations and Check on; without it they return 0 and an
  // empty list, whatever else was read.
  out.region_ = entry->at("region").get<std::string>();
  if (entry->contains("enteredBefore")) out.enteredBefore_ = entry->at("enteredBefore").get<double>();
  out.left_ = entry->value("left", false);
  if (const auto names = entry->find("downloads"); names != entry->end())
    for (const auto& name : *names)
      out.downloadsExpected_.push_back(name.get<std::string>());
  // Kept optional so that a declared 0 differs from no entry: "gateFails": 0 still counts as one
  // condition in Expectations.
  if (entry->contains("gateFails")) out.gateFails_ = entry->at("gateFails").get<int>();
  out.detected2DExpected_ = IntList(*entry, "detected2D");
  out.recognised3DExpected_ = IntList(*entry, "recognised3D");
  if (entry->contains("effectWithin")) out.effectWithin_ = entry->at("effectWithin").get<double>();
  out.resetExpected_ = entry->value("reset", false);
  return out;
}

// Looks at the state once per call, so something that starts and ends between two calls leaves no
// trace, and times are as coarse as the frames.
void SimRecognition::AfterFrame(double t) {
  // Found, not made: the runner must not create the orchestrator before the system does.
  auto* manager = detector_.get();
  // Until the orchestrator exists nothing is recorded, and seen_ tells the reports and Check that
  // it did appear at some point.
  if (manager == nullptr) return;
  seen_ = true;
  if (folder_.empty()) folder_ = DetectManager::ROOT_DIR();

  // A visit without a "left" time is still open, and just the last one can be. With enterBox
  // false, true, true, false at 1, 2, 3 and 4 s, one visit results, entered at 2 and left at 4.
  // The region's name is taken at entry.
  const bool wasInside = !visits_.empty() && !visits_.back().left;
  if (manager->enterBox && !wasInside) visits_.push_back({manager->nameNow, t, std::nullopt});
  if (!manager->enterBox && wasInside) visits_.back().left = t;

  std::error_code ec;
  // With an error code, a folder that does not exist yet answers false and does not throw, so the
  // frame simply adds no downloads.
  if (std::filesystem::is_directory(folder_, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      const std::string name = entry.path().filename().string();
      // Temporary names are passed over, so a file is dated by the first frame that finds it under
      // another name. That time is when it was seen, not when it was written.
      if (!entry.is_regular_file(ec) || platform::io::Files::IsTemporaryName(name)) continue;
      const bool known = std::any_of(downloads_.begin(), downloads_.end(),
                                     [&](const Download& d) { return d.file == name; });
      if (!known) downloads_.push_back({name, t});
    }
  }

  State state;
  state.inside = manager->enterBox;
  const HighLevelController* gate = HighLevelController::IfCreated();
  state.gate = gate ? gate->indicator : -1;
  state.mode = SUInteractiveManager::Instance()->SUIndicator;
  state.recon2D = Recognition2DManager::checkRecon2D;
  state.recon3D = Recognition3DManager::checkRecon3D;
  // The first sample is stored, and after that just those that differ from the last one stored.
  // The list therefore grows with the switches made and not with the frames.
  if (changes_.empty() || !(changes_.back().state == state)) changes_.push_back({t, state});
  AfterFrameRecognition(t);
}

// Runs at the end of AfterFrame, once the orchestrator is known to exist. It keeps three records:
// 2D boxes, 3D ids with their effects, and the time for which 3D recognition holds coupling back.
void SimRecognition::AfterFrameRecognition(double t) {
  // The step has to be taken before lastT_ is overwritten; heldSeconds_ is summed from it.
  const double dt = t - lastT_;
  lastT_ = t;
  // 2D: what the detector reported last (it runs in this frame's update).
  if (const Recognition2DManager* detector = Recognition2DManager::Instance();
      detector != nullptr && detector->InitFlag == 1 && Recognition2DManager::checkRecon2D) {
    // The count is limited to the length of the class list because the loop below indexes that
    // list: 7 results with 5 class ids are read as 5, and a negative count as 0.
    const int n = std::clamp(detector->resultsNum, 0, static_cast<int>(detector->results.classID.size()));
    if (n > 0) {
      ++framesWithBoxes_;
      if (!firstBoxT_) firstBoxT_ = t;
    }
    mostBoxes_ = std::max(mostBoxes_, n);
    for (int i = 0; i < n; ++i) {
      const int c = detector->results.classID[static_cast<std::size_t>(i)];
      // Each class is listed once, in the order of first detection.
      if (std::find(classes2D_.begin(), classes2D_.end(), c) == classes2D_.end()) classes2D_.push_back(c);
    }
  }
  // 3D: the ids the switch holds, and the effects shown.
  const SUInteractiveManager* sw = SUInteractiveManager::Instance();
  for (std::size_t id = 0; id < sw->list3DRecord.size(); ++id) {
    // Searches from the back for a span of this id that has not ended. An id held at 5 s, let go
    // at 7 s and held again at 9 s gives two entries, 5 to 7 and 9 without an end.
    auto open = std::find_if(recognised3D_.rbegin(), recognised3D_.rend(),
                             [&](const Recognised& r) { return r.id == static_cast<int>(id) && !r.to; });
    if (sw->list3DRecord[id] && open == recognised3D_.rend())
      recognised3D_.push_back({static_cast<int>(id), t, std::nullopt});
    else if (!sw->list3DRecord[id] && open != recognised3D_.rend())
      open->to = t;
  }
  // An id the switch no longer lists at all has let go too.
  for (auto& r : recognised3D_)
    if (!r.to && static_cast<std::size_t>(r.id) >= sw->list3DRecord.size()) r.to = t;
  // This and endEffects_ are overwritten at every call, so after the last frame they hold the
  // final state, which is what the "reset" expectation tests.
  endHolds3D_ = sw->Have3DObject();
  endEffects_ = 0;
  if (const Recognition3DManager* driver = Recognition3DManager::Instance()) {
    SimVec3 originPosition{};
    SimQuat originRotation{0, 0, 0, 1};
    VxStandin_GetSlamOrigin(originPosition.data(), originRotation.data());
    for (const auto& [id, effect] : driver->mVirtualContents) {
      const platform::engine::SceneObject* obj = effect.obj.get();
      // An entry whose object is gone or switched off does not count as shown, and its last
      // position and time stay as they were.
      if (obj == nullptr || !obj->activeSelf()) continue;
      ++endEffects_;
      // The scene is the engine's frame with z mirrored.
      const auto p = obj->transform().position();
      const SimVec3 utm = SimAlignment::SlamToUtm({p.x, p.y, -p.z}, originPosition, originRotation);
      // There is one record per id for the whole run. An effect that is hidden and shown again
      // keeps its first position and error; just the last position and time move on.
      auto found = std::find_if(effects_.begin(), effects_.end(),
                                [&, id = id](const Effect& e) { return e.id == id; });
      if (found == effects_.end()) {
        Effect e;
        e.id = id;
        e.firstT = t;
        e.first = utm;
        // Effect id 0 is measured against the object with index3D 1. Offsets of 0.3, 0.4 and 0 m
        // give an error of 0.5 m. If several objects share the index the last one counts, and with
        // none the error stays empty.
        for (const Truth& truth : truths_)
          if (truth.index3D == id + 1)
            e.firstError = std::hypot(utm[0] - truth.position[0], utm[1] - truth.position[1],
                                      utm[2] - truth.position[2]);
        effects_.push_back(e);
        // push_back may move the elements, so the iterator from the search is no longer valid and
        // has to be taken anew before it is written through.
        found = effects_.end() - 1;
      }
      found->last = utm;
      found->lastT = t;
    }
  }
  // Coupling held back by 3D recognition, and the records the engine took meanwhile.
  const bool holds =
      PreferenceManager::m_allin3DSwitch() && (Recognition3DManager::checkRecon3D || sw->Have3DObject());
  // A span is counted on the frame where holding begins, judged by held_ from the previous frame;
  // held_ must therefore be updated after these tests.
  if (holds && !held_) {
    ++heldSpans_;
    heldSince_ = t;
  }
  // The first held frame adds nothing, as holding was not seen before it. Held frames at 10.0,
  // 10.5 and 11.0 s add up to 1.0 s.
  if (holds && held_) heldSeconds_ += dt;
  // A timer request that fell due while coupling is held back is skipped (the timer waits until it lets go).
  const auto* coupling = coupling_.get();
  const bool due = holds && coupling != nullptr && coupling->m_CouplingTimer <= 0;
  // Counted on the change to due and not per frame: a timer that stays at 0 through 30 held frames
  // is one skipped request.
  if (due && !dueWhileHeld_) ++requestsSkipped_;
  dueWhileHeld_ = due;
  held_ = holds;
  const std::int64_t records = VxStandin_GetCouplingRecordCount();
  // Records new since the last look are all booked under this frame's state. If the total goes
  // from 4 to 6 while holding, recordsWhileHeld_ rises by 2.
  for (; couplingsSeen_ < records; ++couplingsSeen_)
    ++(holds ? recordsWhileHeld_ : recordsOutside_);
}

// Gives null until the orchestrator has been seen. Check also reads the "gateFails" number from
// here, so that key must stay a whole number.
SimRecognition::Json SimRecognition::ToJson() const {
  if (!seen_) return nullptr;
  Json regions = Json::array();
  for (const auto& v : visits_)
    regions.push_back(
        {{"name", v.region}, {"entered", v.entered}, {"left", v.left ? Json(*v.left) : Json(nullptr)}});
  Json downloads = Json::array();
  for (const auto& d : downloads_)
    downloads.push_back({{"file", d.file}, {"t", d.t}});
  Json modes = Json::array();
  int gateFails = 0;
  for (std::size_t i = 0; i < changes_.size(); ++i) {
    const State& s = changes_[i].state;
    // Entries can follow one another with the gate still at fail, because another field changed,
    // so just the step into fail is counted. Gates 0, 1, 1, 0, 1 give 2. The test for i == 0 also
    // keeps i - 1 in range.
    if (s.gate == 1 && (i == 0 || changes_[i - 1].state.gate != 1)) ++gateFails;
    modes.push_back({{"t", changes_[i].t},
                     {"inside", s.inside},
                     {"gate", GateName(s.gate)},
                     {"mode", s.mode == 2 ? "3D" : "2D"},
                     {"recon2D", s.recon2D},
                     {"recon3D", s.recon3D}});
  }
  Json effects = Json::array();
  for (const Effect& e : effects_)
    effects.push_back({{"id", e.id},
                       {"first", {{"t", e.firstT}, {"utm", e.first}}},
                       {"last", {{"t", e.lastT}, {"utm", e.last}}},
                       {"errorMetres", e.firstError ? Json(*e.firstError) : Json(nullptr)}});
  Json recognised = Json::array();
  for (const auto& r : recognised3D_)
    recognised.push_back({{"id", r.id}, {"t", r.from}, {"until", r.to ? Json(*r.to) : Json(nullptr)}});
  return Json{{"folder", folder_},
              {"regions", std::move(regions)},
              {"downloads", std::move(downloads)},
              {"gateFails", gateFails},
              {"modes", std::move(modes)},
              {"detections",
               {{"framesWithBoxes", framesWithBoxes_},
                {"first", firstBoxT_ ? Json(*firstBoxT_) : Json(nullptr)},
                {"classes", classes2D_},
                {"mostBoxes", mostBoxes_}}},
              {"recognised3D", std::move(recognised)},
              {"effects", std::move(effects)},
              {"end", {{"effectsShown", endEffects_}, {"holds3D", endHolds3D_}}},
              {"couplingHeld",
               {{"spans", heldSpans_},
                {"seconds", heldSeconds_},
                {"requestsSkipped", requestsSkipped_},
                {"recordsWhileHeld", recordsWhileHeld_},
                {"recordsOutside", recordsOutside_}}}};
}

// Gives the same record as ToJson as lines for people; an open visit reads "not left" and an open
// 3D span "to the end".
std::string SimRecognition::Text() const {
  if (!seen_) return "";
  std::string out;
  std::string regions;
  for (const auto& v : visits_)
    regions += fmt::format("{}{} entered at {:.3f} s{}", regions.empty() ? "" : "; ", v.region, v.entered,
                           v.left ? fmt::format(", left at {:.3f} s", *v.left) : std::string(", not left"));
  out += fmt::format("recognition    regions: {}\n", regions.empty() ? "none entered" : regions);
  std::string files;
  for (const auto& d : downloads_)
    files += fmt::format("{}{} at {:.3f} s", files.empty() ? "" : ", ", d.file, d.t);
  out += fmt::format("               downloads: {}\n", files.empty() ? "none" : files);
  for (const auto& c : changes_) {
    const State& s = c.state;
    out += fmt::format("               {:8.3f} s {} gate {}, switch {}, 2D {}, 3D {}\n", c.t,
                       s.inside ? "inside, " : "outside,", GateName(s.gate), s.mode == 2 ? "3D" : "2D",
                       s.recon2D ? "on" : "off", s.recon3D ? "on" : "off");
  }
  std::string classes;
  for (int c : classes2D_)
    classes += fmt::format("{}{}", classes.empty() ? "" : ", ", c);
  out +=
      fmt::format("               2D: boxes in {} frames{}, classes {}, at most {} a frame\n",
                  framesWithBoxes_, firstBoxT_ ? fmt::format(" from {:.3f} s", *firstBoxT_) : std::string(),
                  classes.empty() ? "none" : classes, mostBoxes_);
  std::string ids;
  for (const auto& r : recognised3D_)
    ids += fmt::format("{}{} from {:.3f} s {}", ids.empty() ? "" : ", ", r.id, r.from,
                       r.to ? fmt::format("to {:.3f} s", *r.to) : std::string("to the end"));
  out += fmt::format("               3D: ids {}\n", ids.empty() ? "none" : ids);
  for (const Effect& e : effects_)
    out += fmt::format("               effect {} from {:.3f} s at E {:.2f} N {:.2f} H {:.2f}, {}\n", e.id,
                       e.firstT, e.first[0], e.first[1], e.first[2],
                       e.firstError ? fmt::format("{:.2f} m from its object", *e.firstError)
                                    : std::string("no object of its id"));
  out += fmt::format("               end: {} effect(s) shown, {}\n", endEffects_,
                     endHolds3D_ ? "a 3D id held" : "no 3D id held");
  out += fmt::format(
      "               coupling held by 3D {} time(s), {:.3f} s: {} timer request(s) skipped, records "
      "meanwhile {}, otherwise {}\n",
      heldSpans_, heldSeconds_, requestsSkipped_, recordsWhileHeld_, recordsOutside_);
  return out;
}

// The leading 1 is the region itself. Each 3D id counts once, and once more when effectWithin is
// set, and n(ids > 0) stands for the rule on coupling records. A region with "left", two 3D ids
// and effectWithin gives 1 + 1 + 2 + 2 + 1 = 7.
int SimRecognition::Expectations() const {
  if (!region_) return 0;
  const auto n = [](bool declared) { return declared ? 1 : 0; };
  const int ids = static_cast<int>(recognised3DExpected_.size());
  return 1 + n(enteredBefore_.has_value()) + n(left_) + static_cast<int>(downloadsExpected_.size()) +
         static_cast<int>(detected2DExpected_.size()) + ids + (effectWithin_ ? ids : 0) + n(ids > 0) +
         n(resetExpected_) + n(gateFails_.has_value());
}

std::vector<std::string> SimRecognition::Check() const {
  // One verdict for each condition Expectations() counts, each named by its key.
  std::vector<std::string> failures;
  if (!region_) return failures;
  const std::string key = "expect.recognition.";
  // The first visit to the region is the one judged, for its entry time as well as for having been
  // left; later visits to it do not count.
  auto visit =
      std::find_if(visits_.begin(), visits_.end(), [&](const Visit& v) { return v.region == *region_; });
  // visit may be the end iterator, so the conditions below test entered before they read from it.
  // A region that was not entered fails "enteredBefore" and "left" as well, which keeps one
  // verdict per condition.
  const bool entered = visit != visits_.end();
  const std::string notEntered = seen_ ? "never entered" : "no recognition orchestrator appeared";
  if (!entered)
    failures.push_back(key + "region: recognition region " + *region_ + " entered: " + notEntered);
  if (enteredBefore_) {
    if (!entered)
      failures.push_back(fmt::format("{}enteredBefore: recognition region {} entered by {:.3f} s: {}", key,
                                     *region_, *enteredBefore_, notEntered));
    else if (visit->entered > *enteredBefore_ + 1e-9)
      failures.push_back(
          fmt::format("{}enteredBefore: recognition region {} entered by {:.3f} s: entered at {:.3f} s", key,
                      *region_, *enteredBefore_, visit->entered));
  }
  if (left_ && (!entered || !visit->left))
    failures.push_back(key + "left: recognition region " + *region_ +
                       " left: " + (entered ? "never left" : notEntered));
  for (std::size_t i = 0; i < downloadsExpected_.size(); ++i) {
    const std::string& name = downloadsExpected_[i];
    // Names are compared in full with the file names found in the folder, so case and extension
    // matter.
    const bool got =
        std::any_of(downloads_.begin(), downloads_.end(), [&](const Download& d) { return d.file == name; });
    if (!got)
      failures.push_back(
          fmt::format("{}downloads[{}]: recognition file {} downloaded into {}: it is not there", key, i,
                      name, folder_.empty() ? "the recognition folder" : folder_));
  }
  for (std::size_t i = 0; i < detected2DExpected_.size(); ++i) {
    const int c = detected2DExpected_[i];
    if (std::find(classes2D_.begin(), classes2D_.end(), c) == classes2D_.end())
      failures.push_back(fmt::format("{}detected2D[{}]: 2D class {} detected: never found", key, i, c));
  }
  for (std::size_t i = 0; i < recognised3DExpected_.size(); ++i) {
    const int id = recognised3DExpected_[i];
    if (std::none_of(recognised3D_.begin(), recognised3D_.end(),
                     [&](const Recognised& r) { return r.id == id; }))
      failures.push_back(
          fmt::format("{}recognised3D[{}]: 3D id {} recognised: never recognised", key, i, id));
    auto e = std::find_if(effects_.begin(), effects_.end(), [&](const Effect& x) { return x.id == id; });
    // The distance is the one from the effect's first showing, and exactly the limit still passes.
    // An effect without a matching object fails too, since there is nothing to measure it against.
    if (effectWithin_) {
      if (e == effects_.end())
        failures.push_back(
            fmt::format("{}effectWithin: effect of 3D id {} within {:.2f} m of its object: never shown", key,
                        id, *effectWithin_));
      else if (!e->firstError || *e->firstError > *effectWithin_)
        failures.push_back(fmt::format(
            "{}effectWithin: effect of 3D id {} within {:.2f} m of its object: {}", key, id, *effectWithin_,
            e->firstError ? fmt::format("{:.2f} m", *e->firstError) : "no object of its id"));
    }
  }
  // Makes one failure however many records there were, matching the single n(ids > 0) in
  // Expectations.
  if (recordsWhileHeld_ > 0 && !recognised3DExpected_.empty())
    failures.push_back(fmt::format("{}recognised3D: no coupling record while 3D recognition holds: {}", key,
                                   recordsWhileHeld_));
  if (resetExpected_ && (endEffects_ > 0 || endHolds3D_))
    failures.push_back(fmt::format("{}reset: recognition reset at the end: {} effect(s) shown, {}", key,
                                   endEffects_, endHolds3D_ ? "a 3D id held" : "no 3D id held"));
  if (gateFails_) {
    // seen_ is tested first because ToJson gives null without it, and reading a number from that
    // would throw. The wanted value is a minimum: 2 passes with 2 or 3 fails, not with 1.
    const int fails = seen_ ? ToJson()["gateFails"].get<int>() : 0;
    if (fails < *gateFails_)
      failures.push_back(fmt::format("{}gateFails: motion gate switched to fail at least {} time{}: {}", key,
                                     *gateFails_, *gateFails_ == 1 ? "" : "s", fails));
  }
  return failures;
}

}  // namespace vessa::app
