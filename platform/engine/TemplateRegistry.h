// TemplateRegistry: templates ("prefabs") by resource path, such as "Prefabs/UI/UILobby". A template is
// an object tree kept outside every scene: never active in the hierarchy, never updated or found,
// only cloned with Instantiate (the copy is named "UILobby(Clone)"). Trees come from a registered
// builder (run once, on first use), from data (ComponentRegistry type and field names), or are adopted
// from a content bundle loader. Resources::LoadTemplate looks here. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/Handle.h"

namespace platform::engine {

class Engine;
class SceneObject;
class Transform;

class TemplateRegistry {
 public:
  // Fills the template's root (already named after the last path segment) with components and children.
  using Builder = std::function<void(SceneObject& root)>;

  explicit TemplateRegistry(Engine& engine);
  ~TemplateRegistry();
  TemplateRegistry(const TemplateRegistry&) = delete;
  TemplateRegistry& operator=(const TemplateRegistry&) = delete;

  // Replaces an earlier registration for the path (its built tree is destroyed).
  void Register(const std::string& path, Builder builder);
  // An object tree as SceneData reads it ({"name":..., "components":[...], "children":[...]}).
  void RegisterData(const std::string& path, nlohmann::ordered_json tree);
  // Builds an empty template root for `path` now and answers it; the caller (a bundle loader) fills it.
  // Objects created while `fill` runs are part of the template too.
  Handle<SceneObject> CreateTemplate(const std::string& path,
                                     const std::function<void(SceneObject& root)>& fill = {});

  bool Has(std::string_view path) const;
  // The template's root (built on first use), or an empty handle for an unknown path.
  Handle<SceneObject> Get(std::string_view path);
  // Instantiate(Get(path), parent); an empty handle (and an error logged) for an unknown path.
  Handle<SceneObject> Instantiate(std::string_view path, Transform* parent = nullptr);
  void Remove(std::string_view path);
  // Destroys every built template (engine teardown).
  void Clear();

 private:
  struct Entry {
    Builder builder;
    Handle<SceneObject> root;
  };
  Handle<SceneObject> Build(const std::string& path, const Builder& builder);

  Engine& engine_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace platform::engine
