// Content bundles: writer and reader round trip, bytes that are no bundle, object trees through the
// component registry, and clones sharing converted assets.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Files.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/BundleDescription.h"
#include "platform/io/bundle/BundleFormat.h"
#include "platform/io/bundle/ContentBundle.h"
#include "platform/io/bundle/ContentBundleWriter.h"

namespace platform::io {
namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;

// What a render layer would make from a bundle mesh.
struct ConvertedMesh {
  std::string name;
  // Taken from the size of the bundle mesh's vertex list when the converter runs, so the
  // four-corner quad gives 4.
  std::size_t vertexCount = 0;
};

// Registered as "MeshHolder" by RegisterTestTypes, which ties the three fields to the keys
// "speed", "label" and "mesh" of a component entry in the JSON. The mesh is a shared pointer, so
// the template, its child and the clones can hold one converted mesh, and the tests compare the
// pointers to prove it.
class MeshHolder : public platform::engine::Component {
 public:
  // Stays null when the JSON value is no asset reference or when no bundle is current while the
  // field is set.
  std::shared_ptr<ConvertedMesh> mesh;
  float speed = 0;
  std::string label;
};

// Fills the global component registry and the converter table, not an object owned by one test. It
// has to run before LoadObject, or "MeshHolder" would be as unknown as "NoSuchComponent". Tests
// that only read the object node with LoadAsset do without it, because they build no components.
void RegisterTestTypes() {
  platform::engine::ComponentRegistry::Global()
      .Register<MeshHolder>("MeshHolder")
      .Field("speed", &MeshHolder::speed)
      .Field("label", &MeshHolder::label)
      .Field("mesh", [](MeshHolder& holder, const platform::engine::ComponentRegistry::Json& value) {
        // Two conditions guard the lookup: the value must name an asset, as {"asset": "Quad"}
        // does, and a bundle must be current at that moment. The setter gets only the holder and
        // the value, so Current() is its way to the bundle.
        auto name = ContentBundle::ReferenceName(value);
        if (name && ContentBundle::Current())
          holder.mesh = ContentBundle::Current()->LoadAsset<ConvertedMesh>(*name);
      });
  // Lets LoadAsset be asked for a type the bundle does not store. The converter loads the stored
  // BundleMesh of the same name and builds the wanted type from it: "Quad" gives
  // ConvertedMesh{"Quad", 4}. A name without a mesh gives a null pointer, which the field above
  // then keeps.
  BundleConverters::Register<ConvertedMesh>([](ContentBundle& bundle, const std::string& name) {
    auto data = bundle.LoadAsset<BundleMesh>(name);
    return data ? std::make_shared<ConvertedMesh>(ConvertedMesh{data->name, data->vertices.size()}) : nullptr;
  });
}

// Encodes four RGBA pixels, 2 by 2: red, green, blue, and white with alpha 128. The tests compare
// stored texture bytes with a fresh call of this function, so they rely on the encoder giving
// equal bytes for equal pixels.
std::vector<std::uint8_t> SmallPng() {
  ImageBuffer image{2, 2, 4, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}};
  return *PngCodec::Encode(image);
}

// A unit square cut into the triangles 0-1-2 and 0-2-3, held in one submesh. Normals and uv have
// four entries like the vertices, and RefusesBrokenData shows that the writer refuses a mesh where
// uv falls short. Tests that need a broken mesh start from a copy of this one.
BundleMesh Quad() {
  BundleMesh mesh;
  mesh.name = "Quad";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.submeshes = {{0, 1, 2, 0, 2, 3}};
  return mesh;
}

// An object tree with one child. Door and Handle both refer to the mesh "Quad", which lets a test
// check that two references share one converted mesh. "NoSuchComponent" is not registered here, so
// building the tree must log one warning and go on. Handle is inactive and sets only its mesh
// field.
BundleObjectNode Door() {
  auto json = Json::Parse(R"({
    "name": "Door", "layer": 3, "tag": "Content", "position": [1, 2, 3], "scale": [2, 2, 2],
    "components": [
      {"type": "MeshHolder", "fields": {"speed": 1.5, "label": "door", "mesh": {"asset": "Quad"}}},
      {"type": "NoSuchComponent", "fields": {"x": 1}}
    ],
    "children": [
      {"name": "Handle", "active": false, "position": [0.5, 0, 0],
       "components": [{"type": "MeshHolder", "fields": {"mesh": {"asset": "Quad"}}}]}
    ]})");
  return BundleObjectNode::FromJson(json);
}

// Serializes one asset of each kind the writer offers here: object, mesh, material, texture, atlas
// and bytes. The names are added in the order RoundTripKeepsEveryAsset expects from AssetNames,
// which is also their sorted order, since capitals sort before small letters. The material names
// "WoodTex" before that texture is added, so a reference may come ahead of its target.
std::vector<std::uint8_t> SampleBundle() {
  ContentBundleWriter writer("sample");
  writer.AddObject(Door());
  writer.AddMesh(Quad());
  BundleMaterial material;
  material.name = "Wood";
  material.shader = "Standard";
  // A list of name and value pairs, so the order belongs to the data and the round trip checks it
  // by index. The value is a variant holding a color, a number or the name of a texture asset.
  material.properties = {{"_Color", BundleMaterial::Color{{1, 0.5f, 0.25f, 1}}},
                         {"_Glossiness", 0.3f},
                         {"_MainTex", BundleMaterial::TextureRef{"WoodTex"}}};
  material.keywords = {"_EMISSION"};
  material.renderQueue = 2450;
  writer.AddMaterial(material);
  writer.AddTexture("WoodTex", SmallPng());
  writer.AddAtlas(BundleAtlas{"atlas_cn", "WoodTex", {{"sign", {0, 0, 2, 1}, {0.5f, 0.5f}}}});
  writer.AddBytes("notes", {'h', 'i'});
  return writer.Build();
}

// Reads the sample back and compares it with what SampleBundle put in. The pointers and sizes that
// later lines depend on are checked with ASSERT, which leaves the test at once, so a missing asset
// is reported instead of being dereferenced.
TEST(ContentBundle, RoundTripKeepsEveryAsset) {
  std::string why;
  auto bundle = ContentBundle::LoadFromMemory(SampleBundle(), &why);
  ASSERT_TRUE(bundle) << why;
  EXPECT_EQ(bundle->name(), "sample");
  EXPECT_EQ(bundle->AssetNames(),
            (std::vector<std::string>{"Door", "Quad", "Wood", "WoodTex", "atlas_cn", "notes"}));

  auto mesh = bundle->LoadAsset<BundleMesh>("Quad");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices, Quad().vertices);
  EXPECT_EQ(mesh->normals, Quad().normals);
  EXPECT_EQ(mesh->uv, Quad().uv);
  EXPECT_EQ(mesh->submeshes, Quad().submeshes);

  auto material = bundle->LoadAsset<BundleMaterial>("Wood");
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shader, "Standard");
  ASSERT_EQ(material->properties.size(), 3u);
  EXPECT_EQ(material->properties[0].first, "_Color") << "properties keep their order";
  // std::get throws when the variant holds another alternative, so a color that came back as a
  // number would fail here too, not only one with other values.
  EXPECT_EQ(std::get<BundleMaterial::Color>(material->properties[0].second).rgba,
            (std::array<float, 4>{1, 0.5f, 0.25f, 1}));
  // 0.3 has no exact binary form, so this equality holds only if the value comes through storage
  // as the very same float.
  EXPECT_EQ(std::get<float>(material->properties[1].second), 0.3f);
  EXPECT_EQ(std::get<BundleMaterial::TextureRef>(material->properties[2].second).asset, "WoodTex");
  EXPECT_EQ(material->keywords, (std::vector<std::string>{"_EMISSION"}));
  EXPECT_EQ(material->renderQueue, 2450);

  auto texture = bundle->LoadAsset<BundleTexture>("WoodTex");
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->format, BundleTexture::Format::Png);
  EXPECT_EQ(texture->bytes, SmallPng()) << "texture bytes are kept as written";
  // SampleBundle passed only a name and the PNG bytes, so the width of 2 has to come out of the
  // image data.
  EXPECT_EQ(texture->width, 2);

  auto atlas = bundle->LoadAsset<BundleAtlas>("atlas_cn");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->texture, "WoodTex");
  ASSERT_EQ(atlas->sprites.size(), 1u);
  EXPECT_EQ(atlas->sprites[0].rect, (std::array<float, 4>{0, 0, 2, 1}));
  EXPECT_EQ(bundle->LoadAsset<BundleBytes>("notes")->text(), "hi");

  auto door = bundle->LoadAsset<BundleObjectNode>("Door");
  ASSERT_TRUE(door);
  EXPECT_EQ(door->layer, 3);
  ASSERT_EQ(door->children.size(), 1u);
  EXPECT_FALSE(door->children[0].active);

  // "Door" exists, but as an object. Asking for it as a mesh gives the same null result as a name
  // that is not there.
  EXPECT_FALSE(bundle->LoadAsset<BundleMesh>("Door")) << "assets are found by name and type";
  EXPECT_FALSE(bundle->LoadAsset<BundleMesh>("Missing"));
}

// A table of inputs that must be refused with a null bundle and a reason, and without an
// exception. Some rows damage a good bundle in one place; others wrap a handwritten manifest with
// BundleFormat::Assemble, so that the framing is right and the checks on the manifest itself are
// reached.
TEST(ContentBundle, BytesThatAreNoBundleGiveNone) {
  const std::vector<std::uint8_t> good = SampleBundle();
  // Works on a copy, so the rows stay independent of each other. The index must lie inside the
  // bundle, as nothing checks it here.
  auto patched = [&](std::size_t at, std::uint8_t value) {
    auto copy = good;
    copy[at] = value;
    return copy;
  };
  // Puts 16 zero bytes behind the manifest as blob data. The offsets and lengths in the rows below
  // are measured against that size.
  auto reassembled = [](const std::string& manifest) {
    return BundleFormat::Assemble(manifest, std::vector<std::uint8_t>(16, 0));
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Worked limits: the blob at offset 8 with length 9 ends at 17, one past the 16 bytes that
  // reassembled() supplies. The corrupted byte has a single bit flipped by the XOR with 0x40, so
  // the total length and the start of the bundle stay right and the damage must be noticed in
  // another way.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"header only, truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
      {"trailing bytes",
       [&] {
         // One byte too many is refused just as one too few is in the row before, so the length
         // has to match exactly.
         auto copy = good;
         copy.push_back(0);
         return copy;
       }()},
      {"foreign (PNG)", SmallPng()},
      {"foreign magic", patched(0, 'X')},
      {"wrong version", patched(8, 2)},
      {"corrupted byte", patched(good.size() - 3, static_cast<std::uint8_t>(good[good.size() - 3] ^ 0x40))},
      {"manifest not JSON", reassembled("{not json")},
      {"manifest of another format", reassembled(R"({"format":"other","assets":[],"blobs":[]})")},
      {"format no text (56 bytes)", BundleFormat::Assemble(R"({"format":1,"assets":[]})", {})},
      {"manifest no object", reassembled(R"(["format","vessa-bundle"])")},
      {"asset list no list", reassembled(R"({"format":"vessa-bundle","assets":{},"blobs":[]})")},
      {"blob past the end",
       reassembled(R"({"format":"vessa-bundle","assets":[],"blobs":[{"offset":8,"length":9}]})")},
      {"index past the vertices",
       reassembled(R"({"format":"vessa-bundle","blobs":[{"offset":0,"length":12},{"offset":12,"length":4}],
                       "assets":[{"name":"m","type":"mesh","vertices":0,"submeshes":[1]}]})")},
      {"object tree nested without end",
       [&] {
         // The first loop opens 300 nested "children" lists and the second closes them again, so
         // the text is well-formed JSON. The refusal therefore has to come from reading the tree,
         // not from a syntax error.
         std::string root = R"({"name":"n")";
         for (int i = 0; i < 300; ++i)
           root += R"(,"children":[{"name":"n")";
         for (int i = 0; i < 300; ++i)
           root += "}]";
         root += "}";
         return reassembled(
             R"({"format":"vessa-bundle","blobs":[],"assets":[{"name":"o","type":"object","root":)" + root +
             "}]}");
       }()},
      {"object without a name",
       reassembled(
           R"({"format":"vessa-bundle","blobs":[],"assets":[{"name":"o","type":"object","root":{}}]})")},
  };
  for (const auto& c : cases) {
    std::string why;
    // Declared outside the macro because EXPECT_NO_THROW runs its statement in a block of its own,
    // and the result is needed after it.
    std::shared_ptr<ContentBundle> bundle;
    EXPECT_NO_THROW(bundle = ContentBundle::LoadFromMemory(c.bytes, &why))
        << c.name << ": answers, never throws";
    EXPECT_FALSE(bundle) << c.name << ": must not load as a bundle";
    EXPECT_FALSE(why.empty()) << c.name << ": the refusal says why";
  }
}

// The unknown "script" entry stands before the valid "bytes" entry, so the loader must go on after
// skipping one: the names then hold only "b". The warning has to quote the type that was skipped.
TEST(ContentBundle, UnknownAssetTypesAreSkippedAndLogged) {
  // LoadFromMemory is given no engine, yet its warning is expected in this engine's log, so the
  // engine has to exist before the load.
  Engine engine;
  std::vector<std::string> warnings;
  int id = engine.log().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType t) {
        if (t == platform::engine::LogType::Warning) warnings.push_back(message);
      });
  auto bytes = BundleFormat::Assemble(
      R"({"format":"vessa-bundle","blobs":[{"offset":0,"length":2}],
          "assets":[{"name":"s","type":"script","code":"rm -rf /"},{"name":"b","type":"bytes","blob":0}]})",
      std::vector<std::uint8_t>{'o', 'k'});
  auto bundle = ContentBundle::LoadFromMemory(bytes);
  // Ends the count with the load itself. It also removes the handler while `warnings` still
  // exists: locals are destroyed in reverse order, so the vector goes before the engine whose log
  // would call the handler.
  engine.log().Unsubscribe(id);
  ASSERT_TRUE(bundle) << "an unknown asset type does not spoil the bundle";
  EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"b"}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("unknown type \"script\""), std::string::npos) << warnings[0];
}

// Follows one object from bundle bytes to a template and on to two clones. The types are
// registered first, then the log is watched across both the load and LoadObject, since the unknown
// component comes to light only when the tree is built.
TEST(ContentBundle, ObjectTreesAreBuiltThroughTheRegistryAndClonesShareAssets) {
  RegisterTestTypes();
  Engine engine;
  std::vector<std::string> warnings;
  int id = engine.log().Subscribe(
      [&](const std::string& message, const std::string&, platform::engine::LogType t) {
        if (t == platform::engine::LogType::Warning) warnings.push_back(message);
      });
  auto bundle = ContentBundle::LoadFromMemory(SampleBundle());
  ASSERT_TRUE(bundle);
  // The mesh setter runs inside this call and finds the bundle through ContentBundle::Current(),
  // which is how the reference to "Quad" resolves.
  auto door = bundle->LoadObject("Door");
  engine.log().Unsubscribe(id);
  ASSERT_TRUE(door);
  EXPECT_TRUE(door->isTemplate()) << "a bundle object is a template, outside every scene";
  EXPECT_EQ(door->layer(), 3);
  EXPECT_EQ(door->tag(), "Content");
  auto* holder = door->GetComponent<MeshHolder>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->speed, 1.5f);
  EXPECT_EQ(holder->label, "door");
  ASSERT_TRUE(holder->mesh) << "asset references resolve through the bundle";
  EXPECT_EQ(holder->mesh->vertexCount, 4u);
  ASSERT_EQ(warnings.size(), 1u) << "the unknown component type is logged once and skipped";
  EXPECT_NE(warnings[0].find("NoSuchComponent"), std::string::npos);
  EXPECT_EQ(bundle->LoadObject("Door"), door) << "the template is built once";
  EXPECT_FALSE(bundle->LoadObject("Quad")) << "a mesh is no object tree";

  auto handle = door->transform().Find("Handle");
  // The child is inactive, and the lookup by name must return it all the same.
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(handle->gameObject().activeSelf());
  // Compares addresses, not contents. The converter makes a new ConvertedMesh on each run, so
  // equal pointers mean that its first result was reused.
  EXPECT_EQ(handle->gameObject().GetComponent<MeshHolder>()->mesh, holder->mesh)
      << "two references to one mesh share it";

  auto first = SceneObject::Instantiate(*door);
  auto second = SceneObject::Instantiate(*door);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name(), "Door(Clone)");
  EXPECT_FALSE(first->isTemplate());
  EXPECT_EQ(first->GetComponent<MeshHolder>()->mesh, holder->mesh) << "clones share the bundle's meshes";
  EXPECT_EQ(second->GetComponent<MeshHolder>()->mesh.get(), holder->mesh.get());
  EXPECT_EQ(first->GetComponent<MeshHolder>()->speed, 1.5f) << "clones copy the fields";
}

// Goes the whole way over the disk: source files, a description that names them relative to the
// folder, the written bundle, and the bundle read back. The process id in the folder name keeps
// test processes that run side by side apart.
TEST(ContentBundle, LoadsFromAFileAndFromADescription) {
  auto folder = std::filesystem::temp_directory_path() / ("vessa-bundle-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(Files::WriteAtomically(folder / "tex.png", SmallPng()));
  ASSERT_TRUE(Files::WriteAtomically(folder / "notes.txt", std::string_view("note text")));
  // A "bytes" asset may take its content from a file or carry it as text, and both forms are read
  // back below. The object entry gives its name only inside "root".
  auto writer = BundleDescription::Read(Json::Parse(R"({
    "bundle": "described",
    "assets": [
      {"type": "object", "root": {"name": "Sign", "components": [{"type": "MeshHolder", "fields": {"speed": 2}}]}},
      {"type": "mesh", "name": "Tri", "vertices": [[0,0,0],[1,0,0],[0,1,0]], "submeshes": [[0,1,2]]},
      {"type": "texture", "name": "Tex", "file": "tex.png"},
      {"type": "bytes", "name": "notes", "file": "notes.txt"},
      {"type": "bytes", "name": "inline", "text": "inline text"}
    ]})"),
                                        folder);
  ASSERT_TRUE(writer.WriteFile(folder / "out.bundle"));
  auto bundle = ContentBundle::LoadFromFile(folder / "out.bundle");
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), "described");
  EXPECT_EQ(bundle->LoadAsset<BundleMesh>("Tri")->submeshes[0], (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(bundle->LoadAsset<BundleTexture>("Tex")->bytes, SmallPng());
  EXPECT_EQ(bundle->LoadAsset<BundleBytes>("notes")->text(), "note text");
  EXPECT_EQ(bundle->LoadAsset<BundleBytes>("inline")->text(), "inline text");
  EXPECT_FALSE(ContentBundle::LoadFromFile(folder / "missing.bundle"));
  EXPECT_FALSE(ContentBundle::LoadFromFile(folder / "tex.png")) << "a picture file is no bundle";
  // The file notes.txt exists and can be read, so the refusal concerns its content. A bad
  // description throws, whereas a bundle file that is missing or foreign gives a null result, as
  // the two lines above show.
  EXPECT_THROW(BundleDescription::Read(
                   Json::Parse(R"({"assets":[{"type":"texture","name":"t","file":"notes.txt"}]})"), folder),
               std::invalid_argument)
      << "texture bytes must be PNG or JPEG";
  std::filesystem::remove_all(folder);
}

// Adds one good mesh and then breaks one property at a time, so that each throw can be put down to
// a single rule.
TEST(ContentBundleWriter, RefusesBrokenData) {
  ContentBundleWriter writer;
  writer.AddMesh(Quad());
  EXPECT_THROW(writer.AddMesh(Quad()), std::invalid_argument) << "names are unique within a type";
  BundleMesh bad = Quad();
  // Needs a new name first: "Quad" is already taken, and the duplicate alone would throw and hide
  // the index check.
  bad.name = "Bad";
  // Four vertices allow the indices 0 to 3, so 9 points past them.
  bad.submeshes = {{0, 1, 9}};
  EXPECT_THROW(writer.AddMesh(bad), std::invalid_argument);
  // Two indices make no whole triangle.
  bad.submeshes = {{0, 1}};
  EXPECT_THROW(writer.AddMesh(bad), std::invalid_argument);
  // Starts over from a good mesh, or the unfinished triangle would cause the next throw instead of
  // the uv list.
  bad = Quad();
  bad.name = "Bad2";
  // Leaves three uv pairs for four vertices.
  bad.uv.pop_back();
  EXPECT_THROW(writer.AddMesh(bad), std::invalid_argument);
  EXPECT_THROW(writer.AddTexture("t", {1, 2, 3}), std::invalid_argument);
}

}  // namespace
}  // namespace platform::io
