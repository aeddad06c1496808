#include "app/SimIot.h"

#include <ostream>

#include <fmt/format.h>

#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/TextMesh.h"
#include "standins/cloud/iot/IotService.h"
#include "ui/IotControl.h"

namespace vessa::app {

void SimIot::AfterFrame(platform::engine::Engine& /*engine*/, double t) {
  for (IotControl* control : platform::engine::EngineObject::FindObjectsOfType<IotControl>(true)) {
    const std::string name = control->gameObject().name();
    SimIotSign* sign = nullptr;
    for (auto& s : signs_)
      if (s.name == name) sign = &s;
    if (!sign) {
      signs_.push_back({name, control->url, {}, std::nullopt});
      sign = &signs_.back();
    }
    for (platform::engine::Transform* child : control->transform().children()) {
      const auto* label = child->gameObject().GetComponent<platform::render::TextMesh>();
      if (!label) continue;
      sign->labels[child->gameObject().name()] = label->text;
      if (!label->text.empty() && !sign->filled) sign->filled = t;
    }
  }
}

void SimIot::Finish(standins::cloud::iot::IotService* service) {
  if (!service) return;
  const std::string token = service->token();
  for (const auto& request : service->kit().requests()) {
    ++requests_;
    if (request.header("token").value_or("") != token) ++refused_;
  }
}

SimIot::Json SimIot::ToJson() const {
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
