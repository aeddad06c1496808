/*
 * Maps resource paths to template object trees and clones them on request. An entry holds a
 * builder that Get runs when the root is first needed, or a root made at once by CreateTemplate.
 * Both ways go through Build, which creates the objects in the template scene. Registering a path
 * again removes its old entry and tree first.
 */
#include "platform/engine/TemplateRegistry.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {

namespace {
// "Prefabs/UI/UILobby" gives "UILobby"; a path without a slash is returned whole.
std::string LastSegment(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

TemplateRegistry::TemplateRegistry(Engine& engine) : engine_(engine) {}

TemplateRegistry::~TemplateRegistry() = default;

void TemplateRegistry::Register(const std::string& path, Builder builder) {
  Remove(path);
  entries_[path] = Entry{std::move(builder), {}};
}

void TemplateRegistry::RegisterData(const std::string& path, nlohmann::ordered_json tree) {
  // The tree moves into the builder, so the data is applied when the template is first built, not
  // when it is registered.
  Register(path, [tree = std::move(tree)](SceneObject& root) {
    const std::string name = root.name();
    SceneData::Fill(root, tree);
    // The template keeps its path's name unless the data names it.
    if (!tree.contains("name")) root.SetName(name);
  });
}

Handle<SceneObject> TemplateRegistry::Build(const std::string& path, const Builder& builder) {
  Handle<SceneObject> root;
  // The root and whatever the builder creates must be made inside this call, which directs new
  // objects to the template scene.
  engine_.scenes().WithCreationScene(SceneManager::kTemplateSceneHandle, [&] {
    root = SceneObject::Create(LastSegment(path));
    if (builder) engine_.SafeCall("template builder", [&] { builder(*root); });
  });
  return root;
}

Handle<SceneObject> TemplateRegistry::CreateTemplate(const std::string& path,
                                                     const std::function<void(SceneObject& root)>& fill) {
  Remove(path);
  Handle<SceneObject> root = Build(path, fill);
  // With no builder in the entry, Get simply returns this root.
  entries_[path] = Entry{nullptr, root};
  return root;
}

bool TemplateRegistry::Has(std::string_view path) const {
  return entries_.find(path) != entries_.end();
}

Handle<SceneObject> TemplateRegistry::Get(std::string_view path) {
  auto it = entries_.find(path);
  if (it == entries_.end()) return {};
  if (!it->second.root && it->second.builder) {
    // Key and builder are copied because the builder may change entries_ while it runs, even
    // removing its own entry.
    const std::string key = it->first;
    const Builder builder = it->second.builder;
    Handle<SceneObject> root = Build(key, builder);
    // The builder may have registered templates (invalidating `it`).
    entries_[key].root = root;
    return root;
  }
  return it->second.root;
}

Handle<SceneObject> TemplateRegistry::Instantiate(std::string_view path, Transform* parent) {
  Handle<SceneObject> t = Get(path);
  if (!t) {
    engine_.log().LogError("TemplateRegistry: no template '" + std::string(path) + "'");
    return {};
  }
  return SceneObject::Instantiate(*t, parent);
}

void TemplateRegistry::Remove(std::string_view path) {
  auto it = entries_.find(path);
  if (it == entries_.end()) return;
  // The handle is copied out and the entry erased first, so code run by the destruction no longer
  // finds the path.
  Handle<SceneObject> root = it->second.root;
  entries_.erase(it);
  if (root) SceneObject::DestroyImmediate(root.get());
}

void TemplateRegistry::Clear() {
  // The entries are moved to a local map, so changes to entries_ during destruction cannot disturb
  // the loop.
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& [path, e] : entries) {
    if (e.root) SceneObject::DestroyImmediate(e.root.get());
  }
}

}  // namespace platform::engine
