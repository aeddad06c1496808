// One object of an object-tree asset of a content bundle, as data: name, flags, local pose, components by
// registered type name with their fields as JSON, children in order.
//
// Manifest form of a node (every key but "name" optional):
//   {"name": "Door", "active": true, "layer": 0, "tag": "Untagged", "static": false,
//    "position": [x, y, z], "rotation": [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "MeshFilter", "fields": {"mesh": {"asset": "DoorMesh"}}}],
//    "children": [ ...nodes... ]}
// A field value {"asset": "<name>"} refers to another asset of the same bundle (mesh, material, texture,
// atlas); the component type's field setter resolves it through ContentBundle::Current().
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/io/Json.h"

namespace platform::io {

struct BundleObjectNode {
  struct ComponentData {
    std::string type;
    ordered_json fields = ordered_json::object();
  };

  std::string name;
  bool active = true;
  int layer = 0;
  std::string tag = "Untagged";
  bool isStatic = false;
  std::array<float, 3> position{0, 0, 0};
  std::array<float, 4> rotation{0, 0, 0, 1};  // quaternion x, y, z, w
  std::array<float, 3> scale{1, 1, 1};
  std::vector<ComponentData> components;
  std::vector<BundleObjectNode> children;

  // Reads a node tree from its manifest form; JsonError when the shape is wrong or the tree is nested
  // deeper than 256 levels.
  static BundleObjectNode FromJson(const ordered_json& json, const std::string& path = "");
  ordered_json ToJson() const;

 private:
  static BundleObjectNode FromJson(const ordered_json& json, const std::string& path, int depth);
};

}  // namespace platform::io
