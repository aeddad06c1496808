// SceneData: builds object trees from data, for scenes, templates and content bundles. A tree is
//   {"name": "Door", "active": true, "layer": 0, "tag": "Untagged", "static": false,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "Spinner", "enabled": true, "fields": {"speed": 2}}, ...],
//    "children": [tree, ...]}
// with local pose values (metres, degrees). Component types and fields go through the
// ComponentRegistry; an unknown type is logged as a warning and skipped (data never runs code of its
// own). Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/engine/Handle.h"

namespace platform::engine {

class SceneObject;
class Transform;

class SceneData {
 public:
  using Json = nlohmann::ordered_json;

  // Creates the tree (in the scene being built, or the active scene) under `parent` (nullptr: a root).
  static Handle<SceneObject> Build(const Json& tree, Transform* parent = nullptr);
  // Applies name, flags, pose, components and children of `tree` to an existing object.
  static void Fill(SceneObject& object, const Json& tree);
  // Builds every tree of {"objects": [...]} (or of a plain array) as roots.
  static void BuildAll(const Json& data);
};

}  // namespace platform::engine
