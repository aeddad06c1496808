// A downloaded OBJ model, as the OBJ reader takes its bytes: read into mesh arrays and built into an
// object with a mesh filter and renderer.
//
// What must hold: a read ends with the object (none for a file without positions), exactly one callback,
// or with the reader's FormatError and no callback; the mesh arrays are consistent (triangles of indices
// into the vertices, one texture coordinate and one normal a vertex when the file has them); and the arrays
// written back as an OBJ text read back to the same arrays.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/FuzzCheck.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "world/ObjLoader.h"

using Virelia::Utility::ObjLoader;

namespace {

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// The arrays as an OBJ text: one vertex a line, every corner naming the same index for position, texture
// and normal.
std::string Write(const ObjLoader::ResultData& r) {
  std::string out;
  for (const auto& v : r.vertexArray)
    out += "v " + Number(v.x) + " " + Number(v.y) + " " + Number(v.z) + "\n";
  if (r.uvArray)
    for (const auto& t : *r.uvArray)
      out += "vt " + Number(t.x) + " " + Number(t.y) + "\n";
  if (r.normalArray)
    for (const auto& n : *r.normalArray)
      out += "vn " + Number(n.x) + " " + Number(n.y) + " " + Number(n.z) + "\n";
  for (std::size_t i = 0; i + 2 < r.triangleArray.size(); i += 3) {
    out += "f";
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string index = std::to_string(r.triangleArray[i + k] + 1);
      out += " " + index;
      if (r.uvArray || r.normalArray) out += "/" + std::string(r.uvArray ? index : "");
      if (r.normalArray) out += "/" + index;
    }
    out += "\n";
  }
  return out;
}

template <class V>
bool SameVectors(const std::vector<V>& a, const std::vector<V>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(V)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vessa::fuzz::FreshApp app(true);
  auto* loader = &platform::engine::SceneObject::Create("ObjLoader")->AddComponent<ObjLoader>();
  const std::vector<std::uint8_t> bytes(data, data + size);
  int calls = 0;
  platform::engine::SceneObject* built = nullptr;
  try {
    loader->LoadObj(bytes, [&](platform::engine::SceneObject* object) {
      ++calls;
      built = object;
    });
  } catch (const ObjLoader::FormatError&) {
    FUZZ_REQUIRE(calls == 0, "a malformed file calls back never");
    return 0;
  }
  FUZZ_REQUIRE(calls == 1, "a file that reads calls back exactly once");

  // The arrays of the read (the reader's result for the same text: bytes beyond ASCII read as "?"), checked
  // against the built mesh and written back.
  std::string ascii(bytes.size(), '?');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] < 0x80) ascii[i] = static_cast<char>(bytes[i]);
  ObjLoader::ResultData first = loader->ReadObj(ascii);
  const std::size_t vertices = first.vertexArray.size();
  FUZZ_REQUIRE(first.triangleArray.size() % 3 == 0, "the faces are triangles");
  for (int index : first.triangleArray)
    FUZZ_REQUIRE(index >= 0 && static_cast<std::size_t>(index) < vertices, "a triangle names a vertex");
  FUZZ_REQUIRE(!first.uvArray || first.uvArray->size() == vertices, "one texture coordinate a vertex");
  FUZZ_REQUIRE(!first.normalArray || first.normalArray->size() == vertices, "one normal a vertex");
  FUZZ_REQUIRE((built != nullptr) == (vertices > 0), "an object is built exactly when there are vertices");
  if (built) {
    auto* filter = built->GetComponent<platform::render::MeshFilter>();
    FUZZ_REQUIRE(filter != nullptr && filter->sharedMesh() != nullptr, "the object shows the mesh");
    FUZZ_REQUIRE(SameVectors(filter->sharedMesh()->vertices(), first.vertexArray) &&
                     filter->sharedMesh()->triangles() == first.triangleArray,
                 "the mesh holds the positions and triangles read");
  }

  const std::string text = Write(first);
  ObjLoader::ResultData second;
  try {
    second = loader->ReadObj(text);
  } catch (const ObjLoader::FormatError& e) {
    FUZZ_REQUIRE(false, std::string("the arrays written back read: ") + e.what() + "\n" + text);
  }
  FUZZ_REQUIRE(SameVectors(first.vertexArray, second.vertexArray), "positions read back");
  FUZZ_REQUIRE(first.triangleArray == second.triangleArray, "triangles read back");
  // Without a vertex nothing tells a file with "vt" or "vn" lines from one without.
  const auto none = std::vector<platform::engine::Vector2>();
  const auto noNormals = std::vector<platform::engine::Vector3>();
  FUZZ_REQUIRE(SameVectors(first.uvArray.value_or(none), second.uvArray.value_or(none)) &&
                   (vertices == 0 || first.uvArray.has_value() == second.uvArray.has_value()),
               "texture coordinates read back");
  FUZZ_REQUIRE(SameVectors(first.normalArray.value_or(noNormals), second.normalArray.value_or(noNormals)) &&
                   (vertices == 0 || first.normalArray.has_value() == second.normalArray.has_value()),
               "normals read back");
  return 0;
}
