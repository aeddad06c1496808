// A mesh as a content bundle holds it: vertex arrays and one index list (triangles) per sub-mesh. Decoded
// data for the render layer to turn into its mesh type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::io {

struct BundleMesh {
  std::string name;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<float, 3>> normals;          // empty or one per vertex
  std::vector<std::array<float, 2>> uv;               // empty or one per vertex
  std::vector<std::array<float, 4>> colors;           // empty or one per vertex (RGBA 0..1)
  std::vector<std::vector<std::uint32_t>> submeshes;  // triangle index lists, each index < vertices.size()
};

}  // namespace platform::io
