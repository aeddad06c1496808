// A downloaded content bundle, as the resource hub and the world manager use one: loaded from its bytes,
// its object trees built through the component registry (with the content types the world manager
// registers) and cloned, its meshes, materials, textures and atlases converted for the render layer.
//
// The header's CRC and length would stop almost every changed byte at the door, and they guard against
// damage, not against a sender (anyone can compute them), so each input is read twice: as it is, and with
// its length and CRC made right.
//
// What must hold: the bytes give a bundle or none, never an exception; a bundle's assets all convert or
// answer nothing; and a bundle written again from what was read (the bundle writer) reads back to the same
// assets: the format allows a round trip of everything it carries but object trees whose asset is named
// apart from their root, which the writer cannot name so, and PNG textures whose body does not decode: the
// reader reads a texture's header alone (the render layer decodes it when it is used), the writer decodes
// it. Such a texture still holds what the reader promises: the bytes as written, PNG, and the size its
// header gives.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/BundleFormat.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/Texture2D.h"
#include "world/WorldControl.h"

#include <zlib.h>

using platform::io::BundleAssetType;
using platform::io::ContentBundle;

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const platform::io::BundleMesh& a, const platform::io::BundleMesh& b) {
  if (a.name != b.name || a.submeshes.size() != b.submeshes.size()) return false;
  for (std::size_t i = 0; i < a.submeshes.size(); ++i)
    if (!SameBytes(a.submeshes[i], b.submeshes[i])) return false;
  return SameBytes(a.vertices, b.vertices) && SameBytes(a.normals, b.normals) && SameBytes(a.uv, b.uv) &&
         SameBytes(a.colors, b.colors);
}

// The object trees the writer can write again: it names an object asset after its root, while the manifest
// may name them apart (the system finds the tree by the asset's name either way).
std::vector<std::string> WritableObjects(const ContentBundle& bundle) {
  std::vector<std::string> names;
  for (const auto& name : bundle.AssetNames(BundleAssetType::Object))
    if (const_cast<ContentBundle&>(bundle).LoadAsset<platform::io::BundleObjectNode>(name)->name == name)
      names.push_back(name);
  return names;
}

// A bundle written again from its decoded assets, and the textures the writer refused.
struct Rewritten {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> writtenTextures;
  std::vector<std::string> refusedTextures;
};

Rewritten Rewrite(const ContentBundle& bundle) {
  platform::io::ContentBundleWriter writer(bundle.name());
  ContentBundle& b = const_cast<ContentBundle&>(bundle);
  Rewritten out;
  for (const auto& name : WritableObjects(bundle))
    writer.AddObject(*b.LoadAsset<platform::io::BundleObjectNode>(name));
  for (const auto& name : bundle.AssetNames(BundleAssetType::Mesh))
    writer.AddMesh(*b.LoadAsset<platform::io::BundleMesh>(name));
  for (const auto& name : bundle.AssetNames(BundleAssetType::Material))
    writer.AddMaterial(*b.LoadAsset<platform::io::BundleMaterial>(name));
  for (const auto& name : bundle.AssetNames(BundleAssetType::Texture)) {
    try {
      writer.AddTexture(name, b.LoadAsset<platform::io::BundleTexture>(name)->bytes);
      out.writtenTextures.push_back(name);
    } catch (const std::invalid_argument&) {
      out.refusedTextures.push_back(name);
    }
  }
  for (const auto& name : bundle.AssetNames(BundleAssetType::Atlas))
    writer.AddAtlas(*b.LoadAsset<platform::io::BundleAtlas>(name));
  for (const auto& name : bundle.AssetNames(BundleAssetType::Bytes))
    writer.AddBytes(name, b.LoadAsset<platform::io::BundleBytes>(name)->bytes);
  out.bytes = writer.Build();
  return out;
}

// What the reader promises of a texture the writer refused: a PNG whose body does not decode, read with
// the bytes as written and the size its header chunk (signature, length, "IHDR", width, height) gives.
void CheckRefusedTexture(const platform::io::BundleTexture& texture, const std::string& name) {
  const auto& b = texture.bytes;
  FUZZ_REQUIRE(texture.name == name, "a texture reads with its name");
  FUZZ_REQUIRE(texture.format == platform::io::BundleTexture::Format::Png &&
                   platform::io::PngCodec::LooksLikePng(b) && !platform::io::PngCodec::Decode(b, 4),
               "the writer refuses only a PNG texture whose body does not decode");
  auto big32 = [&](std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 |
           std::uint32_t(b[at + 3]);
  };
  FUZZ_REQUIRE(b.size() >= 24 && std::memcmp(b.data() + 12, "IHDR", 4) == 0 &&
                   static_cast<std::uint32_t>(texture.width) == big32(16) &&
                   static_cast<std::uint32_t>(texture.height) == big32(20),
               "a texture reads with the size its PNG header gives");
}

void CheckSameAssets(ContentBundle& a, ContentBundle& b, const std::vector<std::string>& textures) {
  FUZZ_REQUIRE(a.name() == b.name(), "the bundle name reads back");
  const BundleAssetType types[] = {BundleAssetType::Object,   BundleAssetType::Mesh,
                                   BundleAssetType::Material, BundleAssetType::Texture,
                                   BundleAssetType::Atlas,    BundleAssetType::Bytes};
  for (BundleAssetType type : types)
    FUZZ_REQUIRE((type == BundleAssetType::Object    ? WritableObjects(a)
                  : type == BundleAssetType::Texture ? textures
                                                     : a.AssetNames(type)) == b.AssetNames(type),
                 "every asset of each type reads back, in order");
  for (const auto& name : WritableObjects(a))
    FUZZ_REQUIRE(a.LoadAsset<platform::io::BundleObjectNode>(name)->ToJson() ==
                     b.LoadAsset<platform::io::BundleObjectNode>(name)->ToJson(),
                 "an object tree reads back");
  for (const auto& name : a.AssetNames(BundleAssetType::Mesh))
    FUZZ_REQUIRE(
        SameMesh(*a.LoadAsset<platform::io::BundleMesh>(name), *b.LoadAsset<platform::io::BundleMesh>(name)),
        "a mesh reads back");
  for (const auto& name : a.AssetNames(BundleAssetType::Material))
    FUZZ_REQUIRE(a.LoadAsset<platform::io::BundleMaterial>(name)->ToJson().dump() ==
                     b.LoadAsset<platform::io::BundleMaterial>(name)->ToJson().dump(),
                 "a material reads back");
  for (const auto& name : textures) {
    auto ta = a.LoadAsset<platform::io::BundleTexture>(name);
    auto tb = b.LoadAsset<platform::io::BundleTexture>(name);
    FUZZ_REQUIRE(ta->bytes == tb->bytes && ta->format == tb->format && ta->width == tb->width &&
                     ta->height == tb->height,
                 "a texture reads back");
  }
  for (const auto& name : a.AssetNames(BundleAssetType::Atlas))
    FUZZ_REQUIRE(a.LoadAsset<platform::io::BundleAtlas>(name)->ToJson().dump() ==
                     b.LoadAsset<platform::io::BundleAtlas>(name)->ToJson().dump(),
                 "an atlas reads back");
  for (const auto& name : a.AssetNames(BundleAssetType::Bytes))
    FUZZ_REQUIRE(a.LoadAsset<platform::io::BundleBytes>(name)->bytes ==
                     b.LoadAsset<platform::io::BundleBytes>(name)->bytes,
                 "a raw asset reads back");
}

// The bytes with the header's total length and CRC made right (when there is a header).
std::vector<std::uint8_t> WithRightHeader(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() < platform::io::BundleFormat::kHeaderSize) return bytes;
  const std::uint64_t total = bytes.size();
  std::memcpy(bytes.data() + 16, &total, sizeof total);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(
      0L, bytes.data() + 32, static_cast<uInt>(bytes.size() - platform::io::BundleFormat::kHeaderSize)));
  std::memcpy(bytes.data() + 24, &crc, sizeof crc);
  return bytes;
}

void Use(std::span<const std::uint8_t> bytes, platform::engine::Engine& engine);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  WorldControl::Instance();  // registers the content types bundles carry
  Use(std::span<const std::uint8_t>(data, size), app.engine());
  const std::vector<std::uint8_t> fixed = WithRightHeader(data, size);
  Use(fixed, app.engine());
  return 0;
}

namespace {

void Use(std::span<const std::uint8_t> bytes, platform::engine::Engine& engine) {
  std::string why;
  std::shared_ptr<ContentBundle> bundle;
  try {
    bundle = ContentBundle::LoadFromMemory(bytes, &why);
  } catch (...) {
    FUZZ_REQUIRE(false, "loading bytes answers a bundle or none, it never throws");
  }
  if (!bundle) {
    FUZZ_REQUIRE(!why.empty(), "a refused bundle says why");
    return;
  }

  // The round trip first, on the decoded data alone.
  Rewritten again;
  try {
    again = Rewrite(*bundle);
  } catch (const std::exception& e) {
    FUZZ_REQUIRE(false, std::string("what the reader accepted the writer writes: ") + e.what());
  }
  for (const auto& name : again.refusedTextures)
    CheckRefusedTexture(*bundle->LoadAsset<platform::io::BundleTexture>(name), name);
  std::string whyAgain;
  auto reread = ContentBundle::LoadFromMemory(again.bytes, &whyAgain);
  FUZZ_REQUIRE(reread != nullptr, "a rewritten bundle reads back: " + whyAgain);
  CheckSameAssets(*bundle, *reread, again.writtenTextures);

  // Then as the system uses it.
  for (const auto& name : bundle->AssetNames(BundleAssetType::Mesh))
    bundle->LoadAsset<platform::render::Mesh>(name);
  for (const auto& name : bundle->AssetNames(BundleAssetType::Material))
    bundle->LoadAsset<platform::render::Material>(name);
  for (const auto& name : bundle->AssetNames(BundleAssetType::Texture))
    bundle->LoadAsset<platform::render::Texture2D>(name);
  for (const auto& name : bundle->AssetNames(BundleAssetType::Atlas))
    bundle->LoadAsset<platform::render::SpriteAtlas>(name);
  for (const auto& name : bundle->AssetNames(BundleAssetType::Object)) {
    auto origin = bundle->LoadObject(name);
    FUZZ_REQUIRE(static_cast<bool>(origin), "an object tree of the bundle builds");
    auto copy = platform::engine::EngineObject::Instantiate(*origin);
    FUZZ_REQUIRE(static_cast<bool>(copy), "a built object tree clones");
  }
  engine.RunFrame();
  bundle->Unload();
}

}  // namespace
