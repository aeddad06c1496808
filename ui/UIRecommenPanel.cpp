/*
 * Runs a row of buttons that each start navigation to a site destination, and brings them into
 * place one at a time. The destinations come from template data through RegisterType, so they must
 * be set before Awake binds the buttons to them. OnEnable starts the ticker coroutine and
 * OnDisable stops it, so each showing begins again at child 0.
 */
#include "ui/UIRecommenPanel.h"

#include "foundation/VireLog.h"
#include "navigation/NavigationManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "world/ResourceManager.h"

using platform::engine::Transform;

void UIRecommenPanel::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("UIRecommenPanel")) return;
  registry.Register<UIRecommenPanel>("UIRecommenPanel")
      .Field("destinations",
             [](UIRecommenPanel& panel, const nlohmann::ordered_json& list) {
               // Reading the field replaces the list. A missing or short "position" throws, while
               // a missing name becomes an empty string.
               panel.destinations.clear();
               for (const auto& entry : list) {
                 Destination d;
                 const auto& p = entry.at("position");
                 d.x = p.at(0).get<double>();
                 d.y = p.at(1).get<double>();
                 d.z = p.at(2).get<double>();
                 d.nameZh = entry.value("zh", "");
                 d.nameEn = entry.value("en", "");
                 panel.destinations.push_back(std::move(d));
               }
             })
      .Field("m_uptime", &UIRecommenPanel::m_uptime)
      .Field("m_staytime", &UIRecommenPanel::m_staytime)
      .Field("m_righttime", &UIRecommenPanel::m_righttime)
      .Field("m_IntTIme", &UIRecommenPanel::m_IntTIme);
}

int UIRecommenPanel::DestinationOfChild(int index) {
  if (index == 0) return 0;
  if (index >= 1 && index <= 4) return 1;
  if (index >= 5 && index <= 8) return 2;
  if (index >= 9 && index <= 12) return 3;
  return -1;
}

void UIRecommenPanel::Awake() {
  if (static_cast<int>(destinations.size()) < kDestinationCount)
    VireLog::LogError("UIRecommenPanel: " + std::to_string(destinations.size()) +
                      " destinations set, the buttons of the missing ones do nothing");
  const int children = transform().childCount();
  for (int i = 0; i < children && i < kButtonCount; ++i) {
    const int which = DestinationOfChild(i);
    // With only three destinations set, children 9 to 12 map to index 3 and stay without a
    // listener.
    if (which < 0 || which >= static_cast<int>(destinations.size())) continue;
    auto* button = transform().GetChild(i)->gameObject().GetComponent<platform::ui::Button>();
    if (!button) continue;
    // The listener keeps its own copy, so later changes to the list do not reach buttons already
    // bound. The language is chosen at the click, not here.
    const Destination d = destinations[static_cast<std::size_t>(which)];
    platform::engine::Handle<UIRecommenPanel> self(this);
    button->onClick().AddListener([self, d] {
      if (UIRecommenPanel* panel = self.get())
        panel->getDestination(d.x, d.y, d.z, ResourceManager::IsEnglishVersion ? d.nameEn : d.nameZh);
    });
  }
  gameObject().SetActive(false);
}

void UIRecommenPanel::OnEnable() {
  ticker_ = StartRoutine(Ticker());
}

void UIRecommenPanel::OnDisable() {
  if (ticker_ != 0) StopRoutine(ticker_);
  // Zero stands for no ticker, so a repeated OnDisable does not stop an old id.
  ticker_ = 0;
}

void UIRecommenPanel::getDestination(double x, double y, double z, const std::string& name) {
  if (NavigationManager* navigation = NavigationManager::Instance()) navigation->DoNavigation(x, y, z, name);
}

void UIRecommenPanel::MoveControl(platform::ui::RectTransform& rect) {
  auto position = rect.anchoredPosition();
  position.x += rect.rect().width;
  rect.SetAnchoredPosition(position);
}

platform::engine::Routine UIRecommenPanel::Ticker() {
  int i = 0;
  while (true) {
    // With fewer than 13 children the ticker ends here: with 5 it places children 0 to 4 and stops
    // until the panel is enabled again.
    if (i >= transform().childCount()) co_return;
    if (auto* rect = platform::ui::RectTransform::Of(transform().GetChild(i)->gameObject())) {
      const auto area = rect->rect();
      // The position is set absolutely before the move, so repeated rounds do not drift. A 200 x
      // 60 button goes to (100, -30), and MoveControl then puts it at (300, -30).
      rect->SetAnchoredPosition({0.5f * area.width, -0.5f * area.height});
      MoveControl(*rect);
    }
    co_await platform::engine::WaitForSeconds{m_uptime + m_staytime + m_righttime};
    // The increment below still follows this reset: after child 12, i becomes 0 and then 1, so
    // child 0 appears once per start of the ticker.
    if (i >= kButtonCount - 1) i = 0;
    co_await platform::engine::WaitForSeconds{m_IntTIme};
    ++i;
  }
}
