// The OBJ model reader: what a text turns into (table of texts), its errors, the object it builds, and the
// URL variant against the content-server stand-in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "world/ObjLoader.h"

namespace {

using platform::engine::SceneObject;
using platform::engine::Vector2;
using platform::engine::Vector3;
using Virelia::Utility::ObjLoader;

// The braces pick the vector's range constructor, because string iterators cannot turn into bytes.
// Each char keeps its bit pattern, so \xC3 arrives as 0xC3, which the non-ASCII checks below
// depend on.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Adds one lazily made loader component to the shared world fixture. The cases of a table run on
// that same component, so anything left over from one text could show up as a wrong result for the
// next.
class ObjLoaderTest : public worldtest::WorldFixture {
 protected:
  // The component needs a scene object to sit on, so the first call creates both and later calls
  // return the same one. Creation thus happens inside the test body, after the fixture's set-up.
  ObjLoader& Loader() {
    if (!loader_) loader_ = &SceneObject::Create("loader")->AddComponent<ObjLoader>();
    return *loader_;
  }
  // Null until the first Loader() call. GoogleTest builds a new fixture object for each test, so
  // no test sees another's pointer.
  ObjLoader* loader_ = nullptr;
};

// One text with the arrays it must give. An empty optional means that the reader must hand back no
// array at all, which is not the same as an array of length zero.
struct ReadCase {
  const char* name;
  const char* text;
  std::vector<Vector3> positions;
  std::vector<int> triangles;
  // One entry per mesh vertex and not per vt line: three positions that share one vt still expect
  // three entries.
  std::optional<std::vector<Vector2>> uvs;
  // Also one per mesh vertex. A merged vertex keeps the normal of the corner that created it.
  std::optional<std::vector<Vector3>> normals;
};

// Face corners count from 1 in the text, while triangle entries count from 0 in the merged vertex
// list. A face of n corners is split into n - 2 triangles that share its first corner, so 1 2 3 4
// gives 0 1 2 and 0 2 3.
TEST_F(ObjLoaderTest, TextsBecomeMeshArrays) {
  // Vertices are told apart by position and uv index, not by normal. In "f 1/2 3/1 2/1" the corner
  // 1/2 differs from the earlier 1/1 and becomes vertex 3, so that face reads 3 2 1. In the
  // merging case the second face names normal 2 but finds its three vertices already made with
  // normal 1, so (0, 0, -1) appears nowhere in the result.
  const std::vector<ReadCase> cases = {
      {"triangle",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {},
       {}},
      {"quad is a fan",
       "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 3},
       {},
       {}},
      {"pentagon fan",
       "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\nf 1 2 3 4 5",
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 3, 0, 3, 4},
       {},
       {}},
      {"unused positions dropped, order of corners",
       "v 9 9 9\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 4 2 3",
       {{0, 1, 0}, {0, 0, 0}, {1, 0, 0}},
       {0, 1, 2},
       {},
       {}},
      {"same position and uv merge, normal of the first corner",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 0 -1\n"
       "f 1/1/1 2/2/1 3/3/1\nf 1/1/2 3/3/2 2/2/2",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2, 0, 2, 1},
       std::vector<Vector2>{{0, 0}, {1, 0}, {0, 1}},
       std::vector<Vector3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {"same position, other uv: two vertices",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nf 1/1 2/1 3/1\nf 1/2 3/1 2/1",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
       {0, 1, 2, 3, 2, 1},
       std::vector<Vector2>{{0, 0}, {0, 0}, {0, 0}, {1, 1}},
       {}},
      {"position//normal corners",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 1 0\nf 1//1 2//1 3//1",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {},
       std::vector<Vector3>{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
      {"comments, groups, CRLF, tabs and trailing spaces ignored",
       "# made by hand\r\no thing\r\ng part\r\nusemtl red\r\ns off\r\nv 0 0 0 \t\r\nv 1.5 -2e1 +3\r\nv 0 1 0 "
       "1.0\r\n"
       "f 1 2 3   \r\n",
       {{0, 0, 0}, {1.5f, -20, 3}, {0, 1, 0}},
       {0, 1, 2},
       {},
       {}},
      {"a run of three spaces reads as one",
       "v   0   0   0\nv 1 0 0\nv 0 1 0\nf   1   2   3",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {},
       {}},
      {"four spaces read as one, on some lines only",
       "v 0    0 0\nv 1 0 0\nv 0  1  0\nf 1    2 3\nf 3 2 1",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2, 2, 1, 0},
       {},
       {}},
      {"a face of two corners adds nothing",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\nf 1 2 3",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 1, 2},
       {},
       {}},
      {"no faces: no vertices", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", {}, {}, {}, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Called directly on the text, without building a scene object, so a failure here points at
    // the parsing and not at the mesh set-up.
    const ObjLoader::ResultData result = Loader().ReadObj(c.text);
    EXPECT_EQ(result.vertexArray, c.positions) << "mesh vertices are the merged face corners in corner order";
    EXPECT_EQ(result.triangleArray, c.triangles) << "one mesh-vertex number per corner, fan order";
    // Presence is compared before content, since reading through an empty optional is undefined. A
    // mismatch is reported here and the content check below is then skipped.
    EXPECT_EQ(result.uvArray.has_value(), c.uvs.has_value()) << "uvs exactly when the file has vt lines";
    if (c.uvs && result.uvArray) {
      EXPECT_EQ(*result.uvArray, *c.uvs);
    }
    EXPECT_EQ(result.normalArray.has_value(), c.normals.has_value())
        << "normals exactly when the file has vn lines";
    if (c.normals && result.normalArray) {
      EXPECT_EQ(*result.normalArray, *c.normals);
    }
  }
}

// Each text goes through both the plain reader and the byte variant, so the two must agree on what
// counts as malformed.
TEST_F(ObjLoaderTest, MalformedTextsStopTheRead) {
  // Indices must lie between 1 and the number of lines of their kind: with three positions, 0, -3
  // and 4 are all refused, so relative (negative) indices are not supported. Once a file has a vt
  // or vn line, each corner must name one too. Up to four spaces read as one separator, while five
  // are an error.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"number that does not parse", "v 0 x 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
      {"comma decimal", "v 0,5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
      {"v with two numbers", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
      {"vt with one number", "v 0 0 0\nvt 1\nf 1/1 1/1 1/1"},
      {"index 0", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2"},
      {"negative index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1"},
      {"negative texture index", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/-1 2/1 3/1"},
      {"position past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4"},
      {"texture past the end", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/2"},
      {"corner without uv in a file with vt", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2 3/1"},
      {"corner without normal in a file with vn", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3"},
      {"a run of five spaces leaves an empty token", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1     2 3"},
      {"index that is not an integer", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2.5 3"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Loader().ReadObj(text), ObjLoader::FormatError) << "a malformed OBJ text must not read";
    // The callback fails the test if it runs, so this also proves that the error is raised before
    // any object is handed over.
    EXPECT_THROW(Loader().LoadObj(Bytes(text), [](SceneObject*) { FAIL() << "no callback after an error"; }),
                 ObjLoader::FormatError)
        << "the byte variant raises the error to its caller";
  }
}

// Covers the whole path from bytes to a scene object: parsing, mesh, computed normals and bounds,
// then filter, renderer and material.
TEST_F(ObjLoaderTest, BytesBuildAnObjectWithMeshAndMaterial) {
  SceneObject* built = nullptr;
  int calls = 0;
  // Locals can be captured by reference because this variant calls back before it returns. The
  // quad lies in the x-z plane and needs four vertices and six triangle entries.
  Loader().LoadObj(Bytes("v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4\n"), [&](SceneObject* o) {
    built = o;
    ++calls;
  });
  ASSERT_EQ(calls, 1) << "the byte variant calls back at once";
  // A fatal check, because the lines below read through the pointer.
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->name(), "objload");
  auto* filter = built->GetComponent<platform::render::MeshFilter>();
  ASSERT_NE(filter, nullptr) << "the object holds its mesh in a mesh filter";
  const auto& mesh = filter->sharedMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->name, "objload");
  EXPECT_EQ(mesh->vertexCount(), 4);
  EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(mesh->normals().size(), 4u) << "without vn lines normals are computed from the triangles";
  // The sign of y depends on the winding of the corners, so the absolute value is compared and
  // either side of the quad is accepted.
  for (const Vector3& n : mesh->normals())
    EXPECT_NEAR(std::abs(n.y), 1.0f, 1e-5f) << "a flat quad in the x-z plane has normals along y";
  EXPECT_EQ(mesh->bounds().max().x, 1.0f) << "bounds are computed";
  auto* renderer = built->GetComponent<platform::render::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_TRUE(renderer->sharedMaterial());
  EXPECT_EQ(renderer->sharedMaterial()->shaderName(), "Standard");
  EXPECT_FALSE(renderer->sharedMaterial()->mainTexture()) << "no texture given, none set";

  // Reset first, or the object from the call above would satisfy the check even if this callback
  // never ran.
  built = nullptr;
  Loader().LoadObj(Bytes("# caf\xC3\xA9\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"),
                   [&](SceneObject* o) { built = o; });
  EXPECT_NE(built, nullptr) << "non-ASCII bytes in a comment do not matter";
  // A try block in place of EXPECT_THROW, because the message is inspected too. ADD_FAILURE covers
  // the case where nothing is thrown.
  try {
    Loader().LoadObj(Bytes("v 0 0 0\xC3\xA9\nv 1 0 0\nv 0 1 0\nf 1 2 3"), [](SceneObject*) {});
    ADD_FAILURE() << "a number with non-ASCII bytes must not read";
  } catch (const ObjLoader::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("\"0??\""), std::string::npos)
        << "the byte variants read each non-ASCII byte as \"?\": " << e.what();
  }
}

TEST_F(ObjLoaderTest, BytesWithTextureAndNoFaces) {
  auto texture = std::make_shared<platform::render::Texture2D>(2, 2);
  SceneObject* built = nullptr;
  // The three corners share one uv but have different positions, so they stay three vertices, and
  // the mesh holds three uv entries.
  Loader().LoadObj(Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1"), texture,
                   [&](SceneObject* o) { built = o; });
  ASSERT_NE(built, nullptr);
  auto* renderer = built->GetComponent<platform::render::MeshRenderer>();
  // Shared pointers compare by address, so the material must hold this very texture and not a
  // copy.
  EXPECT_EQ(renderer->sharedMaterial()->mainTexture(), texture) << "the given texture is the main texture";
  EXPECT_EQ(built->GetComponent<platform::render::MeshFilter>()->sharedMesh()->uv().size(), 3u);

  int calls = 0;
  // Starts at a made-up non-null address so that a callback with null can be told from no change.
  // It is compared but never read through.
  SceneObject* none = reinterpret_cast<SceneObject*>(1);
  Loader().LoadObj(Bytes("# only positions\nv 0 0 0\n"), [&](SceneObject* o) {
    none = o;
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(none, nullptr) << "a file without faces gives no object";
  // The text has a valid face, so the read succeeds and gets as far as having an object to hand
  // over.
  EXPECT_NO_THROW(Loader().LoadObj(Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"), nullptr))
      << "a callback that is none is not called";
}

// Starts four loads that differ in what fails: nothing, the OBJ request, the texture request, or
// the parsing.
TEST_F(ObjLoaderTest, UrlVariantFetchesTextAndTexture) {
  server_.Put("m/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
  // The 4 by 2 size serves as a mark: the width checked later shows that the material holds this
  // picture.
  server_.Put("m/tex.png", PngBytes(4, 2, platform::engine::Color(1, 0, 0, 1)));
  // One position but a face naming 2 and 3, so the request succeeds and the failure comes from the
  // parser.
  server_.Put("m/bad.obj", "v 0 0 0\nf 1 2 3\n");

  // The flag separates "called with null", expected for a failed request, from "not called",
  // expected for a malformed text. The pointer alone could not show the difference.
  struct Outcome {
    bool called = false;
    SceneObject* object = nullptr;
  };
  Outcome ok, missing, badTexture, malformed;
  // Makes a callback bound to one outcome by reference, so the outcomes must outlive the loads
  // that write to them.
  auto into = [](Outcome& o) {
    return [&o](SceneObject* object) {
      o.called = true;
      o.object = object;
    };
  };
  Loader().LoadObj(server_.Url("m/tri.obj"), server_.Url("m/tex.png"), into(ok));
  // Neither none.obj nor none.png was put on the server, so these requests fail. The empty texture
  // address here means that no picture is asked for.
  Loader().LoadObj(server_.Url("m/none.obj"), "", into(missing));
  Loader().LoadObj(server_.Url("m/tri.obj"), server_.Url("m/none.png"), into(badTexture));
  Loader().LoadObj(server_.Url("m/bad.obj"), "", into(malformed));
  // The malformed load is left out of the condition because it is expected not to call back, and
  // waiting for it would never succeed.
  ASSERT_TRUE(RunUntil([&] { return ok.called && missing.called && badTexture.called; }));
  // Extra frames give a wrong late callback of the malformed load time to show up before the check
  // that there was none.
  Frames(5);

  ASSERT_NE(ok.object, nullptr);
  auto texture = ok.object->GetComponent<platform::render::MeshRenderer>()->sharedMaterial()->mainTexture();
  ASSERT_TRUE(texture) << "the fetched picture is the main texture";
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(missing.object, nullptr) << "a failed OBJ request calls back with none";
  EXPECT_TRUE(LoggedStartingWith("HTTP/")) << "the client's error description is logged";
  ASSERT_NE(badTexture.object, nullptr) << "a failed texture request still builds the object";
  EXPECT_FALSE(
      badTexture.object->GetComponent<platform::render::MeshRenderer>()->sharedMaterial()->mainTexture());
  EXPECT_TRUE(LoggedStartingWith(" @ ! load file  texture  +" + server_.Url("m/none.png") + " error : "));
  EXPECT_FALSE(malformed.called) << "a malformed text ends the routine without a callback";
  // Unlike the byte variant, which throws to its caller, the URL variant reports a parse error
  // through the log.
  EXPECT_TRUE(LoggedStartingWith("ObjLoader read error: "));
}

}  // namespace
