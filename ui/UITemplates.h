// Built-in UI templates ("Prefabs/UI/UIMessageBox", ...): object trees kept as data under the built-in
// resources (assets/Resources/Prefabs/UI/<name>.json, in the form SceneData reads) and registered with
// the engine's template registry the first time a panel asks for one. A template registered by code
// under the same path wins over the file. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

class UITemplates {
 public:
  // A copy of the template at `path` (not yet renamed: "<name>(Clone)"), or an empty handle, with an
  // error logged, when neither a registration nor a readable file exists.
  static platform::engine::Handle<platform::engine::SceneObject> Instantiate(std::string_view path);

  // Makes sure the template at `path` is registered (from its file when needed); false when there is
  // none.
  static bool Ensure(std::string_view path);

  // The template's root at `path` (registered from its file when needed), to copy with Instantiate; an
  // empty handle, with an error logged, when there is none.
  static platform::engine::Handle<platform::engine::SceneObject> Template(std::string_view path);

  // Component T on the object at `path` under `root` (inactive objects included), or nullptr.
  template <class T>
  static T* Find(const platform::engine::Transform& root, std::string_view path) {
    platform::engine::Transform* found =
        path.empty() ? const_cast<platform::engine::Transform*>(&root) : root.Find(path);
    return found ? found->gameObject().GetComponent<T>() : nullptr;
  }
};
