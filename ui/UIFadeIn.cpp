/*
 * Paints the child picture white at the requested alpha. The picture is looked up until it is
 * found and its handle then reused; `alpha_` records the request even when there is no picture.
 */
#include "ui/UIFadeIn.h"

#include "platform/engine/Color.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "ui/UITemplates.h"

void UIFadeIn::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (!registry.HasType("UIFadeIn")) registry.Register<UIFadeIn>("UIFadeIn");
}

void UIFadeIn::FadeIn(float alpha) {
  alpha_ = alpha;
  if (!img)
    if (auto* image = UITemplates::Find<platform::ui::Image>(transform(), kImagePath))
      img = platform::engine::Handle<platform::ui::Image>(image);
  if (auto* image = img.get()) image->SetColor(platform::engine::Color(1.0f, 1.0f, 1.0f, alpha));
}
