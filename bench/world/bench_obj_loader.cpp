// The OBJ model reader on a 1,000,000-face text (a 500 x 1000 quad grid with texture coordinates and
// normals, quads split in the reader) against splitting the same text into lines, and the object build
// from the read arrays.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "world/ObjLoader.h"

namespace {

using Virelia::Utility::ObjLoader;

// A grid of (columns x rows) quads: 2 * columns * rows triangles.
std::string GridObj(int columns, int rows) {
  std::string text = "# grid\n";
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      text += "v " + std::to_string(c) + " 0 " + std::to_string(r) + "\n";
      text += "vt " + std::to_string(c / static_cast<float>(columns)) + " " +
              std::to_string(r / static_cast<float>(rows)) + "\n";
    }
  text += "vn 0 1 0\n";
  auto at = [columns](int c, int r) { return std::to_string(r * (columns + 1) + c + 1); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      text += "f";
      for (auto [cc, rr] :
           {std::pair{c, r}, std::pair{c, r + 1}, std::pair{c + 1, r + 1}, std::pair{c + 1, r}}) {
        const std::string i = at(cc, rr);
        text += " " + i + "/" + i + "/1";
      }
      text += "\n";
    }
  return text;
}

const std::string& MillionFaces() {
  static const std::string text = GridObj(1000, 500);
  return text;
}

void BM_ObjRead1MFaces(benchmark::State& state) {
  platform::engine::Engine engine;
  auto& loader = platform::engine::SceneObject::Create("loader")->AddComponent<ObjLoader>();
  const std::string& text = MillionFaces();
  for (auto _ : state) {
    auto result = loader.ReadObj(text);
    benchmark::DoNotOptimize(result.triangleArray.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjRead1MFaces)->Unit(benchmark::kMillisecond);

// The floor: walking the same text line by line without reading anything.
void BM_ObjLinesOnly1MFaces(benchmark::State& state) {
  const std::string& text = MillionFaces();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ObjLinesOnly1MFaces)->Unit(benchmark::kMillisecond);

void BM_ObjBuild1MFaces(benchmark::State& state) {
  platform::engine::Engine engine;
  auto& loader = platform::engine::SceneObject::Create("loader")->AddComponent<ObjLoader>();
  const ObjLoader::ResultData result = loader.ReadObj(MillionFaces());
  for (auto _ : state) {
    auto* object = ObjLoader::BuildObject(result);
    benchmark::DoNotOptimize(object);
    state.PauseTiming();
    platform::engine::EngineObject::DestroyImmediate(object);
    engine.RunFrame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ObjBuild1MFaces)->Unit(benchmark::kMillisecond);

}  // namespace
