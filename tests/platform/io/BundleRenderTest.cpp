// Content bundles with render components: mesh, material, texture and sprite references resolve to render
// assets made once per bundle, and clones of an object tree share them.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Json.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/io/bundle/ContentBundleWriter.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"

namespace platform::io {
namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;
namespace render = platform::render;

// Builds a small content bundle in memory, loads it back and checks that its asset references turn
// into live render objects. The writer gets a mesh, a texture, a material, an atlas and an object
// tree that refer to one another by name, so a name changed in one place must be changed in the
// others. Loading the tree resolves those names, and the test compares pointers to show that each
// asset exists once, both within the tree and across its clones. One reference is left dangling on
// purpose to cover the failure path.
std::vector<std::uint8_t> Png(int width, int height) {
  // The pixel vector has to hold exactly width x height x 4 bytes to match the four channels; for
  // the 8 x 4 texture that is 128 bytes.
  ImageBuffer image{width, height, 4,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200)};
  return *PngCodec::Encode(image);
}

std::vector<std::uint8_t> SiteBundle() {
  ContentBundleWriter writer("site");
  BundleMesh mesh;
  mesh.name = "Panel";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two submeshes of one triangle each, indexing the four shared vertices; together they cover the
  // unit square.
  mesh.submeshes = {{0, 1, 2}, {0, 2, 3}};
  writer.AddMesh(mesh);
  writer.AddTexture("PanelTex", Png(8, 4));
  BundleMaterial material;
  material.name = "PanelMat";
  material.shader = "Unlit/Texture";
  // The property values have different types: a texture given by asset name, a float and a colour.
  // The texture name must match the one passed to AddTexture.
  material.properties = {{"_MainTex", BundleMaterial::TextureRef{"PanelTex"}},
                         {"_Cutoff", 0.25f},
                         {"_Color", BundleMaterial::Color{{0, 1, 0, 1}}}};
  material.keywords = {"_ALPHATEST_ON"};
  material.renderQueue = 3000;
  writer.AddMaterial(material);
  // The atlas names the same texture as the material, which is what lets the test check that both
  // end up with one texture object.
  writer.AddAtlas(BundleAtlas{"Signs", "PanelTex", {{"arrow", {0, 0, 4, 4}, {0.5f, 0}}}});
  // Board lists PanelMat twice and Arrow uses it once more, giving three references to compare.
  // Broken names a mesh that was never added.
  writer.AddObject(BundleObjectNode::FromJson(Json::Parse(R"({
    "name": "Board",
    "components": [
      {"type": "MeshFilter", "fields": {"mesh": {"asset": "Panel"}}},
      {"type": "MeshRenderer", "fields": {"materials": [{"asset": "PanelMat"}, {"asset": "PanelMat"}],
                                          "receiveShadows": false}}
    ],
    "children": [
      {"name": "Arrow", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "Signs", "sprite": "arrow"},
                                              "material": {"asset": "PanelMat"}}}]},
      {"name": "Broken", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "NoSuchMesh"}}}]}
    ]})")));
  return writer.Build();
}

TEST(BundleRender, ReferencesResolveToSharedRenderAssets) {
  Engine engine;
  std::vector<std::string> errors;
  // Subscribed before loading, because the dangling reference is reported while the bundle and its
  // object are loaded. Only errors are kept, so other log output cannot disturb the count.
  int id = engine.log().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType t) {
        if (t == platform::engine::LogType::Error) errors.push_back(message);
      });
  auto bundle = ContentBundle::LoadFromMemory(SiteBundle());
  ASSERT_TRUE(bundle);
  auto board = bundle->LoadObject("Board");
  engine.log().Unsubscribe(id);
  ASSERT_TRUE(board);

  auto* filter = board->GetComponent<render::MeshFilter>();
  ASSERT_NE(filter, nullptr);
  ASSERT_TRUE(filter->sharedMesh()) << "a mesh reference becomes the bundle's render mesh";
  EXPECT_EQ(filter->sharedMesh()->vertexCount(), 4);
  EXPECT_EQ(filter->sharedMesh()->subMeshCount(), 2);
  // Submesh 1 is the second triangle as written, which shows that the index order survives the
  // round trip.
  EXPECT_EQ(filter->sharedMesh()->GetTriangles(1), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(filter->sharedMesh()->uv().size(), 4u);
  // Compares pointers, not contents: loading the asset directly must return the very object the
  // filter already holds.
  EXPECT_EQ(filter->sharedMesh(), bundle->LoadAsset<render::Mesh>("Panel")) << "one mesh per bundle asset";

  auto* renderer = board->GetComponent<render::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
  EXPECT_EQ(renderer->sharedMaterials()[0], renderer->sharedMaterials()[1])
      << "two references to one material share it";
  EXPECT_FALSE(renderer->receiveShadows) << "plain fields are set next to asset fields";
  const auto& material = renderer->sharedMaterials()[0];
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shaderName(), "Unlit/Texture");
  EXPECT_EQ(material->renderQueue, 3000);
  EXPECT_FLOAT_EQ(material->GetFloat("_Cutoff"), 0.25f);
  EXPECT_TRUE(material->IsKeywordEnabled("_ALPHATEST_ON"));
  // The material hands out its main texture as a more general type, so the cast also proves that
  // it is a Texture2D before its size is read.
  auto texture = std::dynamic_pointer_cast<render::Texture2D>(material->mainTexture());
  ASSERT_TRUE(texture) << "a material's texture property becomes the bundle's texture";
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 4);

  auto arrow = board->transform().Find("Arrow");
  ASSERT_NE(arrow, nullptr);
  auto* sprite = arrow->gameObject().GetComponent<render::SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_TRUE(sprite->sprite) << "a sprite reference names an atlas and a sprite on it";
  EXPECT_EQ(sprite->sprite->name, "arrow");
  EXPECT_EQ(sprite->sprite->texture(), texture) << "the atlas and the material share the texture";
  EXPECT_EQ(sprite->sharedMaterial(), material);

  auto broken = board->transform().Find("Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->gameObject().GetComponent<render::MeshFilter>()->sharedMesh())
      << "a reference to a missing asset leaves the field unset";
  // Exactly one error also means that every other reference in the tree resolved without
  // complaint.
  ASSERT_EQ(errors.size(), 1u) << "and is logged";
  EXPECT_NE(errors[0].find("NoSuchMesh"), std::string::npos) << errors[0];

  // Two clones are made from the same source, and the checks below compare them with the
  // original's pointers, so a deep copy of any checked asset would fail.
  auto first = SceneObject::Instantiate(*board);
  auto second = SceneObject::Instantiate(*board);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetComponent<render::MeshFilter>()->sharedMesh(), filter->sharedMesh())
      << "clones share the bundle's meshes";
  EXPECT_EQ(second->GetComponent<render::MeshRenderer>()->sharedMaterials()[0], material)
      << "clones share the bundle's materials";
  auto clonedArrow = second->transform().Find("Arrow");
  ASSERT_NE(clonedArrow, nullptr);
  EXPECT_EQ(clonedArrow->gameObject().GetComponent<render::SpriteRenderer>()->sprite->texture(), texture)
      << "clones share the bundle's textures";
}

}  // namespace
}  // namespace platform::io
