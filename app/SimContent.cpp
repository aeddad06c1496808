/*
 * Turns a scenario's taps into pointer clicks, follows each through the app, and keeps a running
 * picture of the content each world has made. ReadTaps yields a time-sorted plan; after each frame
 * AfterFrame wraps the click relay, queues the due clicks and appends one record per tap. Later
 * callbacks fill those records in: the relay wrapper reports through Relayed, then the dispatcher
 * through Dispatched, and both find their tap by searching the newest records first. Sample folds
 * the world tables into worlds_ about once a second. Finish samples a last time and settles the UI
 * paths left open, after which ToJson and Print report the result.
 */
#include "app/SimContent.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/SimAlignment.h"
#include "app/SimScenarioKeys.h"

#include "foundation/StaticEventCall.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/io/JsonError.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RaycastResult.h"
#include "platform/ui/RectTransform.h"
#include "world/ClickMethodControl.h"
#include "world/ResourceManager.h"
#include "world/WorldControl.h"

namespace vessa::app {
namespace {

using platform::engine::SceneObject;
using Json = nlohmann::ordered_json;

// The one SimContent alive, and its token (wrappers of an earlier instance check it and stay quiet).
// Process-wide: set by its constructor and cleared by its destructor; tokens stay unique over the process, so
// a relay an earlier one installed stays quiet.
SimContent* g_live = nullptr;
std::uint64_t g_liveToken = 0;
// Starts at 1 because 0 in g_liveToken stands for no live instance, so no wrapper's token can
// equal it by accident.
std::uint64_t g_nextToken = 1;

// Each key is looked up and recorded separately, including the two spellings that differ only in
// case; an object filed under two keys gives two entries.
constexpr const char* kModelAssets[] = {"realworld", "realworld_lod", "realworld_lodlow", "realworld_lodLow"};
constexpr const char* kDigitalAssets[] = {"digital", "digital_photo"};

// Path of `object` below its pack's content object (the nearest ancestor whose name starts with
// "digital", as "digital", "digital_photo" and their copies "digital(Clone)" do) or below its root, e.g.
// "sign_gate/Sprite1".
std::string ContentPath(const SceneObject* object) {
  if (!object) return "";
  std::string path = object->name();
  // The loop ends at a transform without a parent, so the root's name is left out. For Sprite1
  // under sign_gate under "digital(Clone)" the path grows from "Sprite1" to "sign_gate/Sprite1"
  // and stops at the pack's object. A UI element directly below its root comes out as its bare
  // name, which is the form the comparisons with "Mask" need.
  for (const auto* t = object->transform().parent(); t && t->parent(); t = t->parent()) {
    if (t->gameObject().name().rfind("digital", 0) == 0) break;
    path = t->gameObject().name() + "/" + path;
  }
  return path;
}

// The site offset while the world manager's last check took it from a current site.
std::optional<std::array<double, 2>> Offset() {
  const SimSiteOffset site = SimAlignment::SystemSiteOffset();
  // An offset that is not current is withheld, so callers skip the UTM conversion instead of using
  // an outdated one.
  if (!site.current) return std::nullopt;
  return site.offset;
}

std::array<double, 3> Utm(const SceneObject& object, const std::array<double, 2>& offset) {
  const auto p = object.transform().position();
  return SimAlignment::SceneToUtm({p.x, p.y, p.z}, offset);
}

// The ground covered by the meshes under `object`, from their bounds.
std::optional<std::array<double, 4>> Footprint(const SceneObject& object,
                                               const std::array<double, 2>& offset) {
  // Stays empty until the first corner is seen, so an object without usable meshes reports no
  // footprint rather than a box at zero.
  std::optional<std::array<double, 4>> box;
  for (const auto* filter : object.GetComponentsInChildren<platform::render::MeshFilter>(true)) {
    const auto& mesh = filter->sharedMesh();
    if (!mesh || mesh->vertexCount() == 0) continue;
    const auto& b = mesh->bounds();
    // Bits 0, 1 and 2 of `corner` pick the sign of x, y and z: corner 5 (binary 101) is +x, -y,
    // +z. All eight are transformed because under rotation any of them can become the outermost in
    // east or north. The result is a box along the UTM axes, which can be larger than a rotated
    // mesh itself.
    for (int corner = 0; corner < 8; ++corner) {
      const platform::engine::Vector3 local{b.center.x + ((corner & 1) ? b.extents.x : -b.extents.x),
                                            b.center.y + ((corner & 2) ? b.extents.y : -b.extents.y),
                                            b.center.z + ((corner & 4) ? b.extents.z : -b.extents.z)};
      const auto p = filter->transform().TransformPoint(local);
      const SimVec3 utm = SimAlignment::SceneToUtm({p.x, p.y, p.z}, offset);
      const double e = utm[0], n = utm[1];
      if (!box) box = std::array<double, 4>{e, n, e, n};
      (*box)[0] = std::min((*box)[0], e), (*box)[1] = std::min((*box)[1], n);
      (*box)[2] = std::max((*box)[2], e), (*box)[3] = std::max((*box)[3], n);
    }
  }
  return box;
}

// Updates the entry with this name and asset, or adds one. Objects that share both share one
// entry, which then shows the last one folded. Entries are never removed, so an object that has
// gone keeps its last known state in the report.
void Fold(std::vector<SimContentObject>& list, const SceneObject& object, const std::string& asset,
          const std::optional<std::array<double, 2>>& offset, double t, bool withFootprint) {
  auto it = std::find_if(list.begin(), list.end(), [&](const SimContentObject& o) {
    return o.name == object.name() && o.asset == asset;
  });
  if (it == list.end()) {
    list.push_back({object.name(), asset, false, {}, std::nullopt, std::nullopt});
    // push_back may have moved the list's storage, so the iterator is taken afresh.
    it = std::prev(list.end());
  }
  it->active = object.activeInHierarchy();
  // Without an offset the previous position is kept; an entry that never had one still holds
  // zeros.
  if (offset) it->utm = Utm(object, *offset);
  if (offset && withFootprint) it->footprint = Footprint(object, *offset);
  if (it->active && !it->firstShown) it->firstShown = t;
}

Json PointJson(const std::optional<std::array<double, 2>>& p) {
  if (!p) return nullptr;
  return Json::array({(*p)[0], (*p)[1]});
}

// A missing first showing or footprint becomes null, but utm is always three numbers, and those
// are zeros while no site offset has ever been known.
Json ObjectsJson(const std::vector<SimContentObject>& list) {
  Json out = Json::array();
  for (const auto& o : list)
    out.push_back({{"name", o.name},
                   {"asset", o.asset},
                   {"active", o.active},
                   {"utm", {o.utm[0], o.utm[1], o.utm[2]}},
                   {"firstShown", o.firstShown ? Json(*o.firstShown) : Json(nullptr)},
                   {"footprint", o.footprint ? Json(*o.footprint) : Json(nullptr)}});
  return out;
}

}  // namespace

// The relay wrapper: tells the live SimContent which object was hit, then runs the relay it wraps.
struct SimContent::Observer {
  std::function<void(const std::string&, const std::string&, SceneObject*)> inner;
  std::uint64_t token = 0;
  void operator()(const std::string& method, const std::string& args, SceneObject* clicked) const {
    // Recorded before the wrapped relay runs, because Dispatched accepts only taps already marked
    // as relayed: a dispatch made inside `inner` would otherwise find no record to complete.
    if (g_live && g_liveToken == token) g_live->Relayed(method, args, ContentPath(clicked));
    if (inner) inner(method, args, clicked);
  }
};

std::vector<SimTapPlan> SimContent::ReadTaps(const Json& document) {
  try {
    SimScenarioKeys::Taps().Check(document);
  } catch (const platform::io::JsonError& e) {
    // Rethrown as the one exception type the header promises, with the text of the failed check
    // kept.
    throw std::runtime_error(e.what());
  }
  std::vector<SimTapPlan> taps;
  const auto sim = document.find("sim");
  if (sim == document.end() || !sim->contains("taps")) return taps;
  const Json& list = sim->at("taps");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& tap = list[i];
    SimTapPlan plan;
    // The place in the file is stored before sorting, so that a scenario error can still name the
    // right entry.
    plan.index = i;
    plan.t = tap.at("t").get<double>();
    plan.ui = tap.value("ui", std::string());
    plan.x = tap.value("x", plan.x);
    plan.y = tap.value("y", plan.y);
    taps.push_back(plan);
  }
  // AfterFrame walks the plan with a single cursor and needs ascending times. The sort is stable,
  // so taps due together keep their file order: times 20, 14, 14 come out as entries 1, 2, 0.
  std::stable_sort(taps.begin(), taps.end(),
                   [](const SimTapPlan& a, const SimTapPlan& b) { return a.t < b.t; });
  return taps;
}

SimContent::SimContent(std::vector<SimTapPlan> taps) : plan_(std::move(taps)), token_(g_nextToken++) {
  Install();
}

// The instance that calls this last becomes the live one. Only the dispatcher's observer is set
// here; the click relay is wrapped in AfterFrame, once there is one to wrap.
void SimContent::Install() {
  g_live = this;
  g_liveToken = token_;
  // Captures the token rather than `this`, so a callback that outlives the instance compares
  // numbers and never touches a destroyed object.
  ClickMethodControl::Dispatched = [token = token_](const std::string& method, const std::string& args,
                                                    const std::string& handler) {
    if (g_live && g_liveToken == token) g_live->Dispatched(method, args, handler);
  };
}

void SimContent::Begin(const SimMoment& /*now*/) {
  // The app's reset cleared the dispatcher's observer.
  Install();
}

void SimContent::Frame(const SimMoment& now) {
  AfterFrame(now.engine, now.t);
}

void SimContent::Finish(const SimMoment& now) {
  Finish(now.t);
}

std::string SimContent::Text() const {
  std::ostringstream lines;
  Print(lines);
  return lines.str();
}

// Clears the globals only while they still point here, since a later instance may have taken over.
// The relay wrapper stays installed; with no matching live instance it merely forwards to the
// relay inside it.
SimContent::~SimContent() {
  if (g_live == this) {
    g_live = nullptr;
    g_liveToken = 0;
    ClickMethodControl::Dispatched = nullptr;
  }
}

void SimContent::AfterFrame(platform::engine::Engine& engine, double t) {
  // The session manager installs the relay when it is made (and may install it again): keep ours around it.
  auto& relay = StaticEventCall::OnClickCall;
  // target() gives null when the relay holds anything but an Observer, which is how a relay
  // freshly installed by the app is noticed. The token test keeps this instance from wrapping its
  // own wrapper again, which would add a layer each frame and report one click several times.
  const auto* wrapper = relay.target<Observer>();
  if (relay && (!wrapper || wrapper->token != token_)) relay = Observer{std::move(relay), token_};

  // The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 give
  // 0.9999999999999999, and a tap at 1.0 is still due then. The cursor moves on before anything
  // can skip the rest, so each planned tap is tried once and leaves one record.
  while (nextTap_ < plan_.size() && plan_[nextTap_].t <= t + 1e-9) {
    const auto& plan = plan_[nextTap_++];
    SimTapRecord record;
    record.t = t;
    record.screen = {plan.x * engine.screen().width(), plan.y * engine.screen().height()};
    if (!plan.ui.empty()) {
      auto element = SceneObject::Find(plan.ui);
      auto* rect = element ? dynamic_cast<platform::ui::RectTransform*>(&element->transform()) : nullptr;
      if (!rect || !element->activeInHierarchy()) {
        // Nothing to press: the tap is recorded as not made on the interface it names, unless the app has
        // no such element at all.
        const UiPlace place = rect ? UiPlace::Hidden : LookUp(plan.ui);
        // Only the first fault is kept, as ScenarioError returns a single message.
        if (place == UiPlace::Missing && scenarioError_.empty())
          scenarioError_ = fmt::format("{}: sim.taps[{}].ui: the app has no UI element \"{}\"", origin_,
                                       plan.index, plan.ui);
        // The current size is the index this record gets from the push_back below, so this line
        // has to stay ahead of it.
        if (place == UiPlace::Unknown) unknown_.push_back(taps_.size());
        record.made = false;
        // Finish cuts this exact suffix off again to recover the path; the two texts must change
        // together.
        record.ui = plan.ui + " (not shown)";
        taps_.push_back(std::move(record));
        continue;
      }
      // The centre of the element's world rectangle is taken directly as screen pixels and
      // replaces the point worked out from x and y.
      const auto centre = rect->worldRect().center();
      record.screen = {centre.x, centre.y};
    }
    // Uses the offset of this moment, not the remembered siteOffset_, so `at` stays empty while
    // the site is not current.
    if (const auto offset = Offset(); offset && ResourceManager::m_VireCamera.get()) {
      const auto utm = Utm(*ResourceManager::m_VireCamera.get(), *offset);
      record.at = std::array<double, 2>{utm[0], utm[1]};
    }
    const platform::engine::Vector2 point{static_cast<float>(record.screen[0]),
                                          static_cast<float>(record.screen[1])};
    // What the user interface shows under the point: the full-screen mask over the AR view passes taps on to
    // the content; a panel in front takes them itself.
    if (auto* events = platform::ui::EventSystem::current()) {
      const auto hits = events->RaycastAll(point);
      if (!hits.empty() && hits.front().gameObject) record.ui = ContentPath(hits.front().gameObject.get());
    }
    // Relayed and Dispatched only complete records that exist, so every queued click needs its
    // entry in taps_.
    engine.input().QueueClick(point);
    taps_.push_back(std::move(record));
  }
  // The mark advances by one from its own value, not from `t`, which keeps samples on whole
  // seconds. After a long frame it catches up one sample per call: with the mark at 1 and `t`
  // jumping to 3.2, this frame and the next two each sample, and the mark then stands at 4.
  if (t + 1e-9 >= nextSample_) {
    Sample(t);
    nextSample_ += 1.0;
  }
}

void SimContent::Finish(double t) {
  // Taken regardless of the one-second mark, so the report holds the state at the end of the run.
  Sample(t);
  // A tap whose element no panel of the app could be found for when it was due: by now every panel the
  // visit made is there or registered.
  for (std::size_t i : unknown_) {
    const std::string path = taps_[i].ui.substr(0, taps_[i].ui.size() - std::string(" (not shown)").size());
    const UiPlace place = LookUp(path);
    // A panel still unknown at the end counts as missing, whereas AfterFrame only put that case
    // off.
    if ((place == UiPlace::Missing || place == UiPlace::Unknown) && scenarioError_.empty()) {
      // Searched by path, so when several taps name the same element the message cites the
      // earliest of them in time order.
      const auto plan =
          std::find_if(plan_.begin(), plan_.end(), [&](const SimTapPlan& p) { return p.ui == path; });
      scenarioError_ = fmt::format("{}: sim.taps[{}].ui: the app has no UI element \"{}\"", origin_,
                                   plan != plan_.end() ? plan->index : 0, path);
    }
  }
}

namespace {

// The object at `rest` below a tree of SceneData form ({"name", "children": [...]}); true for "".
bool DataHas(const Json& tree, std::string_view rest) {
  if (rest.empty()) return true;
  const auto slash = rest.find('/');
  const std::string_view name = rest.substr(0, slash);
  if (!tree.is_object() || !tree.contains("children") || !tree["children"].is_array()) return false;
  // Siblings may share a name, so a match whose subtree lacks the rest does not end the search;
  // the next one is tried.
  for (const Json& child : tree["children"])
    if (child.is_object() && child.value("name", "") == name &&
        DataHas(child, slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1)))
      return true;
  return false;
}

}  // namespace

// Splits the path at its first slash, "UILobby/PictureWindow/ExitBtn" into the panel "UILobby" and
// the rest, and tries three sources in turn. The order matters: an element in the scene decides
// the answer at once, and templates and files are consulted only when the scene lacks it.
SimContent::UiPlace SimContent::LookUp(const std::string& path) {
  auto& engine = platform::engine::Engine::Current();
  std::string_view whole(path);
  if (!whole.empty() && whole.front() == '/') whole.remove_prefix(1);
  const auto slash = whole.find('/');
  const std::string first(whole.substr(0, slash));
  const std::string rest(slash == std::string_view::npos ? std::string_view() : whole.substr(slash + 1));
  auto below = [&rest](const SceneObject& root) -> const SceneObject* {
    if (rest.empty()) return &root;
    auto* t = root.transform().Find(rest);
    return t ? &t->gameObject() : nullptr;
  };
  // In the scene, shown or not; then the panels' templates the app has built; then the built-in template
  // files of its panels.
  bool rootInScene = false, rootKnown = false;
  for (const auto& o : engine.objects()) {
    if (!o || o->name() != first || o->isTemplate()) continue;
    // Remembered even if the rest is not found below it: when a template turns out to have the
    // element, its panel is already made and the answer is Hidden instead of NotMade.
    rootInScene = true;
    if (const SceneObject* found = below(*o))
      return found->activeInHierarchy() ? UiPlace::Shown : UiPlace::Hidden;
  }
  for (const auto& o : engine.objects()) {
    if (!o || o->name() != first || !o->isTemplate() || o->transform().parent()) continue;
    rootKnown = true;
    if (below(*o)) return rootInScene ? UiPlace::Hidden : UiPlace::NotMade;
  }
  // With an error code, a folder that is absent or cannot be read ends the walk without an
  // exception.
  std::error_code ec;
  const auto root = engine.resources().root();
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().filename() != first + ".json") continue;
    std::ifstream in(it->path());
    // Parsing without exceptions turns a malformed file into a discarded value, which the next
    // line skips.
    const Json tree = Json::parse(in, nullptr, false);
    if (tree.is_discarded() || !tree.is_object() || tree.value("name", "") != first) continue;
    rootKnown = true;
    if (DataHas(tree, rest)) return rootInScene ? UiPlace::Hidden : UiPlace::NotMade;
  }
  // Missing means the panel was found but not the element. Unknown means no trace of the panel at
  // all, which may change as the app makes more of them.
  return rootInScene || rootKnown ? UiPlace::Missing : UiPlace::Unknown;
}

std::size_t SimContent::madeTaps() const {
  return static_cast<std::size_t>(
      std::count_if(taps_.begin(), taps_.end(), [](const SimTapRecord& tap) { return tap.made; }));
}

void SimContent::Sample(double t) {
  // The last known offset is kept and used for the folding below, so positions still update after
  // the site stops being current.
  if (auto offset = Offset()) siteOffset_ = offset;
  for (const auto& entry : WorldControl::worldInfoList) {
    // Named references, not a structured binding: the lambdas below capture them.
    const auto& name = entry.first;
    const auto& world = entry.second;
    if (!world) continue;
    auto it = std::find_if(worlds_.begin(), worlds_.end(),
                           [&](const SimWorldContent& w) { return w.name == name; });
    if (it == worlds_.end()) {
      worlds_.push_back({name, false, {}, {}, {}});
      it = std::prev(worlds_.end());
    }
    // Compared by identity, not by name, so another world object with the same name does not count
    // as current.
    it->current = std::any_of(WorldControl::curWorldInfoList.begin(), WorldControl::curWorldInfoList.end(),
                              [&](const auto& w) { return w.get() == world.get(); });
    if (const auto& real = world->realworld_info) {
      // Rebuilt on each sample; otherwise the corners would pile up second by second.
      it->gpsCoverBox.clear();
      for (const auto& corner : real->gpsCoverBox)
        if (corner.point.size() >= 2) it->gpsCoverBox.push_back({corner.point[0], corner.point[1]});
      for (const char* asset : kModelAssets)
        if (const auto* entry = real->sceneobjectDataDic.Find(asset); entry && entry->obj)
          Fold(it->models, *entry->obj, asset, siteOffset_, t, true);
    }
    for (const auto& pack : world->digital_info) {
      if (!pack) continue;
      for (const char* asset : kDigitalAssets) {
        const auto* entry = pack->sceneobjectDataDic.Find(asset);
        if (!entry || !entry->obj) continue;
        // Only direct children of the pack's object are listed, without footprints. All packs of a
        // world share one list.
        for (const auto* child : entry->obj->transform().children())
          Fold(it->digital, child->gameObject(), asset, siteOffset_, t, false);
      }
    }
  }
}

void SimContent::Relayed(const std::string& method, const std::string& args, const std::string& object) {
  // The click is the tap the pointer stands at: the latest tap made there that has not reached the relay
  // yet. A tap that was not made pressed nothing, and one a panel in front took does not reach the relay.
  const auto pointer = platform::engine::Engine::Current().input().pointerPosition();
  // Ordered from the surest sign to the weakest: the pointer within half a pixel on both axes,
  // then a tap that no panel covered, then any open tap. A tap at x 960 matches a pointer at 960.2
  // but not one at 961.
  const std::function<bool(const SimTapRecord&)> choices[] = {
      [&pointer](const SimTapRecord& tap) {
        return std::abs(tap.screen[0] - pointer.x) < 0.5 && std::abs(tap.screen[1] - pointer.y) < 0.5;
      },
      [](const SimTapRecord& tap) { return tap.ui.empty() || tap.ui == "Mask"; },
      [](const SimTapRecord&) { return true; }};
  // The rules form the outer loop, so an older tap at the pointer wins over a newer one elsewhere.
  // A click that fits no open tap is dropped without a record.
  for (const auto& choice : choices)
    for (auto it = taps_.rbegin(); it != taps_.rend(); ++it)
      if (it->made && !it->relayed && choice(*it)) {
        it->relayed = true;
        it->object = object;
        it->method = method;
        it->args = args;
        return;
      }
}

// Matches on method and arguments, newest first. A non-empty handler marks a tap as answered, so a
// repeat of the same action goes to the next open one.
void SimContent::Dispatched(const std::string& method, const std::string& args, const std::string& handler) {
  for (auto it = taps_.rbegin(); it != taps_.rend(); ++it)
    if (it->relayed && it->method == method && it->args == args && it->handler.empty()) {
      it->handler = handler;
      return;
    }
}

Json SimContent::ToJson() const {
  Json worlds = Json::array();
  for (const auto& w : worlds_) {
    Json box = Json::array();
    for (const auto& c : w.gpsCoverBox)
      box.push_back({c[0], c[1]});
    worlds.push_back({{"name", w.name},
                      {"current", w.current},
                      {"gpsCoverBox", box},
                      {"models", ObjectsJson(w.models)},
                      {"digital", ObjectsJson(w.digital)}});
  }
  Json taps = Json::array();
  for (const auto& tap : taps_)
    taps.push_back({{"t", tap.t},
                    {"made", tap.made},
                    {"screen", {tap.screen[0], tap.screen[1]}},
                    {"at", PointJson(tap.at)},
                    {"ui", tap.ui},
                    {"hit", tap.relayed},
                    {"object", tap.object},
                    {"method", tap.method},
                    {"args", tap.args},
                    {"handler", tap.handler}});
  return Json{{"siteOffset", PointJson(siteOffset_)}, {"worlds", worlds}, {"taps", taps}};
}

void SimContent::Print(std::ostream& out) const {
  if (worlds_.empty()) out << "  content: no world described\n";
  for (const auto& w : worlds_) {
    out << fmt::format("  world {}{}: {} model(s), {} digital object(s)\n", w.name,
                       w.current ? " (current)" : "", w.models.size(), w.digital.size());
    auto line = [&out](const char* kind, const SimContentObject& o) {
      out << fmt::format("    {} {} [{}] {} at E {:.2f} N {:.2f} H {:.2f}{}\n", kind, o.name, o.asset,
                         o.active ? "shown" : "hidden", o.utm[0], o.utm[1], o.utm[2],
                         o.firstShown ? fmt::format(", first shown at {:.1f} s", *o.firstShown) : "");
    };
    for (const auto& o : w.models)
      line("model", o);
    for (const auto& o : w.digital)
      line("digital", o);
  }
  // Without planned taps the section is left out. Otherwise the planned count includes taps that
  // never came due, which have no line of their own.
  if (plan_.empty()) return;
  out << fmt::format("  taps: {} planned, {} made\n", plan_.size(), madeTaps());
  for (const auto& tap : taps_) {
    if (!tap.made) {
      out << fmt::format("    {:.1f} s: not made, {}\n", tap.t, tap.ui);
      continue;
    }
    if (!tap.relayed) {
      // A tap the mask passed on found no content; any other element took it (a panel's button, say).
      const bool onPanel = !tap.ui.empty() && tap.ui != "Mask";
      out << fmt::format("    {:.1f} s at ({:.0f}, {:.0f}): {}\n", tap.t, tap.screen[0], tap.screen[1],
                         onPanel ? "on the user interface: " + tap.ui : std::string("no content hit"));
      continue;
    }
    out << fmt::format("    {:.1f} s at ({:.0f}, {:.0f}): {} \"{}\" \"{}\" -> {}\n", tap.t, tap.screen[0],
                       tap.screen[1], tap.object, tap.method, tap.args,
                       tap.handler.empty() ? "no handler" : tap.handler);
  }
}

}  // namespace vessa::app
