/*
 * Serves object templates by path from the engine's registry, filling it from JSON resources on
 * first use; Make goes through Template first so that the path is registered before Instantiate
 * asks for it.
 */
#include "world/TemplateCopy.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/ui/UIComponentTypes.h"

platform::engine::Handle<platform::engine::SceneObject> TemplateCopy::Template(std::string_view path) {
  platform::engine::Engine& engine = platform::engine::Engine::Current();
  if (!engine.templates().Has(path)) {
    auto tree = engine.resources().LoadJson(path);
    // A failed load registers nothing, so the next call for the same path tries the resources
    // again.
    if (!tree) return {};
    // Panel templates are made of UI elements; their types must be known before the tree is read.
    if (!platform::engine::ComponentRegistry::Global().HasType("Text"))
      platform::ui::UIComponentTypes::Register();
    engine.templates().RegisterData(std::string(path), std::move(*tree));
  }
  return engine.templates().Get(path);
}

platform::engine::Handle<platform::engine::SceneObject> TemplateCopy::Make(std::string_view path) {
  if (!Template(path)) return {};
  return platform::engine::Engine::Current().templates().Instantiate(path);
}
