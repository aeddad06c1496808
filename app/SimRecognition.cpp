#include "app/SimRecognition.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "app/SimAlignment.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/EngineObject.h"
#include "platform/io/Files.h"
#include "recognition/DetectManager.h"
#include "recognition/HighLevelController.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"
#include "session/TrevaneCoupling.h"
#include "standins/trevane/VxStandin.h"

namespace vessa::app {

namespace {

const char* GateName(int gate) {
  return gate == 0 ? "pass" : gate == 1 ? "fail" : "not asked";
}

}  // namespace

namespace {

std::vector<int> IntList(const SimRecognition::Json& entry, const char* key, const std::string& path) {
  std::vector<int> out;
  auto v = entry.find(key);
  if (v == entry.end()) return out;
  if (!v->is_array()) throw std::runtime_error(path + "." + key + ": expected an array of whole numbers");
  for (const auto& n : *v) {
    if (!n.is_number_integer())
      throw std::runtime_error(path + "." + key + ": expected an array of whole numbers");
    out.push_back(n.get<int>());
  }
  return out;
}

}  // namespace

SimRecognition SimRecognition::Read(const Json& document, const std::string& origin) {
  SimRecognition out;
  if (!document.is_object()) return out;
  // The ground truth of the recognisable objects (the engine stand-in checks their format).
  if (auto engine = document.find("engine"); engine != document.end() && engine->is_object())
    if (auto scene = engine->find("scene"); scene != engine->end() && scene->is_object())
      if (auto list = scene->find("recognisables"); list != scene->end() && list->is_array())
        for (const auto& r : *list) {
          Truth truth;
          if (!r.is_object() || !r.contains("position") || !r["position"].is_array() ||
              r["position"].size() != 3)
            continue;
          truth.name = r.value("name", std::string());
          truth.index3D = r.value("index3D", 1);
          for (std::size_t k = 0; k < 3; ++k)
            truth.position[k] = r["position"][k].is_number() ? r["position"][k].get<double>() : 0.0;
          out.truths_.push_back(std::move(truth));
        }
  auto expect = document.find("expect");
  if (expect == document.end() || !expect->is_object()) return out;
  auto entry = expect->find("recognition");
  if (entry == expect->end()) return out;
  const std::string path = origin + " expect.recognition";
  if (!entry->is_object()) throw std::runtime_error(path + ": expected an object");
  auto region = entry->find("region");
  if (region == entry->end() || !region->is_string() || region->get<std::string>().empty())
    throw std::runtime_error(path + ".region: expected the name of a region");
  out.region_ = region->get<std::string>();
  if (auto v = entry->find("enteredBefore"); v != entry->end()) {
    if (!v->is_number() || v->get<double>() < 0)
      throw std::runtime_error(path + ".enteredBefore: expected a number of seconds of 0 or more");
    out.enteredBefore_ = v->get<double>();
  }
  if (auto v = entry->find("left"); v != entry->end()) {
    if (!v->is_boolean()) throw std::runtime_error(path + ".left: expected true or false");
    out.left_ = v->get<bool>();
  }
  if (auto v = entry->find("downloads"); v != entry->end()) {
    if (!v->is_array()) throw std::runtime_error(path + ".downloads: expected an array of file names");
    for (const auto& name : *v) {
      if (!name.is_string()) throw std::runtime_error(path + ".downloads: expected an array of file names");
      out.downloadsExpected_.push_back(name.get<std::string>());
    }
  }
  if (auto v = entry->find("gateFails"); v != entry->end()) {
    if (!v->is_number_integer() || v->get<int>() < 0)
      throw std::runtime_error(path + ".gateFails: expected a whole number of 0 or more");
    out.gateFails_ = v->get<int>();
  }
  out.detected2DExpected_ = IntList(*entry, "detected2D", path);
  out.recognised3DExpected_ = IntList(*entry, "recognised3D", path);
  if (auto v = entry->find("effectWithin"); v != entry->end()) {
    if (!v->is_number() || !(v->get<double>() > 0))
      throw std::runtime_error(path + ".effectWithin: expected a positive number of metres");
    out.effectWithin_ = v->get<double>();
  }
  if (auto v = entry->find("reset"); v != entry->end()) {
    if (!v->is_boolean()) throw std::runtime_error(path + ".reset: expected true or false");
    out.resetExpected_ = v->get<bool>();
  }
  return out;
}

void SimRecognition::AfterFrame(double t) {
  // Found, not made: the runner must not create the orchestrator before the system does.
  auto* manager = detector_.get();
  if (manager == nullptr) return;
  seen_ = true;
  if (folder_.empty()) folder_ = DetectManager::ROOT_DIR();

  const bool wasInside = !visits_.empty() && !visits_.back().left;
  if (manager->enterBox && !wasInside) visits_.push_back({manager->nameNow, t, std::nullopt});
  if (!manager->enterBox && wasInside) visits_.back().left = t;

  std::error_code ec;
  if (std::filesystem::is_directory(folder_, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      const std::string name = entry.path().filename().string();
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
  if (changes_.empty() || !(changes_.back().state == state)) changes_.push_back({t, state});
  AfterFrameRecognition(t);
}

void SimRecognition::AfterFrameRecognition(double t) {
  const double dt = t - lastT_;
  lastT_ = t;
  // 2D: what the detector reported last (it runs in this frame's update).
  if (const Recognition2DManager* detector = Recognition2DManager::Instance();
      detector != nullptr && detector->InitFlag == 1 && Recognition2DManager::checkRecon2D) {
    const int n = std::clamp(detector->resultsNum, 0, static_cast<int>(detector->results.classID.size()));
    if (n > 0) {
      ++framesWithBoxes_;
      if (!firstBoxT_) firstBoxT_ = t;
    }
    mostBoxes_ = std::max(mostBoxes_, n);
    for (int i = 0; i < n; ++i) {
      const int c = detector->results.classID[static_cast<std::size_t>(i)];
      if (std::find(classes2D_.begin(), classes2D_.end(), c) == classes2D_.end()) classes2D_.push_back(c);
    }
  }
  // 3D: the ids the switch holds, and the effects shown.
  const SUInteractiveManager* sw = SUInteractiveManager::Instance();
  for (std::size_t id = 0; id < sw->list3DRecord.size(); ++id) {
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
  endHolds3D_ = sw->Have3DObject();
  endEffects_ = 0;
  if (const Recognition3DManager* driver = Recognition3DManager::Instance()) {
    SimVec3 originPosition{};
    SimQuat originRotation{0, 0, 0, 1};
    VxStandin_GetSlamOrigin(originPosition.data(), originRotation.data());
    for (const auto& [id, effect] : driver->mVirtualContents) {
      const platform::engine::SceneObject* obj = effect.obj.get();
      if (obj == nullptr || !obj->activeSelf()) continue;
      ++endEffects_;
      // The scene is the engine's frame with z mirrored.
      const auto p = obj->transform().position();
      const SimVec3 utm = SimAlignment::SlamToUtm({p.x, p.y, -p.z}, originPosition, originRotation);
      auto found = std::find_if(effects_.begin(), effects_.end(),
                                [&, id = id](const Effect& e) { return e.id == id; });
      if (found == effects_.end()) {
        Effect e;
        e.id = id;
        e.firstT = t;
        e.first = utm;
        for (const Truth& truth : truths_)
          if (truth.index3D == id + 1)
            e.firstError = std::hypot(utm[0] - truth.position[0], utm[1] - truth.position[1],
                                      utm[2] - truth.position[2]);
        effects_.push_back(e);
        found = effects_.end() - 1;
      }
      found->last = utm;
      found->lastT = t;
    }
  }
  // Coupling held back by 3D recognition, and the records the engine took meanwhile.
  const bool holds =
      PreferenceManager::m_allin3DSwitch() && (Recognition3DManager::checkRecon3D || sw->Have3DObject());
  if (holds && !held_) {
    ++heldSpans_;
    heldSince_ = t;
  }
  if (holds && held_) heldSeconds_ += dt;
  // A timer request that fell due while coupling is held back is skipped (the timer waits until it lets go).
  const auto* coupling = coupling_.get();
  const bool due = holds && coupling != nullptr && coupling->m_CouplingTimer <= 0;
  if (due && !dueWhileHeld_) ++requestsSkipped_;
  dueWhileHeld_ = due;
  held_ = holds;
  const std::int64_t records = VxStandin_GetCouplingRecordCount();
  for (; couplingsSeen_ < records; ++couplingsSeen_)
    ++(holds ? recordsWhileHeld_ : recordsOutside_);
}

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

std::vector<std::string> SimRecognition::Check() const {
  std::vector<std::string> failures;
  if (!region_) return failures;
  if (!seen_) {
    failures.push_back("recognition region " + *region_ + " entered: no recognition orchestrator appeared");
    return failures;
  }
  auto visit =
      std::find_if(visits_.begin(), visits_.end(), [&](const Visit& v) { return v.region == *region_; });
  if (visit == visits_.end()) {
    failures.push_back("recognition region " + *region_ + " entered: never entered");
  } else {
    if (enteredBefore_ && visit->entered > *enteredBefore_ + 1e-9)
      failures.push_back(fmt::format("recognition region {} entered by {:.3f} s: entered at {:.3f} s",
                                     *region_, *enteredBefore_, visit->entered));
    if (left_ && !visit->left) failures.push_back("recognition region " + *region_ + " left: never left");
  }
  for (const auto& name : downloadsExpected_) {
    const bool got =
        std::any_of(downloads_.begin(), downloads_.end(), [&](const Download& d) { return d.file == name; });
    if (!got)
      failures.push_back("recognition file " + name + " downloaded into " + folder_ + ": it is not there");
  }
  for (int c : detected2DExpected_)
    if (std::find(classes2D_.begin(), classes2D_.end(), c) == classes2D_.end())
      failures.push_back(fmt::format("2D class {} detected: never found", c));
  for (int id : recognised3DExpected_) {
    if (std::none_of(recognised3D_.begin(), recognised3D_.end(),
                     [&](const Recognised& r) { return r.id == id; }))
      failures.push_back(fmt::format("3D id {} recognised: never recognised", id));
    auto e = std::find_if(effects_.begin(), effects_.end(), [&](const Effect& x) { return x.id == id; });
    if (effectWithin_) {
      if (e == effects_.end())
        failures.push_back(
            fmt::format("effect of 3D id {} within {:.2f} m of its object: never shown", id, *effectWithin_));
      else if (!e->firstError || *e->firstError > *effectWithin_)
        failures.push_back(
            fmt::format("effect of 3D id {} within {:.2f} m of its object: {}", id, *effectWithin_,
                        e->firstError ? fmt::format("{:.2f} m", *e->firstError) : "no object of its id"));
    }
  }
  if (recordsWhileHeld_ > 0 && !recognised3DExpected_.empty())
    failures.push_back(fmt::format("no coupling record while 3D recognition holds: {}", recordsWhileHeld_));
  if (resetExpected_ && (endEffects_ > 0 || endHolds3D_))
    failures.push_back(fmt::format("recognition reset at the end: {} effect(s) shown, {}", endEffects_,
                                   endHolds3D_ ? "a 3D id held" : "no 3D id held"));
  if (gateFails_) {
    const int fails = ToJson()["gateFails"].get<int>();
    if (fails < *gateFails_)
      failures.push_back(fmt::format("motion gate switched to fail at least {} time{}: {}", *gateFails_,
                                     *gateFails_ == 1 ? "" : "s", fails));
  }
  return failures;
}

}  // namespace vessa::app
