// UI components built from data: type names and fields by name.
#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIComponentTypes.h"

namespace {

using platform::engine::ComponentRegistry;
using platform::engine::Engine;
using platform::engine::SceneObject;
namespace ui = platform::ui;

// Components are added and filled by name through the registry, then read back through their typed
// getters, which shows that the names in the data reach the real fields.
TEST(UIComponentTypesTest, ComponentsAndFieldsComeFromData) {
  Engine engine;
  ComponentRegistry registry;
  ui::UIComponentTypes::Register(registry);
  auto object = SceneObject::Create("Label");

  auto* rect = registry.AddComponent(*object, "RectTransform");
  // An assertion that stops the test, because the pointer is dereferenced below.
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(ui::RectTransform::Of(*object), rect)
      << "a RectTransform from data must become the object's transform";
  // The returned count is compared with the number of fields listed, so the two must change
  // together.
  EXPECT_EQ(registry.SetFields(*rect, {{"sizeDelta", {300, 40}}, {"pivot", {0, 1}}}), 2);
  EXPECT_EQ(ui::RectTransform::Of(*object)->sizeDelta(), platform::engine::Vector2(300, 40));

  auto* text = registry.AddComponent(*object, "Text");
  ASSERT_NE(text, nullptr);
  // The colour is given as four numbers and the alignment as a plain integer; 4 must read back as
  // MiddleCenter.
  EXPECT_EQ(registry.SetFields(
                *text, {{"text", "Panorama"}, {"fontSize", 36}, {"color", {1, 0, 0, 1}}, {"alignment", 4}}),
            4);
  auto* t = object->GetComponent<ui::Text>();
  EXPECT_EQ(t->text(), "Panorama");
  EXPECT_EQ(t->fontSize(), 36);
  EXPECT_EQ(t->color(), platform::engine::Color::red());
  EXPECT_EQ(t->alignment(), ui::TextAnchor::MiddleCenter);

  for (const char* type : {"Canvas", "CanvasScaler", "Image", "RawImage", "Button", "Toggle", "ToggleGroup",
                           "InputField", "ScrollRect", "EventSystem"}) {
    EXPECT_TRUE(registry.HasType(type)) << type << " must be registered";
  }
  auto image = SceneObject::Create("Icon");
  auto* img = registry.AddComponent(*image, "Image");
  // An out-of-range number is still accepted, so the call answers true, and the stored value is 1
  // instead of 2.5.
  EXPECT_TRUE(registry.SetField(*img, "fillAmount", 2.5));
  EXPECT_EQ(image->GetComponent<ui::Image>()->fillAmount(), 1.0f) << "fill amounts from data must be clamped";
}

}  // namespace
