/*
 * Samples the content's behaviours after each frame and keeps one record per behaviour name, from
 * which the summary's text and JSON are made. AfterFrame sorts the engine's components by type and
 * updates their records, with Track turning on/off readings into time spans. Finish should follow
 * the last frame, so that spans still running get an end. Changes are seen only from frame to
 * frame, so the times are those of the frame that first showed the new state.
 */
#include "app/SimBehaviours.h"

#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "world/AutoLook.h"
#include "world/RevealBehaviour.h"
#include "world/TheBundFireworkControl.h"
#include "world/TheBundTimerControl.h"
#include "world/TriggerShow.h"

namespace vessa::app {

namespace {

using Json = SimBehaviours::Json;

Json SpanJson(const SimSpan& s) {
  // A span that is still open is written with a null end. Both branches are made Json because the
  // conditional needs one common type.
  return Json{{"from", s.from}, {"to", s.to ? Json(*s.to) : Json(nullptr)}};
}
Json SpansJson(const std::vector<SimSpan>& spans) {
  Json out = Json::array();
  for (const auto& s : spans)
    out.push_back(SpanJson(s));
  return out;
}
// Spans of 2 to 3.5 and of 7 with no end yet read "2.0-3.5 s, 7.0- s".
std::string SpansText(const std::vector<SimSpan>& spans) {
  std::string out;
  for (const auto& s : spans)
    out += fmt::format("{}{:.1f}-{} s", out.empty() ? "" : ", ", s.from,
                       s.to ? fmt::format("{:.1f}", *s.to) : "");
  return out.empty() ? "none" : out;
}
// Looking at the last span is enough, because Track does not start a new one while another is
// open. On a closed or empty list this does nothing, so a repeated call leaves the first end in
// place.
void Close(std::vector<SimSpan>& spans, double t) {
  if (!spans.empty() && !spans.back().to) spans.back().to = t;
}
// The list itself tells whether a span is running, so no separate flag is needed. On at 1 and 2,
// then off at 3, gives one span from 1 to 3.
void Track(std::vector<SimSpan>& spans, bool on, double t) {
  const bool open = !spans.empty() && !spans.back().to;
  if (on && !open) spans.push_back({t, std::nullopt});
  if (!on && open) spans.back().to = t;
}

// The alpha the clock's period shown is drawn with: the main colour of its first material (a fade sets the
// period's materials and its parts' together), read without making the renderer's own copies. None when
// no period is shown or it draws nothing.
std::optional<float> ShownAlpha(const TheBundTimerControl& timer) {
  const platform::engine::SceneObject* period = timer.current.get();
  if (period == nullptr) return std::nullopt;
  for (const auto* renderer : period->GetComponentsInChildren<platform::render::MeshRenderer>(true))
    for (const auto& material : renderer->sharedMaterials())
      if (material) return material->color().a;
  return std::nullopt;
}

std::string AlphaText(const std::optional<float>& alpha) {
  return alpha ? fmt::format("{:.2f}", *alpha) : std::string("none (nothing drawn)");
}

}  // namespace

// Records are found by name alone, so components of one kind that share a name also share a
// record. New ones go to the end, which makes the summary follow the order of first sight. The
// reference points into the vector and holds only until the next record is added to that list.
template <class R>
R& SimBehaviours::Entry(std::vector<R>& list, const std::string& name) {
  for (auto& r : list)
    if (r.name == name) return r;
  list.push_back(R{});
  list.back().name = name;
  return list.back();
}

void SimBehaviours::Switch(SimSwitchRecord& record, bool on, double t) {
  record.on = on;
  Track(record.spans, on, t);
}

void SimBehaviours::AfterFrame(platform::engine::Engine& engine, double t) {
  for (platform::engine::Component* c : engine.componentsInOrder()) {
    // Templates are skipped, so that only the content made from them is recorded.
    if (!c || c->gameObject().isTemplate()) continue;
    if (auto* reveal = dynamic_cast<RevealBehaviour*>(c)) {
      SimRevealRecord& r = Entry(reveals_, reveal->name());
      r.type = reveal->typeName();
      r.state = RevealBehaviour::ToString(reveal->revealState());
      // A state is added only when it differs from the last one, so a reveal that stays in a state
      // for many frames keeps the time it entered it.
      if (r.reached.empty() || r.reached.back().first != r.state) r.reached.emplace_back(r.state, t);
    } else if (auto* timer = dynamic_cast<TheBundTimerControl*>(c)) {
      // Tested before the record is looked up: a clock that is never enabled gets no record, and
      // one that is disabled later keeps the values last read.
      if (!timer->isActiveAndEnabled()) continue;
      SimClockRecord& r = Entry(clocks_, timer->name());
      r.localTime = fmt::format("{:02}:{:02}:{:02}", timer->hour, timer->min, timer->second);
      // The test for an empty list makes sure the first reading is stored even when it is -1,
      // which equals the record's starting value. Periods 3, 3, 4 over three frames give two
      // entries.
      if (r.periods.empty() || r.periods.back().first != timer->currentIndex())
        r.periods.emplace_back(timer->currentIndex(), t);
      r.period = timer->currentIndex();
      Track(r.fadeOuts, timer->Fadeout, t);
      Track(r.fadeIns, timer->Fadein, t);
      r.alpha = ShownAlpha(*timer);
    } else if (auto* show = dynamic_cast<TheBundFireworkControl*>(c)) {
      if (!show->isActiveAndEnabled()) continue;
      Switch(Entry(fireworks_, show->name()), show->Running, t);
    } else if (auto* trigger = dynamic_cast<TriggerShow*>(c)) {
      Switch(Entry(nearFar_, trigger->name()), trigger->nearShown(), t);
    } else if (auto* look = dynamic_cast<AutoLook*>(c)) {
      SimLabelRecord& r = Entry(labels_, look->name());
      // The time is set once and kept, while the place and normal are overwritten each frame with
      // what the label holds now.
      if (look->faceFound() && !r.found) r.found = t;
      r.target = {look->m_TargetPostion.x, look->m_TargetPostion.y, look->m_TargetPostion.z};
      r.normal = {look->m_TargetNormal.x, look->m_TargetNormal.y, look->m_TargetNormal.z};
    }
  }
}

// Reveals and labels hold no spans, so they need no closing. The on state of a switch is left
// alone: a show that runs to the end still reads as running, with a closed span.
void SimBehaviours::Finish(double t) {
  for (auto& c : clocks_) {
    Close(c.fadeOuts, t);
    Close(c.fadeIns, t);
  }
  for (auto* list : {&fireworks_, &nearFar_})
    for (auto& s : *list)
      Close(s.spans, t);
}

std::string SimBehaviours::Text() const {
  std::ostringstream lines;
  Print(lines);
  return lines.str();
}

Json SimBehaviours::ToJson() const {
  Json reveals = Json::array();
  for (const auto& r : reveals_) {
    // The ordered JSON type keeps the keys as they were inserted, so the states appear in the
    // order they were reached.
    Json reached = Json::object();
    for (const auto& [state, at] : r.reached)
      reached[state] = at;
    reveals.push_back({{"name", r.name}, {"type", r.type}, {"state", r.state}, {"reached", reached}});
  }
  Json clocks = Json::array();
  for (const auto& c : clocks_) {
    Json periods = Json::array();
    for (const auto& [period, at] : c.periods)
      periods.push_back({{"period", period}, {"t", at}});
    clocks.push_back({{"name", c.name},
                      {"period", c.period},
                      {"localTime", c.localTime},
                      {"alpha", c.alpha ? Json(*c.alpha) : Json(nullptr)},
                      {"periods", periods},
                      {"fadeOuts", SpansJson(c.fadeOuts)},
                      {"fadeIns", SpansJson(c.fadeIns)}});
  }
  // Fireworks and near/far switches share a record type; only the name of the key for the on state
  // differs.
  auto switches = [](const std::vector<SimSwitchRecord>& list, const char* key) {
    Json out = Json::array();
    for (const auto& s : list)
      out.push_back({{"name", s.name}, {key, s.on}, {"spans", SpansJson(s.spans)}});
    return out;
  };
  Json labels = Json::array();
  for (const auto& l : labels_)
    labels.push_back({{"name", l.name},
                      {"found", l.found ? Json(*l.found) : Json(nullptr)},
                      {"target", l.target},
                      {"normal", l.normal}});
  return Json{{"reveals", reveals},
              {"clocks", clocks},
              {"fireworks", switches(fireworks_, "running")},
              {"nearFar", switches(nearFar_, "near")},
              {"labels", labels}};
}

void SimBehaviours::Print(std::ostream& out) const {
  for (const auto& r : reveals_) {
    std::string reached;
    // Gives text such as "waiting at 0.0 s, revealed at 4.2 s".
    for (const auto& [state, at] : r.reached)
      reached += fmt::format("{}{} at {:.1f} s", reached.empty() ? "" : ", ", state, at);
    out << fmt::format("behaviour      reveal {} ({}): {} ({})\n", r.name, r.type, r.state, reached);
  }
  for (const auto& c : clocks_)
    out << fmt::format("behaviour      clock {}: period {} at {}, alpha {}; fade-outs {}; fade-ins {}\n",
                       c.name, c.period, c.localTime, AlphaText(c.alpha), SpansText(c.fadeOuts),
                       SpansText(c.fadeIns));
  for (const auto& s : fireworks_)
    out << fmt::format("behaviour      fireworks {}: {}; shows {}\n", s.name, s.on ? "running" : "idle",
                       SpansText(s.spans));
  for (const auto& s : nearFar_)
    out << fmt::format("behaviour      near/far {}: {} shown; near {}\n", s.name, s.on ? "near" : "far",
                       SpansText(s.spans));
  // The label's place is printed only once a face was found, whereas the JSON carries target and
  // normal in either case.
  for (const auto& l : labels_)
    out << fmt::format("behaviour      label {}: {}\n", l.name,
                       l.found ? fmt::format("face found at {:.1f} s, label at ({:.2f}, {:.2f}, {:.2f})",
                                             *l.found, l.target[0], l.target[1], l.target[2])
                               : std::string("no face found"));
}

}  // namespace vessa::app
