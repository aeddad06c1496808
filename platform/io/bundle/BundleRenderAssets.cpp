/*
 * Turns decoded bundle assets into render-layer objects and lets component fields refer to them.
 * The Make functions are registered as converters by result type; each fetches the decoded form
 * from the bundle and returns null when there is none. A field setter goes through Resolve, which
 * takes the bundle being built on this thread, reads the asset name from the JSON and loads the
 * render type from that bundle. Materials and atlases fetch their textures from the bundle in the
 * same way. The component fields must be registered before an object tree is built, while the
 * converters alone are enough for loading assets directly.
 */
#include "platform/io/bundle/BundleRenderAssets.h"

#include <mutex>
#include <stdexcept>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector4.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace platform::io {
namespace {

using Json = platform::engine::ComponentRegistry::Json;
using platform::engine::Color;
using platform::engine::Vector2;
using platform::engine::Vector3;
using platform::engine::Vector4;
namespace render = platform::render;

std::shared_ptr<render::Mesh> MakeMesh(ContentBundle& bundle, const std::string& name) {
  auto data = bundle.LoadAsset<BundleMesh>(name);
  if (!data) return nullptr;
  auto mesh = std::make_shared<render::Mesh>(data->name);
  std::vector<Vector3> vertices;
  vertices.reserve(data->vertices.size());
  for (const auto& v : data->vertices)
    vertices.emplace_back(v[0], v[1], v[2]);
  // Vertices go in first, since the triangle indices set at the end refer to them.
  mesh->SetVertices(std::move(vertices));
  // The optional arrays are either empty or hold one entry per vertex, so an empty one just leaves
  // its setter uncalled.
  if (!data->normals.empty()) {
    std::vector<Vector3> normals;
    for (const auto& n : data->normals)
      normals.emplace_back(n[0], n[1], n[2]);
    mesh->SetNormals(std::move(normals));
  }
  if (!data->uv.empty()) {
    std::vector<Vector2> uv;
    for (const auto& t : data->uv)
      uv.emplace_back(t[0], t[1]);
    mesh->SetUVs(std::move(uv));
  }
  if (!data->colors.empty()) {
    std::vector<Color> colors;
    for (const auto& c : data->colors)
      colors.emplace_back(c[0], c[1], c[2], c[3]);
    mesh->SetColors(std::move(colors));
  }
  // Asks for one sub-mesh even when the bundle lists none. The count is set before SetTriangles
  // addresses sub-meshes by number: two index lists give a count of 2 and the targets 0 and 1.
  mesh->SetSubMeshCount(std::max<int>(1, static_cast<int>(data->submeshes.size())));
  for (std::size_t i = 0; i < data->submeshes.size(); ++i) {
    // The reader checked every index against the vertices, so the mesh takes them all.
    std::vector<int> triangles(data->submeshes[i].begin(), data->submeshes[i].end());
    mesh->SetTriangles(std::move(triangles), static_cast<int>(i));
  }
  return mesh;
}

std::shared_ptr<render::Texture2D> MakeTexture(ContentBundle& bundle, const std::string& name) {
  auto data = bundle.LoadAsset<BundleTexture>(name);
  if (!data) return nullptr;
  auto texture = std::make_shared<render::Texture2D>(1, 1);
  // A failed decode gives null, which LoadConverted does not cache, so a later request tries
  // again.
  if (!texture->LoadImage(data->bytes)) return nullptr;  // the reader checked the signature, not every byte
  texture->name = data->name;
  return texture;
}

std::shared_ptr<render::Material> MakeMaterial(ContentBundle& bundle, const std::string& name) {
  auto data = bundle.LoadAsset<BundleMaterial>(name);
  if (!data) return nullptr;
  auto material = std::make_shared<render::Material>(data->shader);
  material->name = data->name;
  if (data->renderQueue) material->renderQueue = *data->renderQueue;
  for (const auto& keyword : data->keywords)
    material->EnableKeyword(keyword);
  for (const auto& [property, value] : data->properties) {
    // The capture names the structured binding explicitly instead of leaving it to the default
    // capture, which not every compiler accepts for structured bindings.
    std::visit(
        [&, &property = property](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The branch is picked at compile time for each alternative of Value. The final else
          // takes TextureRef, so a new alternative needs its own branch ahead of it.
          if constexpr (std::is_same_v<T, float>) {
            material->SetFloat(property, v);
          } else if constexpr (std::is_same_v<T, BundleMaterial::Color>) {
            material->SetColor(property, Color(v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]));
          } else if constexpr (std::is_same_v<T, BundleMaterial::Vector>) {
            material->SetVector(property, Vector4(v[0], v[1], v[2], v[3]));
          } else if constexpr (std::is_same_v<T, BundleMaterial::Matrix>) {
            // Four consecutive numbers form one column, so elements 12 to 15 make up the last
            // column.
            material->SetMatrix(property, platform::engine::Matrix4x4(Vector4(v[0], v[1], v[2], v[3]),
                                                                      Vector4(v[4], v[5], v[6], v[7]),
                                                                      Vector4(v[8], v[9], v[10], v[11]),
                                                                      Vector4(v[12], v[13], v[14], v[15])));
          } else {
            // Shared with every other material and sprite of the bundle that names the same texture.
            material->SetTexture(property, bundle.LoadAsset<render::Texture2D>(v.asset));
          }
        },
        value);
  }
  return material;
}

std::shared_ptr<render::SpriteAtlas> MakeAtlas(ContentBundle& bundle, const std::string& name) {
  auto data = bundle.LoadAsset<BundleAtlas>(name);
  if (!data) return nullptr;
  // Every sprite is cut from this one texture, so without it the whole atlas fails, whereas a
  // single sprite that cannot be created is merely left out below.
  auto texture = bundle.LoadAsset<render::Texture2D>(data->texture);
  if (!texture) return nullptr;
  auto atlas = std::make_shared<render::SpriteAtlas>(data->name);
  for (const auto& s : data->sprites) {
    auto sprite =
        render::Sprite::Create(texture, platform::engine::Rect(s.rect[0], s.rect[1], s.rect[2], s.rect[3]),
                               Vector2(s.pivot[0], s.pivot[1]));
    if (!sprite) continue;
    sprite->name = s.name;
    atlas->Add(std::move(sprite));
  }
  return atlas;
}

// The bundle asset a reference names, converted to T; throws (the registry logs the field as failed) when
// there is no bundle being built, the value is no reference, or the bundle lacks the asset.
template <class T>
std::shared_ptr<T> Resolve(const Json& value, const char* kind) {
  // Set by LoadObject on this thread only for the time it builds a template; a field set at any
  // other time ends in the exception below.
  ContentBundle* bundle = ContentBundle::Current();
  if (!bundle)
    throw std::invalid_argument(std::string(kind) + " references resolve only while a bundle builds");
  auto name = ContentBundle::ReferenceName(value);
  if (!name) throw std::invalid_argument(std::string("expected a reference {\"asset\": \"<") + kind + ">\"}");
  auto asset = bundle->LoadAsset<T>(*name);
  if (!asset)
    throw std::invalid_argument("bundle " + bundle->name() + " has no " + kind + " \"" + *name + "\"");
  return asset;
}

// One bad entry throws before the caller's setter runs, so the list is applied whole or not at
// all. The materials keep the order of the references.
std::vector<std::shared_ptr<render::Material>> ResolveMaterials(const Json& value) {
  if (!value.is_array()) throw std::invalid_argument("expected an array of material references");
  std::vector<std::shared_ptr<render::Material>> materials;
  for (const auto& item : value)
    materials.push_back(Resolve<render::Material>(item, "material"));
  return materials;
}

// T must be the class registered under `typeName`, because the setters cast the component with
// static_cast and nothing checks it at run time.
template <class T>
void AddRendererFields(platform::engine::ComponentRegistry& registry, const std::string& typeName) {
  registry.AddField(typeName, "material", [](platform::engine::Component& c, const Json& v) {
    static_cast<T&>(c).SetSharedMaterial(Resolve<render::Material>(v, "material"));
  });
  registry.AddField(typeName, "materials", [](platform::engine::Component& c, const Json& v) {
    static_cast<T&>(c).SetSharedMaterials(ResolveMaterials(v));
  });
}

void RegisterFields() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  registry.AddField("MeshFilter", "mesh", [](platform::engine::Component& c, const Json& v) {
    static_cast<render::MeshFilter&>(c).SetSharedMesh(Resolve<render::Mesh>(v, "mesh"));
  });
  registry.AddField("SkinnedMeshRenderer", "sharedMesh", [](platform::engine::Component& c, const Json& v) {
    static_cast<render::SkinnedMeshRenderer&>(c).sharedMesh = Resolve<render::Mesh>(v, "mesh");
  });
  AddRendererFields<render::MeshRenderer>(registry, "MeshRenderer");
  AddRendererFields<render::SkinnedMeshRenderer>(registry, "SkinnedMeshRenderer");
  AddRendererFields<render::ParticleSystemRenderer>(registry, "ParticleSystemRenderer");
  AddRendererFields<render::LineRenderer>(registry, "LineRenderer");
  AddRendererFields<render::SpriteRenderer>(registry, "SpriteRenderer");
  registry.AddField("SpriteRenderer", "sprite", [](platform::engine::Component& c, const Json& v) {
    // The reference carries two names: {"asset": "atlas_cn", "sprite": "door"} first resolves the
    // atlas atlas_cn, then looks up door inside it.
    auto atlas = Resolve<render::SpriteAtlas>(v, "atlas");
    std::string spriteName = v.is_object() && v.contains("sprite") && v["sprite"].is_string()
                                 ? v["sprite"].get<std::string>()
                                 : std::string();
    auto sprite = atlas->GetSprite(spriteName);
    if (!sprite)
      throw std::invalid_argument("atlas " + atlas->name + " has no sprite \"" + spriteName + "\"");
    static_cast<render::SpriteRenderer&>(c).sprite = std::move(sprite);
  });
}

}  // namespace

void BundleRenderAssets::RegisterConverters() {
  static std::once_flag once;
  // Bundles may load on several threads at once; call_once makes latecomers wait for the first, so
  // no caller goes on with only some of the converters registered.
  std::call_once(once, [] {
    BundleConverters::Register<render::Mesh>(MakeMesh);
    BundleConverters::Register<render::Texture2D>(MakeTexture);
    BundleConverters::Register<render::Material>(MakeMaterial);
    BundleConverters::Register<render::SpriteAtlas>(MakeAtlas);
  });
}

void BundleRenderAssets::Register() {
  RegisterConverters();
  // The render layer re-registering its types drops fields added later, so these are checked each time.
  auto& registry = platform::engine::ComponentRegistry::Global();
  // Types come before fields, which are attached by type name. MeshFilter stands in for the render
  // types as a whole.
  if (!registry.HasType("MeshFilter")) render::RenderComponentTypes::Register();
  // Two fields stand for the full set: mesh is the first that RegisterFields adds and sprite the
  // last. If either is gone, all of them are registered again.
  if (!registry.HasField("MeshFilter", "mesh") || !registry.HasField("SpriteRenderer", "sprite"))
    RegisterFields();
}

}  // namespace platform::io
