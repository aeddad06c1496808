// The OBJ model reader against the reference reader (tinyobjloader, linked into this benchmark only) on
// one generated file of 1,000,000 triangle faces: a 1000 x 500 quad grid of a terrain with texture
// coordinates and normals, each quad written as two "f" lines. Measured: reading the text (ours: lines,
// faces, corner merging and the mesh arrays; the reference: parsing and triangulating), the reference
// followed by the same corner merging into mesh arrays (like for like), and both reading the file from
// disk.
#include <benchmark/benchmark.h>

#if VESSA_HAVE_TINYOBJLOADER

#include <tiny_obj_loader.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/common/RatioGoal.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "world/ObjLoader.h"

namespace {

using Virelia::Utility::ObjLoader;

// Quads across and down; the grid has one more point each way, 1001 x 501 = 501,501 points.
constexpr int kColumns = 1000;
constexpr int kRows = 500;  // 2 * 1000 * 500 = 1,000,000 triangle faces

// A rolling terrain: heights vary so the numbers have the usual spread of digits.
std::string TerrainObj() {
  std::string text = "# terrain grid\no terrain\n";
  // Room for the whole text up front: at most 28 bytes for each of 501,501 positions, 19 for each
  // texture coordinate and 50 for each of 1,000,000 faces come to about 74 MB, so appending never
  // reallocates.
  text.reserve(80u * 1024u * 1024u);
  char line[128];
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c <= kColumns; ++c) {
      const double h = 0.5 * std::sin(c * 0.05) * std::cos(r * 0.07);
      std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", c * 0.5, h, r * 0.5);
      text += line;
    }
  // Texture coordinates follow the same point order as the positions, so one index serves both in
  // the face lines.
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c <= kColumns; ++c) {
      std::snprintf(line, sizeof line, "vt %.5f %.5f\n", c / static_cast<double>(kColumns),
                    r / static_cast<double>(kRows));
      text += line;
    }
  text += "vn 0 1 0\nvn 0.1 0.99 0\n";
  // OBJ indices count from 1, row by row with 1001 points to a row: at(0, 0) is 1 and at(0, 1) is
  // 1002.
  auto at = [](int c, int r) { return r * (kColumns + 1) + c + 1; };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const int a = at(c, r), b = at(c + 1, r), d = at(c, r + 1), e = at(c + 1, r + 1);
      // Neighbouring quads alternate between the two normals, so the corners at a shared grid
      // point differ in normal index and become one vertex only because merging ignores the
      // normal.
      const int n = (r + c) % 2 + 1;
      // The quad is cut along a-e. For c = 0, r = 0 the corners are a = 1, b = 2, d = 1002, e =
      // 1003, giving the triangles 1, 1002, 1003 and 1, 1003, 2 with the same winding.
      std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, n, d, d, n, e, e, n);
      text += line;
      std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, n, e, e, n, b, b, n);
      text += line;
    }
  return text;
}

// Built on the first call and then shared; the benchmarks first reach it before their timed loops,
// so generating the text is not measured.
const std::string& Terrain() {
  static const std::string text = TerrainObj();
  return text;
}

// The same text as a file, written once and removed at exit.
const std::filesystem::path& TerrainFile() {
  struct File {
    std::filesystem::path path;
    File() {
      // The process id keeps two runs at the same time from writing or removing each other's file.
      path = std::filesystem::temp_directory_path() /
             ("vessa-bench-terrain-" + std::to_string(::getpid()) + ".obj");
      // The unnamed stream closes at the end of this statement, so the text is written out before
      // a caller gets the path.
      std::ofstream(path, std::ios::binary) << Terrain();
    }
    ~File() {
      // With an error_code a failed removal does not throw, which inside a destructor would end
      // the program.
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  };
  static const File file;
  return file.path;
}

// Flat arrays in step by vertex number: vertex i owns 3 floats from 3 * i in positions and normals
// and 2 from 2 * i in uv. Three entries of triangles make a face.
struct ReferenceMesh {
  std::vector<float> positions, uv, normals;
  std::vector<int> triangles;
};

// What our reader builds from the corners, from the reference's parse: corners sharing position and
// texture index become one vertex, first corner's normal.
ReferenceMesh MergeCorners(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes) {
  ReferenceMesh mesh;
  std::unordered_map<long long, int> vertexOf;
  std::size_t corners = 0;
  for (const auto& shape : shapes)
    corners += shape.mesh.indices.size();
  // The corner count, 3,000,000 here, is the upper bound for distinct vertices, so the map does
  // not rehash while it fills.
  vertexOf.reserve(corners);
  mesh.triangles.reserve(corners);
  for (const auto& shape : shapes)
    for (const auto& index : shape.mesh.indices) {
      // Position index in the upper 32 bits, texture index in the lower. The mask stops a negative
      // texture index from spreading its sign over the position half.
      const long long key =
          (static_cast<long long>(index.vertex_index) << 32) | (index.texcoord_index & 0xffffffffLL);
      // The candidate number is the count of vertices so far: 6 floats in positions make the next
      // one 2. For a known key try_emplace keeps the old number, which the triangle then reuses.
      auto [it, added] = vertexOf.try_emplace(key, static_cast<int>(mesh.positions.size() / 3));
      if (added) {
        // The indices are used unchecked, which holds because TerrainObj gives each corner a
        // position, a texture and a normal index.
        for (int k = 0; k < 3; ++k)
          mesh.positions.push_back(attrib.vertices[3 * index.vertex_index + k]);
        for (int k = 0; k < 2; ++k)
          mesh.uv.push_back(attrib.texcoords[2 * index.texcoord_index + k]);
        for (int k = 0; k < 3; ++k)
          mesh.normals.push_back(attrib.normals[3 * index.normal_index + k]);
      }
      mesh.triangles.push_back(it->second);
    }
  return mesh;
}

// Fills the caller's attrib and shapes; materials and warnings are dropped, and a failed parse
// marks the benchmark as an error.
void ReferenceRead(benchmark::State& state, std::istream& in, tinyobj::attrib_t& attrib,
                   std::vector<tinyobj::shape_t>& shapes) {
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in)) state.SkipWithError(err.c_str());
}

void BM_ObjLoaderText1MFaces(benchmark::State& state) {
  platform::engine::Engine engine;
  auto& loader = platform::engine::SceneObject::Create("loader")->AddComponent<ObjLoader>();
  const std::string& text = Terrain();
  std::size_t triangles = 0;
  for (auto _ : state) {
    auto result = loader.ReadObj(text);
    triangles = result.triangleArray.size() / 3;
    benchmark::DoNotOptimize(result.vertexArray.data());
  }
  // Should match the reference's counter at 1,000,000; a different number means the two readers
  // did not do the same work.
  state.counters["triangles"] = static_cast<double>(triangles);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjLoaderText1MFaces)->Unit(benchmark::kMillisecond);

void BM_ReferenceText1MFaces(benchmark::State& state) {
  const std::string& text = Terrain();
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Reading uses the stream up, so each pass needs a new one, and its copy of the text falls
    // inside the measured time.
    std::istringstream in(text);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    ReferenceRead(state, in, attrib, shapes);
    // The text names a single object, so its faces are all in the first shape.
    triangles = shapes.empty() ? 0 : shapes[0].mesh.indices.size() / 3;
    benchmark::DoNotOptimize(attrib.vertices.data());
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceText1MFaces)->Unit(benchmark::kMillisecond);

void BM_ReferenceTextAndMerge1MFaces(benchmark::State& state) {
  const std::string& text = Terrain();
  std::size_t vertices = 0;
  for (auto _ : state) {
    std::istringstream in(text);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    ReferenceRead(state, in, attrib, shapes);
    const ReferenceMesh mesh = MergeCorners(attrib, shapes);
    // Merging leaves one vertex for each grid point, 501,501 out of 3,000,000 corners.
    vertices = mesh.positions.size() / 3;
    benchmark::DoNotOptimize(mesh.triangles.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReferenceTextAndMerge1MFaces)->Unit(benchmark::kMillisecond);

void BM_ObjLoaderFile1MFaces(benchmark::State& state) {
  platform::engine::Engine engine;
  auto& loader = platform::engine::SceneObject::Create("loader")->AddComponent<ObjLoader>();
  const auto& path = TerrainFile();
  for (auto _ : state) {
    auto text = platform::io::Files::ReadText(path);
    // The break is needed: SkipWithError does not leave the loop, and there would be no text to
    // read below.
    if (!text) {
      state.SkipWithError("cannot read the terrain file");
      break;
    }
    auto result = loader.ReadObj(*text);
    benchmark::DoNotOptimize(result.triangleArray.data());
  }
  // The file was written in binary mode, so the size in memory is also the size on disk.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Terrain().size()));
}
BENCHMARK(BM_ObjLoaderFile1MFaces)->Unit(benchmark::kMillisecond);

void BM_ReferenceFile1MFaces(benchmark::State& state) {
  // Converted once outside the loop; this LoadObj overload takes a path and opens the file itself
  // on each pass.
  const std::string path = TerrainFile().string();
  for (auto _ : state) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str())) {
      state.SkipWithError(err.c_str());
      break;
    }
    benchmark::DoNotOptimize(attrib.vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Terrain().size()));
}
BENCHMARK(BM_ReferenceFile1MFaces)->Unit(benchmark::kMillisecond);

// Benchmarks are named by string here, so renaming one means changing it here too. Our side
// includes corner merging while the reference only parses; the merged reference is reported
// without a ratio.
VESSA_BENCH_RATIO("OBJ reader on the 1M-face text against tinyobjloader", "BM_ObjLoaderText1MFaces",
                  "BM_ReferenceText1MFaces", 1.0);
VESSA_BENCH_RATIO("OBJ reader on the 1M-face file against tinyobjloader", "BM_ObjLoaderFile1MFaces",
                  "BM_ReferenceFile1MFaces", 1.0);

}  // namespace

#endif  // VESSA_HAVE_TINYOBJLOADER
