// Builds content bundles (see BundleFormat.h for the bytes, ContentBundle.h for the manifest): object
// trees, meshes, materials, textures (PNG/JPEG bytes), sprite atlases and raw assets. Used by the
// vessa-bundle tool and by tests that need fixtures. Names are unique within one asset type (an object and
// a mesh may share a name). Not thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/io/Json.h"
#include "platform/io/bundle/BundleAtlas.h"
#include "platform/io/bundle/BundleBytes.h"
#include "platform/io/bundle/BundleMaterial.h"
#include "platform/io/bundle/BundleMesh.h"
#include "platform/io/bundle/BundleObjectNode.h"
#include "platform/io/bundle/BundleTexture.h"

namespace platform::io {

class ContentBundleWriter {
 public:
  explicit ContentBundleWriter(std::string bundleName = "");

  // Each Add throws std::invalid_argument for a duplicate name of the same type or data that is not
  // well-formed (index past the vertices, arrays of different lengths, texture bytes neither PNG nor JPEG).
  void AddObject(const BundleObjectNode& root);  // asset name = root name
  void AddMesh(const BundleMesh& mesh);
  void AddMaterial(const BundleMaterial& material);
  void AddTexture(std::string name, std::vector<std::uint8_t> encoded);
  void AddAtlas(const BundleAtlas& atlas);
  void AddBytes(std::string name, std::vector<std::uint8_t> bytes);

  std::vector<std::uint8_t> Build() const;
  // Build() written atomically.
  bool WriteFile(const std::filesystem::path& path, std::string* error = nullptr) const;

 private:
  void Claim(const std::string& type, const std::string& name);
  std::size_t AddBlob(std::vector<std::uint8_t> bytes);
  template <class T>
  std::size_t AddArrayBlob(const std::vector<T>& values);

  std::string bundleName_;
  ordered_json assets_ = ordered_json::array();
  std::vector<std::vector<std::uint8_t>> blobs_;
  std::vector<std::pair<std::string, std::string>> names_;  // (type, name)
};

}  // namespace platform::io
