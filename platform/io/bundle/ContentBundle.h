// A loaded content bundle: the assets of one bundle file (see BundleFormat.h for the bytes). Loading checks
// everything and never runs code: bytes that are not a bundle (truncated, foreign, another version, a broken
// manifest) give none; assets of unknown types are logged and skipped; object trees are instantiated only
// through the engine's ComponentRegistry, where unknown component types are logged and skipped.
//
// Manifest (JSON object):
//   {"format": "vessa-bundle", "bundle": "<name>",
//    "assets": [
//      {"name": "Door", "type": "object", "root": <node, see BundleObjectNode.h>},
//      {"name": "DoorMesh", "type": "mesh", "vertices": <blob>, "normals": <blob>, "uv": <blob>,
//       "colors": <blob>, "submeshes": [<blob>, ...]},          // float32 x3 / x3 / x2 / x4, uint32 indices
//      {"name": "Wood", "type": "material", "shader": "Standard", "keywords": ["_EMISSION"],
//       "renderQueue": 2000, "properties": {"_Color": {"color": [r, g, b, a]}, "_Glossiness": {"float": 0.5},
//                                           "_MainTex": {"texture": "WoodTex"}, "_ST": {"vector": [4
//                                           numbers]},
//                                           "_M": {"matrix": [16 numbers]}}},
//      {"name": "WoodTex", "type": "texture", "format": "png" | "jpeg", "width": w, "height": h, "blob":
//      <blob>},
//      {"name": "atlas_cn", "type": "atlas", "texture": "AtlasTex",
//       "sprites": [{"name": "s", "rect": [x, y, w, h], "pivot": [px, py]}]},
//      {"name": "notes", "type": "bytes", "blob": <blob>}],
//    "blobs": [{"offset": o, "length": n}, ...]}
// <blob> is an index into "blobs"; offsets count from the start of the blob area.
//
// Main thread only (LoadAsset conversions and LoadObject touch the engine).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/io/bundle/BundleAtlas.h"
#include "platform/io/bundle/BundleBytes.h"
#include "platform/io/bundle/BundleConverters.h"
#include "platform/io/bundle/BundleMaterial.h"
#include "platform/io/bundle/BundleMesh.h"
#include "platform/io/bundle/BundleObjectNode.h"
#include "platform/io/bundle/BundleTexture.h"

namespace platform::engine {
class SceneObject;
class Engine;
}  // namespace platform::engine

namespace platform::io {

enum class BundleAssetType { Object, Mesh, Material, Texture, Atlas, Bytes };

class ContentBundle {
 public:
  ~ContentBundle();
  ContentBundle(const ContentBundle&) = delete;
  ContentBundle& operator=(const ContentBundle&) = delete;

  // None when the bytes are not a bundle; `why` (when given) gets the reason.
  static std::shared_ptr<ContentBundle> LoadFromMemory(std::span<const std::uint8_t> bytes,
                                                       std::string* why = nullptr);
  static std::shared_ptr<ContentBundle> LoadFromFile(const std::filesystem::path& path,
                                                     std::string* why = nullptr);

  const std::string& name() const { return name_; }
  // Every asset name in manifest order (optionally of one type).
  std::vector<std::string> AssetNames() const;
  std::vector<std::string> AssetNames(BundleAssetType type) const;
  bool Contains(std::string_view name, BundleAssetType type) const;

  // The asset `name` as T: the decoded data types (BundleObjectNode, BundleMesh, BundleMaterial,
  // BundleTexture, BundleAtlas, BundleBytes) directly, any other T through its BundleConverters entry,
  // converted once per bundle and then shared. The render layer's Mesh, Material, Texture2D and
  // SpriteAtlas are always available (BundleRenderAssets). nullptr when there is no such asset (or no
  // converter).
  template <class T>
  auto LoadAsset(std::string_view name) {
    if constexpr (IsData<T>()) {
      return FindData<T>(name);
    } else {
      return std::static_pointer_cast<T>(LoadConverted(std::type_index(typeid(T)), name));
    }
  }

  // The object tree `name` as an engine template (kept outside every scene, cloned with Instantiate;
  // clones share the converted meshes, materials and textures). Built on first use with the current
  // engine; an empty handle when the bundle has no such object tree.
  platform::engine::Handle<platform::engine::SceneObject> LoadObject(std::string_view name);
  // Removes the templates built from this bundle (clones made already stay). The destructor does this too.
  void Unload();

  // The bundle whose object tree is being built right now (inside LoadObject), or nullptr: component field
  // setters resolve {"asset": "<name>"} values through it.
  static ContentBundle* Current();
  // The asset name of a reference value {"asset": "<name>"}, or none.
  static std::optional<std::string> ReferenceName(const ordered_json& value);

 private:
  ContentBundle() = default;

  template <class T>
  static constexpr bool IsData() {
    return std::is_same_v<T, BundleObjectNode> || std::is_same_v<T, BundleMesh> ||
           std::is_same_v<T, BundleMaterial> || std::is_same_v<T, BundleTexture> ||
           std::is_same_v<T, BundleAtlas> || std::is_same_v<T, BundleBytes>;
  }
  template <class T>
  std::shared_ptr<const T> FindData(std::string_view name) const;
  std::shared_ptr<void> LoadConverted(std::type_index type, std::string_view name);
  void Build(platform::engine::SceneObject& object, const BundleObjectNode& node, const std::string& path);

  struct Entry {
    std::string name;
    BundleAssetType type;
  };

  std::string name_;
  std::vector<Entry> order_;
  std::map<std::string, std::shared_ptr<const BundleObjectNode>, std::less<>> objects_;
  std::map<std::string, std::shared_ptr<const BundleMesh>, std::less<>> meshes_;
  std::map<std::string, std::shared_ptr<const BundleMaterial>, std::less<>> materials_;
  std::map<std::string, std::shared_ptr<const BundleTexture>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<const BundleAtlas>, std::less<>> atlases_;
  std::map<std::string, std::shared_ptr<const BundleBytes>, std::less<>> bytes_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> converted_;
  std::map<std::string, std::string, std::less<>> templates_;  // asset name -> template path
  platform::engine::Engine* engine_ = nullptr;                 // the engine holding the templates
  std::uint64_t serial_ = 0;
};

}  // namespace platform::io
