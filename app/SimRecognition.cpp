#include "app/SimRecognition.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "platform/engine/EngineObject.h"
#include "platform/io/Files.h"
#include "recognition/DetectManager.h"
#include "recognition/HighLevelController.h"
#include "recognition/Recognition2DManager.h"
#include "recognition/Recognition3DManager.h"
#include "recognition/SUInteractiveManager.h"

namespace vessa::app {

namespace {

const char* GateName(int gate) {
  return gate == 0 ? "pass" : gate == 1 ? "fail" : "not asked";
}

}  // namespace

SimRecognition SimRecognition::Read(const Json& document, const std::string& origin) {
  SimRecognition out;
  if (!document.is_object()) return out;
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
  return out;
}

void SimRecognition::AfterFrame(double t) {
  // Found, not made: the runner must not create the orchestrator before the system does.
  auto* manager = platform::engine::EngineObject::FindObjectOfType<DetectManager>(true);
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
  return Json{{"folder", folder_},
              {"regions", std::move(regions)},
              {"downloads", std::move(downloads)},
              {"gateFails", gateFails},
              {"modes", std::move(modes)}};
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
  if (gateFails_) {
    const int fails = ToJson()["gateFails"].get<int>();
    if (fails < *gateFails_)
      failures.push_back(fmt::format("motion gate switched to fail at least {} time{}: {}", *gateFails_,
                                     *gateFails_ == 1 ? "" : "s", fails));
  }
  return failures;
}

}  // namespace vessa::app
