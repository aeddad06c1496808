/*
 * Records what the scene's IoT signs show and how the requests behind them fare. AfterFrame
 * collects each sign's label texts, while Sent and Answered count the exchanges with the
 * configured service, linked by exchange id. Both halves meet only in the JSON output; the printed
 * lines cover the signs alone.
 */
#include "app/SimIot.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/TextMesh.h"
#include "ui/IotControl.h"
#include "world/ResourceManager.h"

namespace vessa::app {

void SimIot::AfterFrame(platform::engine::Engine& /*engine*/, double t) {
  for (IotControl* control : platform::engine::EngineObject::FindObjectsOfType<IotControl>(true)) {
    const std::string name = control->gameObject().name();
    SimIotSign* sign = nullptr;
    for (auto& s : signs_)
      if (s.name == name) sign = &s;
    // Signs are told apart by object name, and the url is the one read when the sign was first
    // seen.
    if (!sign) {
      signs_.push_back({name, control->url, {}, std::nullopt});
      sign = &signs_.back();
    }
    for (platform::engine::Transform* child : control->transform().children()) {
      const auto* label = child->gameObject().GetComponent<platform::render::TextMesh>();
      if (!label) continue;
      sign->labels[child->gameObject().name()] = label->text;
      // Set once, at the first non-empty label; later changes of text leave it alone.
      if (!label->text.empty() && !sign->filled) sign->filled = t;
    }
  }
}

void SimIot::Sent(const SimMoment& /*now*/, const SimExchange& e) {
  const auto& config = ResourceManager::m_GameConfig;
  // An empty service address must be ruled out first, since as a prefix it would match every
  // request.
  if (!config || config->IotServiceUrl.empty() || e.url.rfind(config->IotServiceUrl, 0) != 0) return;
  ids_.push_back(e.id);
  ++requests_;
}

void SimIot::Answered(const SimMoment& /*now*/, const SimExchange& e) {
  if (std::find(ids_.begin(), ids_.end(), e.id) == ids_.end()) return;
  // Only a 401 answer counts as refused; other failures are not counted.
  if (e.outcome == platform::io::HttpOutcome::HttpError && e.status == 401) ++refused_;
}

std::string SimIot::Text() const {
  std::ostringstream lines;
  Print(lines);
  return lines.str();
}

SimIot::Json SimIot::ToJson() const {
  // Without any sign the whole result is null, even if requests were counted.
  if (signs_.empty()) return nullptr;
  Json signs = Json::array();
  for (const auto& s : signs_) {
    Json labels = Json::object();
    for (const auto& [label, text] : s.labels)
      labels[label] = text;
    signs.push_back({{"name", s.name},
                     {"url", s.url},
                     {"filled", s.filled ? Json(*s.filled) : Json(nullptr)},
                     {"labels", std::move(labels)}});
  }
  return Json{{"signs", std::move(signs)}, {"requests", requests_}, {"refused", refused_}};
}

void SimIot::Print(std::ostream& out) const {
  for (const auto& s : signs_) {
    std::string shown;
    for (const auto& [label, text] : s.labels)
      if (!text.empty()) shown += fmt::format("{}{} {}", shown.empty() ? "" : ", ", label, text);
    out << fmt::format("iot            {} {}: {}\n", s.name, s.url, shown.empty() ? "nothing shown" : shown);
  }
}

}  // namespace vessa::app
