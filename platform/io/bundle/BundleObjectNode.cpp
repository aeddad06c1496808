/*
 * Turns nested JSON objects into a BundleObjectNode tree and back. The public FromJson starts the
 * private overload at depth 0; that one reads a single node, then calls itself for each child with
 * the depth raised and the path extended. The path serves only the error messages. Absent optional
 * keys end up with default values, whereas ToJson writes every key out.
 */
#include "platform/io/bundle/BundleObjectNode.h"

#include "platform/io/bundle/BundleJson.h"

namespace platform::io {
namespace {

// Gives the fallback for an absent or null key and throws for a value that fails `check`, a
// pointer to a test such as is_boolean, so a 1 is not taken for true.
template <class T>
T Get(const ordered_json& json, const char* key, T fallback, bool (ordered_json::*check)() const noexcept,
      const std::string& path) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return fallback;
  if (!((*it).*check)()) throw JsonError(path + "." + key + ": wrong type (" + it->type_name() + ")");
  return it->get<T>();
}

// Object trees come from downloaded bundles: a tree nested deeper than any scene needs is refused instead of
// being read by unbounded recursion.
constexpr int kMaxDepth = 256;

}  // namespace

BundleObjectNode BundleObjectNode::FromJson(const ordered_json& json, const std::string& parentPath) {
  return FromJson(json, parentPath, 0);
}

BundleObjectNode BundleObjectNode::FromJson(const ordered_json& json, const std::string& parentPath,
                                            int depth) {
  // The root has depth 0, so 255 is the last depth accepted, which makes 256 levels.
  if (depth >= kMaxDepth)
    throw JsonError(parentPath + ": objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
  if (!json.is_object())
    throw JsonError((parentPath.empty() ? "object" : parentPath) + ": expected an object");
  BundleObjectNode node;
  auto name = json.find("name");
  if (name == json.end() || !name->is_string())
    throw JsonError(parentPath + ": an object needs a \"name\" text");
  node.name = name->get<std::string>();
  // A root House yields "House" and its child Door "House/Door".
  const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
  // These fallbacks overwrite the member initialisers in the header, so a default has to be
  // changed in both places.
  node.active = Get<bool>(json, "active", true, &ordered_json::is_boolean, path);
  node.layer = Get<int>(json, "layer", 0, &ordered_json::is_number_integer, path);
  node.tag = Get<std::string>(json, "tag", "Untagged", &ordered_json::is_string, path);
  node.isStatic = Get<bool>(json, "static", false, &ordered_json::is_boolean, path);
  // Unlike the keys read through Get, an explicit null does not count as absent for the pose:
  // Floats throws for it.
  if (auto it = json.find("position"); it != json.end())
    node.position = BundleJson::Floats<3>(*it, path + ".position");
  if (auto it = json.find("rotation"); it != json.end())
    node.rotation = BundleJson::Floats<4>(*it, path + ".rotation");
  if (auto it = json.find("scale"); it != json.end())
    node.scale = BundleJson::Floats<3>(*it, path + ".scale");
  if (auto it = json.find("components"); it != json.end()) {
    if (!it->is_array()) throw JsonError(path + ".components: expected an array");
    for (const auto& c : *it) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        throw JsonError(path + ".components: each needs a \"type\" text");
      }
      ComponentData data;
      data.type = c["type"].get<std::string>();
      // Absent or null fields leave the empty object that ComponentData starts with. The contents
      // are kept as raw JSON and not checked here.
      if (auto f = c.find("fields"); f != c.end() && !f->is_null()) {
        if (!f->is_object())
          throw JsonError(path + ".components." + data.type + ".fields: expected an object");
        data.fields = *f;
      }
      node.components.push_back(std::move(data));
    }
  }
  if (auto it = json.find("children"); it != json.end()) {
    if (!it->is_array()) throw JsonError(path + ".children: expected an array");
    for (const auto& child : *it)
      node.children.push_back(FromJson(child, path, depth + 1));
  }
  return node;
}

ordered_json BundleObjectNode::ToJson() const {
  ordered_json out = ordered_json::object();
  out["name"] = name;
  out["active"] = active;
  out["layer"] = layer;
  out["tag"] = tag;
  out["static"] = isStatic;
  out["position"] = BundleJson::Array(position);
  out["rotation"] = BundleJson::Array(rotation);
  out["scale"] = BundleJson::Array(scale);
  // This local hides the member of the same name, hence the this-> in the loop.
  ordered_json components = ordered_json::array();
  for (const auto& c : this->components)
    components.push_back({{"type", c.type}, {"fields", c.fields}});
  out["components"] = std::move(components);
  ordered_json kids = ordered_json::array();
  for (const auto& child : children)
    kids.push_back(child.ToJson());
  out["children"] = std::move(kids);
  return out;
}

}  // namespace platform::io
