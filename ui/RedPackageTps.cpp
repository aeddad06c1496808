/*
 * Visibility runs on one timestamp: ShowTips sets it and Update measures from it, so a new tip
 * during the second restarts the full time.
 */
#include "ui/RedPackageTps.h"

#include "platform/engine/Engine.h"
#include "platform/ui/Text.h"
#include "ui/UITemplates.h"

platform::ui::Text* RedPackageTps::Tips() {
  // An empty handle is looked up again on the next call, so a failed search is not final.
  if (!tips) {
    if (auto* text = UITemplates::Find<platform::ui::Text>(transform(), tipsPath))
      tips = platform::engine::Handle<platform::ui::Text>(text);
  }
  return tips.get();
}

void RedPackageTps::ShowTips(const std::string& text) {
  platform::ui::Text* line = Tips();
  if (!line) return;
  line->SetText(text);
  gameObject().SetActive(true);
  tipsAppearTime = platform::engine::Engine::Current().clock().realtimeSinceStartup();
}

void RedPackageTps::Update() {
  const double now = platform::engine::Engine::Current().clock().realtimeSinceStartup();
  if (gameObject().activeSelf() && now - tipsAppearTime > kShowSeconds) gameObject().SetActive(false);
}
