// Meshes (triangles, bounds, normals) and sprite atlases.
#include <gtest/gtest.h>

#include "platform/render/Mesh.h"
#include "platform/render/SpriteAtlas.h"

namespace platform::render {
namespace {

using platform::engine::Vector3;

// Builds small meshes and one sprite atlas in memory and checks how they answer valid, refused and
// repeated input. Quad() gives the mesh tests a fresh four-vertex, two-triangle mesh, so no state
// passes between them. Vertices are set before triangles because indices are checked against the
// vertices already present.
Mesh Quad() {
  // A unit quad in the z = 0 plane, wound clockwise as seen from -z (so it faces -z).
  Mesh m("quad");
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  EXPECT_TRUE(m.SetTriangles({0, 1, 2, 0, 2, 3}));
  return m;
}

TEST(MeshTest, TrianglesMustReferToVertices) {
  Mesh m = Quad();
  // Held as a copy, since comparing the mesh with a reference to its own list would pass whatever
  // changed.
  const auto before = m.triangles();
  EXPECT_FALSE(m.SetTriangles({0, 1})) << "a count that is not a multiple of 3 is refused";
  EXPECT_FALSE(m.SetTriangles({0, 1, 4})) << "an index past the vertices is refused";
  EXPECT_FALSE(m.SetTriangles({0, -1, 2})) << "a negative index is refused";
  EXPECT_EQ(m.triangles(), before) << "a refused assignment leaves the mesh unchanged";
  // Only indices 0 to 2 remain valid, so {0, 2, 3} goes as a whole and {0, 1, 2} stays.
  m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}))
      << "shrinking drops triangles that point past the end";
  // Targets submesh 1 and keeps submesh 0, so triangles() holds 3 + 3 indices.
  EXPECT_TRUE(m.SetTriangles({0, 1, 2}, 1));
  EXPECT_EQ(m.subMeshCount(), 2);
  EXPECT_EQ(m.triangles().size(), 6u);
}

TEST(MeshTest, BoundsFollowVerticesAndNormalsFaceTheWinding) {
  Mesh m = Quad();
  EXPECT_EQ(m.bounds().center, Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(m.bounds().size(), Vector3(1, 1, 0));
  // Bounds are taken per axis: the maximum (1, 4, 6) combines different vertices and is none of
  // them.
  m.SetVertices({{-2, 0, 0}, {0, 4, 0}, {1, 1, 6}, {1, 0, 0}});
  EXPECT_EQ(m.bounds().min(), Vector3(-2, 0, 0)) << "assigning vertices recalculates bounds";
  EXPECT_EQ(m.bounds().max(), Vector3(1, 4, 6));

  Mesh quad = Quad();
  EXPECT_TRUE(quad.normals().empty()) << "normals are computed only on request";
  const auto version = quad.version();
  // For the first triangle, edges (0, 1, 0) and (1, 1, 0) have the cross product (0, 0, -1).
  quad.RecalculateNormals();
  // Stops the test here, because the loop below would pass silently on an empty list.
  ASSERT_EQ(quad.normals().size(), 4u);
  for (const Vector3& n : quad.normals())
    EXPECT_EQ(n, Vector3(0, 0, -1)) << "clockwise seen from -z faces -z";
  EXPECT_GT(quad.version(), version);
  quad.Clear();
  EXPECT_EQ(quad.vertexCount(), 0);
  EXPECT_TRUE(quad.triangles().empty());
}

TEST(SpriteAtlasTest, SpritesByName) {
  auto texture = std::make_shared<Texture2D>(64, 64);
  auto icon = Sprite::Create(texture, {0, 0, 32, 32}, {0.5f, 0.0f});
  icon->name = "icon";
  auto arrow = Sprite::Create(texture, {32, 0, 32, 32});
  arrow->name = "arrow";
  SpriteAtlas atlas("ui");
  atlas.Add(icon);
  atlas.Add(arrow);
  // A null sprite is ignored and does not count.
  atlas.Add(nullptr);
  EXPECT_EQ(atlas.spriteCount(), 2);
  EXPECT_EQ(atlas.GetSprite("arrow"), arrow);
  EXPECT_EQ(atlas.GetSprite("missing"), nullptr) << "a missing sprite is none";
  // The pivot is given as a fraction: 0.5 * 32 = 16 and 0 * 32 = 0.
  EXPECT_EQ(icon->pivot(), platform::engine::Vector2(16, 0)) << "pivot in pixels of the region";
  auto replacement = Sprite::Create(texture, {0, 32, 32, 32});
  replacement->name = "icon";
  atlas.Add(replacement);
  EXPECT_EQ(atlas.GetSprite("icon"), replacement) << "a sprite of the same name replaces the earlier one";
  EXPECT_EQ(atlas.spriteCount(), 2);
}

}  // namespace
}  // namespace platform::render
