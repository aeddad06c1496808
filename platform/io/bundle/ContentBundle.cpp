/*
 * Loads a bundle from bytes into tables of decoded assets and hands them out by name.
 * LoadFromMemory checks the header, parses the manifest and resolves blob indices through Blobs; a
 * malformed manifest ends in null and a reason, while a finished bundle owns copies of its data
 * and no longer needs the input bytes. Converted assets are made on first request and cached in
 * converted_. Object trees become engine templates, whose paths templates_ remembers; during a
 * build the thread-local current bundle lets field setters resolve their references. Unload
 * empties both caches but keeps the decoded tables.
 */
#include "platform/io/bundle/ContentBundle.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Files.h"
#include "platform/io/JpegCodec.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/BundleFormat.h"
#include "platform/io/bundle/BundleRenderAssets.h"

namespace platform::io {
namespace {

// Blobs::Array copies bytes straight into floats and integers, so a big-endian host would get
// swapped values; the build stops there instead.
static_assert(std::endian::native == std::endian::little, "bundle blobs are read in the host's byte order");

// Process-wide: each thread's bundle being loaded, set and put back around the load.
thread_local ContentBundle* current = nullptr;

// Why a manifest is refused; caught by LoadFromMemory.
struct Refused {
  std::string why;
};

// Maps the blob indices used by assets to byte ranges. The constructor validates the whole table
// once, so later lookups need to check only the index. It holds a view of the caller's bytes and
// must not outlive them.
class Blobs {
 public:
  Blobs(const ordered_json& table, std::span<const std::uint8_t> area) : area_(area) {
    // A manifest without the key arrives here as null, so even a bundle that has no blobs needs an
    // empty array.
    if (!table.is_array()) throw Refused{"manifest has no blob table"};
    for (const auto& entry : table) {
      // operator[] on a const JSON object requires the key to exist, so contains is asked first.
      if (!entry.is_object() || !entry.contains("offset") || !entry.contains("length") ||
          !entry["offset"].is_number_unsigned() || !entry["length"].is_number_unsigned()) {
        throw Refused{"malformed blob entry"};
      }
      std::uint64_t offset = entry["offset"].get<std::uint64_t>();
      std::uint64_t length = entry["length"].get<std::uint64_t>();
      // Written as a subtraction so that a huge length cannot wrap around: in an area of 100
      // bytes, offset 90 allows a length up to 10, and offset 100 only a length of 0.
      if (offset > area.size() || length > area.size() - offset)
        throw Refused{"blob past the end of the bundle"};
      ranges_.emplace_back(offset, length);
    }
  }

  std::span<const std::uint8_t> Get(const ordered_json& asset, const char* key,
                                    const std::string& owner) const {
    auto it = asset.find(key);
    if (it == asset.end() || !it->is_number_unsigned()) throw Refused{owner + ": no blob \"" + key + "\""};
    return At(it->get<std::uint64_t>(), owner);
  }

  std::span<const std::uint8_t> At(std::uint64_t index, const std::string& owner) const {
    if (index >= ranges_.size()) throw Refused{owner + ": blob index out of range"};
    return area_.subspan(ranges_[index].first, ranges_[index].second);
  }

  // T has to be trivially copyable and free of padding. 24 bytes give two std::array<float, 3>,
  // while 25 are refused. Copying instead of casting the pointer means a blob may start at any
  // alignment.
  template <class T>
  std::vector<T> Array(std::span<const std::uint8_t> bytes, const std::string& owner) const {
    if (bytes.size() % sizeof(T) != 0) throw Refused{owner + ": blob size is no whole number of elements"};
    std::vector<T> out(bytes.size() / sizeof(T));
    // An empty vector or span may hold a null pointer, which memcpy must not be given even for
    // zero bytes.
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }

 private:
  std::span<const std::uint8_t> area_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
};

// Like BundleJson::Text, but throws this loader's own Refused.
std::string Text(const ordered_json& asset, const char* key, const std::string& owner) {
  auto it = asset.find(key);
  if (it == asset.end() || !it->is_string()) throw Refused{owner + ": no text \"" + key + "\""};
  return it->get<std::string>();
}

BundleMesh ReadMesh(const ordered_json& asset, const std::string& name, const Blobs& blobs) {
  const std::string owner = "mesh \"" + name + "\"";
  BundleMesh mesh;
  mesh.name = name;
  mesh.vertices = blobs.Array<std::array<float, 3>>(blobs.Get(asset, "vertices", owner), owner);
  const std::size_t n = mesh.vertices.size();
  // The element type comes from the destination, so uv takes 8 bytes per entry and colors 16. An
  // absent key leaves the array empty; a present one must match the vertex count.
  auto optional = [&](const char* key, auto& out) {
    if (!asset.contains(key)) return;
    out = blobs.Array<typename std::decay_t<decltype(out)>::value_type>(blobs.Get(asset, key, owner), owner);
    if (out.size() != n) throw Refused{owner + ": \"" + key + "\" needs one entry per vertex"};
  };
  optional("normals", mesh.normals);
  optional("uv", mesh.uv);
  optional("colors", mesh.colors);
  if (auto it = asset.find("submeshes"); it != asset.end()) {
    if (!it->is_array()) throw Refused{owner + ": \"submeshes\" must be an array"};
    for (const auto& index : *it) {
      if (!index.is_number_unsigned()) throw Refused{owner + ": sub-mesh blob index expected"};
      auto indices = blobs.Array<std::uint32_t>(blobs.At(index.get<std::uint64_t>(), owner), owner);
      // An empty list passes, 0 being a multiple of 3; 7 indices are refused.
      if (indices.size() % 3 != 0) throw Refused{owner + ": triangles need 3 indices each"};
      for (std::uint32_t i : indices) {
        // MakeMesh passes the indices on without a test of its own and relies on this one. In a
        // mesh without vertices every index is refused.
        if (i >= n) throw Refused{owner + ": index past the vertices"};
      }
      mesh.submeshes.push_back(std::move(indices));
    }
  }
  return mesh;
}

BundleTexture ReadTexture(const ordered_json& asset, const std::string& name, const Blobs& blobs) {
  const std::string owner = "texture \"" + name + "\"";
  BundleTexture texture;
  texture.name = name;
  std::string format = Text(asset, "format", owner);
  auto bytes = blobs.Get(asset, "blob", owner);
  texture.bytes.assign(bytes.begin(), bytes.end());
  // The declared format must match the bytes' own signature; the size comes from the encoded header.
  if (format == "png" && PngCodec::LooksLikePng(texture.bytes)) {
    // The size is in the IHDR chunk, which must come first: signature, length, "IHDR", width, height.
    const auto& b = texture.bytes;
    // Bytes 8 to 11 hold the chunk length, 12 to 15 its type, 16 to 19 the width and 20 to 23 the
    // height, so 24 bytes cover every read here.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
      throw Refused{owner + ": the PNG has no header chunk"};
    // PNG numbers are big-endian, unlike the blobs: the bytes 0, 0, 1, 0 give 256.
    auto big32 = [&](std::size_t at) {
      return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
             std::uint32_t(b[at + 3]);
    };
    // The upper bound is also the largest int, so the casts below keep the value.
    if (big32(16) == 0 || big32(16) > 0x7fffffffu || big32(20) == 0 || big32(20) > 0x7fffffffu)
      throw Refused{owner + ": the PNG's size is out of range"};
    texture.format = BundleTexture::Format::Png;
    texture.width = static_cast<int>(big32(16));
    texture.height = static_cast<int>(big32(20));
  } else if (format == "jpeg") {
    // Reading the size doubles as the signature test for JPEG: bytes that yield no size are
    // refused.
    auto size = JpegCodec::ReadSize(texture.bytes);
    if (!size) throw Refused{owner + ": the bytes are no JPEG"};
    texture.format = BundleTexture::Format::Jpeg;
    texture.width = size->first;
    texture.height = size->second;
  } else {
    // Reached both for an unknown format name and for "png" over bytes without the PNG signature.
    throw Refused{owner + ": format \"" + format + "\" does not match its bytes"};
  }
  return texture;
}

void LogWarning(const std::string& text) {
  // A bundle can load while no engine is current; the process-wide log takes the warning then.
  if (auto* engine = platform::engine::Engine::CurrentOrNull()) {
    engine->log().LogWarning(text);
  } else {
    platform::engine::EngineLog::Global().LogWarning(text);
  }
}

// Process-wide: serials tell bundles apart over the process.
std::atomic<std::uint64_t> nextSerial{1};

}  // namespace

ContentBundle::~ContentBundle() {
  // A dying bundle also takes its templates out of the engine, provided that engine is still the
  // current one.
  Unload();
}

std::shared_ptr<ContentBundle> ContentBundle::LoadFromMemory(std::span<const std::uint8_t> bytes,
                                                             std::string* why) {
  auto header = BundleFormat::Check(bytes, why);
  if (!header) return nullptr;
  BundleRenderAssets::RegisterConverters();
  // Both parts stay within the input because Check has already compared manifestLength with the
  // size.
  auto manifestBytes = bytes.subspan(BundleFormat::kHeaderSize, header->manifestLength);
  auto area = bytes.subspan(BundleFormat::kHeaderSize + header->manifestLength);
  auto refuse = [why](const std::string& text) -> std::shared_ptr<ContentBundle> {
    if (why) *why = text;
    return nullptr;
  };

  std::shared_ptr<ContentBundle> bundle(new ContentBundle());
  // The atomic increment gives each bundle its own number even when several load at once;
  // LoadObject builds template paths from it.
  bundle->serial_ = nextSerial.fetch_add(1);
  // Everything read from the manifest is inside the try: a manifest of any shape answers "no bundle".
  try {
    auto manifest = Json::TryParse(
        std::string_view(reinterpret_cast<const char*>(manifestBytes.data()), manifestBytes.size()));
    if (!manifest || !manifest->is_object()) return refuse("the manifest is no JSON object");
    auto format = manifest->find("format");
    if (format == manifest->end() || !format->is_string() ||
        format->get_ref<const std::string&>() != "vessa-bundle")
      return refuse("the manifest is of another format");
    auto assets = manifest->find("assets");
    if (assets == manifest->end() || !assets->is_array()) return refuse("the manifest has no asset list");
    Blobs blobs(manifest->value("blobs", ordered_json()), area);
    // The name is optional, and it is read ahead of the assets so that the warnings below can show
    // it.
    if (auto name = manifest->find("bundle"); name != manifest->end() && name->is_string()) {
      bundle->name_ = name->get<std::string>();
    }
    for (const auto& asset : *assets) {
      if (!asset.is_object()) throw Refused{"an asset entry is no object"};
      std::string name = Text(asset, "name", "asset");
      std::string type = Text(asset, "type", "asset \"" + name + "\"");
      // The first asset of a name wins, but only within its own table: a mesh and a material may
      // both be called Wood. order_ receives just what was stored, so an ignored duplicate is not
      // listed.
      auto add = [&](auto& table, BundleAssetType kind, auto value) {
        using Value = typename std::decay_t<decltype(value)>;
        if (table.contains(name)) {
          LogWarning("ContentBundle " + bundle->name_ + ": second " + type + " \"" + name + "\" ignored");
          return;
        }
        table.emplace(name, std::make_shared<const Value>(std::move(value)));
        bundle->order_.push_back(Entry{name, kind});
      };
      if (type == "object") {
        // Node errors give only the path inside the tree, so the asset's name is put in front
        // here. A missing "root" becomes null and is refused by FromJson in the same way.
        try {
          add(bundle->objects_, BundleAssetType::Object,
              BundleObjectNode::FromJson(asset.value("root", ordered_json()), ""));
        } catch (const JsonError& e) {
          throw Refused{"object \"" + name + "\": " + e.what()};
        }
      } else if (type == "mesh") {
        add(bundle->meshes_, BundleAssetType::Mesh, ReadMesh(asset, name, blobs));
      } else if (type == "material") {
        add(bundle->materials_, BundleAssetType::Material, BundleMaterial::FromJson(asset, name));
      } else if (type == "texture") {
        add(bundle->textures_, BundleAssetType::Texture, ReadTexture(asset, name, blobs));
      } else if (type == "atlas") {
        add(bundle->atlases_, BundleAssetType::Atlas, BundleAtlas::FromJson(asset, name));
      } else if (type == "bytes") {
        auto data = blobs.Get(asset, "blob", "bytes \"" + name + "\"");
        add(bundle->bytes_, BundleAssetType::Bytes, BundleBytes{name, {data.begin(), data.end()}});
      } else {
        // An unknown type costs only this entry and the rest still loads, whereas an entry with no
        // type text at all refuses the whole bundle.
        LogWarning("ContentBundle " + bundle->name_ + ": asset \"" + name + "\" of unknown type \"" + type +
                   "\" skipped");
      }
    }
  } catch (const Refused& refused) {
    // Returning null drops the last reference to the partly filled bundle, so a caller does not
    // get to see a half-read one.
    return refuse(refused.why);
  } catch (const JsonError& e) {
    return refuse(e.what());
  } catch (const ordered_json::exception& e) {
    return refuse(std::string("malformed manifest: ") + e.what());
  }
  return bundle;
}

std::shared_ptr<ContentBundle> ContentBundle::LoadFromFile(const std::filesystem::path& path,
                                                           std::string* why) {
  auto bytes = Files::ReadBytes(path);
  if (!bytes) {
    if (why) *why = "cannot read " + path.string();
    return nullptr;
  }
  return LoadFromMemory(*bytes, why);
}

// Names come in manifest order; one that is used by two asset types appears twice.
std::vector<std::string> ContentBundle::AssetNames() const {
  std::vector<std::string> names;
  for (const auto& entry : order_)
    names.push_back(entry.name);
  return names;
}

std::vector<std::string> ContentBundle::AssetNames(BundleAssetType type) const {
  std::vector<std::string> names;
  for (const auto& entry : order_) {
    if (entry.type == type) names.push_back(entry.name);
  }
  return names;
}

bool ContentBundle::Contains(std::string_view name, BundleAssetType type) const {
  for (const auto& entry : order_) {
    if (entry.type == type && entry.name == name) return true;
  }
  return false;
}

// T selects the table at compile time. The result shares ownership with the table, so it stays
// valid even after the bundle is destroyed.
template <class T>
std::shared_ptr<const T> ContentBundle::FindData(std::string_view name) const {
  auto find = [&](const auto& table) -> std::shared_ptr<const T> {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
  };
  if constexpr (std::is_same_v<T, BundleObjectNode>) return find(objects_);
  if constexpr (std::is_same_v<T, BundleMesh>) return find(meshes_);
  if constexpr (std::is_same_v<T, BundleMaterial>) return find(materials_);
  if constexpr (std::is_same_v<T, BundleTexture>) return find(textures_);
  if constexpr (std::is_same_v<T, BundleAtlas>) return find(atlases_);
  if constexpr (std::is_same_v<T, BundleBytes>) return find(bytes_);
}

// The template's body is in this .cpp, so each asset type needs an explicit instantiation here
// before other source files can link to it.
template std::shared_ptr<const BundleObjectNode> ContentBundle::FindData(std::string_view) const;
template std::shared_ptr<const BundleMesh> ContentBundle::FindData(std::string_view) const;
template std::shared_ptr<const BundleMaterial> ContentBundle::FindData(std::string_view) const;
template std::shared_ptr<const BundleTexture> ContentBundle::FindData(std::string_view) const;
template std::shared_ptr<const BundleAtlas> ContentBundle::FindData(std::string_view) const;
template std::shared_ptr<const BundleBytes> ContentBundle::FindData(std::string_view) const;

// Caches by result type and name together, so one name can stand for both a texture and a
// material. The converter may call back into the bundle, as MakeMaterial does for its textures,
// and converted_ can grow meanwhile; that is why no iterator is kept across the call.
std::shared_ptr<void> ContentBundle::LoadConverted(std::type_index type, std::string_view name) {
  auto key = std::pair{type, std::string(name)};
  if (auto it = converted_.find(key); it != converted_.end()) return it->second;
  auto converter = BundleConverters::Find(type);
  if (!converter) return nullptr;
  std::shared_ptr<void> made = converter(*this, key.second);
  // Only what exists is kept: a later converter registration can still answer a missing asset.
  if (made) converted_.emplace(std::move(key), made);
  return made;
}

std::optional<std::string> ContentBundle::ReferenceName(const ordered_json& value) {
  if (!value.is_object()) return std::nullopt;
  // Other keys are ignored, so a sprite reference with its additional "sprite" key still yields
  // the atlas name.
  auto it = value.find("asset");
  if (it == value.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

ContentBundle* ContentBundle::Current() {
  return current;
}

// Returns the root of the template for the named tree, building it on first request and reusing it
// as long as the engine has it. An unknown name gives an empty handle.
platform::engine::Handle<platform::engine::SceneObject> ContentBundle::LoadObject(std::string_view name) {
  using platform::engine::Engine;
  auto node = FindData<BundleObjectNode>(name);
  if (!node) return {};
  Engine& engine = Engine::Current();
  // Has to precede the build, because SetFields can apply asset references only through setters
  // that are already registered.
  BundleRenderAssets::Register();
  if (engine_ && engine_ != &engine) templates_.clear();  // built by an engine that is gone
  engine_ = &engine;
  auto& templates = engine.templates();
  // The remembered path alone is not enough: if the engine no longer has the template, it is built
  // again under the same path.
  if (auto it = templates_.find(name); it != templates_.end() && templates.Has(it->second)) {
    return templates.Get(it->second);
  }
  // With serial 3 and the name Door this gives ContentBundle#3/Door, so equal names in two bundles
  // do not collide in the engine.
  const std::string path = "ContentBundle#" + std::to_string(serial_) + "/" + std::string(name);
  // Builds can nest when something run by this one loads an object from another bundle. The outer
  // value is put back on success and on an exception alike; otherwise later references on this
  // thread would resolve against the wrong bundle.
  ContentBundle* outer = current;
  current = this;
  platform::engine::Handle<platform::engine::SceneObject> root;
  try {
    root = templates.CreateTemplate(
        path, [&](platform::engine::SceneObject& object) { Build(object, *node, node->name); });
  } catch (...) {
    current = outer;
    throw;
  }
  current = outer;
  // Recorded only after a successful build. An entry may still be there for a template the engine
  // has dropped, hence the assign.
  templates_.insert_or_assign(std::string(name), path);
  return root;
}

// Applies one node to an object that already exists, then creates and builds its children. The
// recursion is bounded by the nesting limit FromJson enforces, and `path` is used only in
// warnings.
void ContentBundle::Build(platform::engine::SceneObject& object, const BundleObjectNode& node,
                          const std::string& path) {
  using namespace platform::engine;
  object.SetName(node.name);
  object.SetLayer(node.layer);
  object.SetTag(node.tag);
  object.SetStatic(node.isStatic);
  Transform& transform = object.transform();
  transform.SetLocalPosition(Vector3(node.position[0], node.position[1], node.position[2]));
  transform.SetLocalRotation(
      Quaternion(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]));
  transform.SetLocalScale(Vector3(node.scale[0], node.scale[1], node.scale[2]));
  const ComponentRegistry& registry = Engine::Current().registry();
  for (const auto& data : node.components) {
    Component* component = registry.AddComponent(object, data.type);
    // An unregistered type loses just this component; the object and its other components are
    // still built.
    if (!component) {
      LogWarning("ContentBundle " + name_ + ": unknown component type \"" + data.type + "\" on \"" + path +
                 "\" skipped");
      continue;
    }
    registry.SetFields(*component, data.fields);
  }
  for (const auto& child : node.children) {
    Handle<SceneObject> made = SceneObject::Create(child.name);
    // The child is parented before its own Build call, which then sets its local pose under this
    // parent.
    made->transform().SetParent(&transform, false);
    Build(*made, child, path + "/" + child.name);
  }
  // Applied last, once components and children are in place, so an inactive node is switched off
  // only after it has been fully built.
  object.SetActive(node.active);
}

void ContentBundle::Unload() {
  using platform::engine::Engine;
  // engine_ may point to an engine that is already gone, so it is compared with the current one
  // before it is used. If they differ, the templates are only forgotten, not removed.
  if (engine_ && Engine::CurrentOrNull() == engine_) {
    for (const auto& [name, path] : templates_)
      engine_->templates().Remove(path);
  }
  templates_.clear();
  // Render objects already handed out live on with their holders; a later request converts the
  // asset anew and gives a different object.
  converted_.clear();
  engine_ = nullptr;
}

}  // namespace platform::io
