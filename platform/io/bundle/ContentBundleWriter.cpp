/*
 * Collects assets in memory and serialises them into one bundle. Typed data goes either straight
 * into the JSON asset list or, for bulk arrays and files, into a list of blobs that the JSON
 * refers to by index. Build then lays the blobs end to end, writes the offset table and joins
 * manifest and blob area. Blobs are never removed or reordered, because the indices already stored
 * in the asset list depend on their positions.
 */
#include "platform/io/bundle/ContentBundleWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "platform/io/Files.h"
#include "platform/io/JpegCodec.h"
#include "platform/io/PngCodec.h"
#include "platform/io/bundle/BundleFormat.h"

namespace platform::io {
namespace {

// AddArrayBlob copies vertex floats and indices as raw memory, so a big-endian host would write
// swapped bytes.
static_assert(std::endian::native == std::endian::little,
              "bundle blobs are written in the host's byte order");

}  // namespace

ContentBundleWriter::ContentBundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {}

// Reserves a (type, name) pair. The Add methods call it after their own checks and before storing
// a blob or asset, so a rejected asset leaves neither a taken name nor an orphaned blob behind.
void ContentBundleWriter::Claim(const std::string& type, const std::string& name) {
  if (name.empty()) throw std::invalid_argument("bundle asset of type " + type + " without a name");
  std::pair<std::string, std::string> key{type, name};
  if (std::find(names_.begin(), names_.end(), key) != names_.end()) {
    throw std::invalid_argument("bundle already holds a " + type + " named \"" + name + "\"");
  }
  names_.push_back(std::move(key));
}

// Returns the position of the new blob, which is the number the manifest stores: the first blob is
// 0, the second 1.
std::size_t ContentBundleWriter::AddBlob(std::vector<std::uint8_t> bytes) {
  blobs_.push_back(std::move(bytes));
  return blobs_.size() - 1;
}

template <class T>
std::size_t ContentBundleWriter::AddArrayBlob(const std::vector<T>& values) {
  std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
  // An empty vector may have a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return AddBlob(std::move(bytes));
}

void ContentBundleWriter::AddObject(const BundleObjectNode& root) {
  Claim("object", root.name);
  assets_.push_back({{"name", root.name}, {"type", "object"}, {"root", root.ToJson()}});
}

void ContentBundleWriter::AddMesh(const BundleMesh& mesh) {
  const std::size_t n = mesh.vertices.size();
  // An optional array is either absent (empty) or has exactly one element per vertex.
  auto sameCount = [n](std::size_t size) { return size == 0 || size == n; };
  if (!sameCount(mesh.normals.size()) || !sameCount(mesh.uv.size()) || !sameCount(mesh.colors.size())) {
    throw std::invalid_argument("mesh \"" + mesh.name + "\": normals, uv and colours need one per vertex");
  }
  for (const auto& indices : mesh.submeshes) {
    if (indices.size() % 3 != 0)
      throw std::invalid_argument("mesh \"" + mesh.name + "\": triangles need 3 indices");
    for (std::uint32_t i : indices) {
      // With 4 vertices, index 3 passes and 4 throws; a mesh without vertices can therefore have
      // no indices.
      if (i >= n) throw std::invalid_argument("mesh \"" + mesh.name + "\": index past the vertices");
    }
  }
  Claim("mesh", mesh.name);
  ordered_json asset = {{"name", mesh.name}, {"type", "mesh"}, {"vertices", AddArrayBlob(mesh.vertices)}};
  // Empty optional arrays get no key at all, rather than a reference to an empty blob.
  if (!mesh.normals.empty()) asset["normals"] = AddArrayBlob(mesh.normals);
  if (!mesh.uv.empty()) asset["uv"] = AddArrayBlob(mesh.uv);
  if (!mesh.colors.empty()) asset["colors"] = AddArrayBlob(mesh.colors);
  ordered_json submeshes = ordered_json::array();
  for (const auto& indices : mesh.submeshes)
    submeshes.push_back(AddArrayBlob(indices));
  asset["submeshes"] = std::move(submeshes);
  assets_.push_back(std::move(asset));
}

void ContentBundleWriter::AddMaterial(const BundleMaterial& material) {
  Claim("material", material.name);
  ordered_json asset = {{"name", material.name}, {"type", "material"}};
  asset.update(material.ToJson());
  assets_.push_back(std::move(asset));
}

void ContentBundleWriter::AddTexture(std::string name, std::vector<std::uint8_t> encoded) {
  std::string format;
  std::optional<std::pair<int, int>> size;
  if (PngCodec::LooksLikePng(encoded)) {
    format = "png";
    // The PNG is decoded only to prove it readable and learn its size; the pixels are dropped and
    // the encoded bytes are stored unchanged. A failed decode leaves the size empty, so the check
    // below throws.
    if (auto image = PngCodec::Decode(encoded, 4)) size = std::pair{image->width, image->height};
  } else if (encoded.size() > 3 && encoded[0] == 0xFF && encoded[1] == 0xD8) {
    format = "jpeg";
    size = JpegCodec::ReadSize(encoded);
  }
  if (format.empty() || !size) {
    throw std::invalid_argument("texture \"" + name + "\": the bytes are no readable PNG or JPEG");
  }
  Claim("texture", name);
  assets_.push_back({{"name", name},
                     {"type", "texture"},
                     {"format", format},
                     {"width", size->first},
                     {"height", size->second},
                     {"blob", AddBlob(std::move(encoded))}});
}

void ContentBundleWriter::AddAtlas(const BundleAtlas& atlas) {
  Claim("atlas", atlas.name);
  ordered_json asset = {{"name", atlas.name}, {"type", "atlas"}};
  asset.update(atlas.ToJson());
  assets_.push_back(std::move(asset));
}

void ContentBundleWriter::AddBytes(std::string name, std::vector<std::uint8_t> bytes) {
  Claim("bytes", name);
  assets_.push_back({{"name", name}, {"type", "bytes"}, {"blob", AddBlob(std::move(bytes))}});
}

// Changes no member, so it can be called repeatedly, with more assets added in between.
std::vector<std::uint8_t> ContentBundleWriter::Build() const {
  ordered_json blobTable = ordered_json::array();
  std::vector<std::uint8_t> area;
  std::size_t total = 0;
  for (const auto& blob : blobs_)
    total += blob.size();
  area.reserve(total);
  for (const auto& blob : blobs_) {
    // The offset must be taken before the insert, while the area still ends where this blob
    // begins. Blobs of 12 and 6 bytes get offsets 0 and 12, with no padding between them.
    blobTable.push_back({{"offset", area.size()}, {"length", blob.size()}});
    area.insert(area.end(), blob.begin(), blob.end());
  }
  ordered_json manifest = {{"format", "vessa-bundle"},
                           {"bundle", bundleName_},
                           {"assets", assets_},
                           {"blobs", std::move(blobTable)}};
  return BundleFormat::Assemble(Json::Dump(manifest), area);
}

bool ContentBundleWriter::WriteFile(const std::filesystem::path& path, std::string* error) const {
  return Files::WriteAtomically(path, Build(), error);
}

}  // namespace platform::io
