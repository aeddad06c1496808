#include "ui/UIFadeIn.h"

#include "platform/engine/ComponentRegistry.h"

void UIFadeIn::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIFadeIn")) registry.Register<UIFadeIn>("UIFadeIn");
}
