/*
 * Loads UI templates from JSON resources on demand and hands out copies or the template root.
 * Instantiate and Template both go through Ensure, so a path is registered before the engine's
 * registry is asked for it.
 */
#include "ui/UITemplates.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Resources.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/ui/UIComponentTypes.h"

using platform::engine::Engine;

bool UITemplates::Ensure(std::string_view path) {
  Engine& engine = Engine::Current();
  // The UI toolkit's own types must be known before a tree of them is read.
  if (!platform::engine::ComponentRegistry::Global().HasType("Text"))
    platform::ui::UIComponentTypes::Register();
  if (engine.templates().Has(path)) return true;
  // A failed load registers nothing, so the next request for the path tries the file again and
  // logs again.
  auto tree = engine.resources().LoadJson(path);
  if (!tree) {
    engine.log().LogError("UITemplates: no built-in template '" + std::string(path) + "'");
    return false;
  }
  engine.templates().RegisterData(std::string(path), std::move(*tree));
  return true;
}

platform::engine::Handle<platform::engine::SceneObject> UITemplates::Instantiate(std::string_view path) {
  if (!Ensure(path)) return {};
  return Engine::Current().templates().Instantiate(path);
}

platform::engine::Handle<platform::engine::SceneObject> UITemplates::Template(std::string_view path) {
  if (!Ensure(path)) return {};
  return Engine::Current().templates().Get(path);
}
