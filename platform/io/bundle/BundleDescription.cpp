/*
 * Turns a JSON description of assets into a filled ContentBundleWriter. ReadFile loads the
 * description and passes its folder to Read, which walks the assets in order and dispatches on
 * their type, taking content from the entry itself or from files relative to that folder. JSON of
 * the wrong shape raises JsonError and an unreadable file std::runtime_error; either one ends the
 * read, so no partly filled writer is returned.
 */
#include "platform/io/bundle/BundleDescription.h"

#include <stdexcept>

#include "platform/io/Files.h"
#include "platform/io/bundle/BundleJson.h"

namespace platform::io {
namespace {

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& base, const std::string& file) {
  auto bytes = Files::ReadBytes(base / file);
  if (!bytes) throw std::runtime_error("cannot read " + (base / file).string());
  return *bytes;
}

// Reads an optional list of N-number rows. A missing key gives an empty list, so a mesh may leave
// out normals, uv or colors, but a key holding something other than an array is an error.
template <std::size_t N>
std::vector<std::array<float, N>> Rows(const ordered_json& asset, const char* key, const std::string& owner) {
  std::vector<std::array<float, N>> out;
  auto it = asset.find(key);
  if (it == asset.end()) return out;
  if (!it->is_array()) throw JsonError(owner + ": \"" + key + "\" must be an array");
  for (const auto& row : *it)
    out.push_back(BundleJson::Floats<N>(row, owner + " " + key));
  return out;
}

BundleMesh ReadMesh(const ordered_json& asset, const std::string& name) {
  const std::string owner = "mesh \"" + name + "\"";
  BundleMesh mesh;
  mesh.name = name;
  mesh.vertices = Rows<3>(asset, "vertices", owner);
  mesh.normals = Rows<3>(asset, "normals", owner);
  mesh.uv = Rows<2>(asset, "uv", owner);
  mesh.colors = Rows<4>(asset, "colors", owner);
  if (auto it = asset.find("submeshes"); it != asset.end()) {
    if (!it->is_array()) throw JsonError(owner + ": \"submeshes\" must be an array");
    for (const auto& list : *it) {
      if (!list.is_array()) throw JsonError(owner + ": each sub-mesh is an array of indices");
      std::vector<std::uint32_t> indices;
      for (const auto& i : list) {
        // The JSON parser stores -1 as signed and 2.0 as floating, so both are refused here rather
        // than converted.
        if (!i.is_number_unsigned()) throw JsonError(owner + ": indices are whole numbers");
        indices.push_back(i.get<std::uint32_t>());
      }
      mesh.submeshes.push_back(std::move(indices));
    }
  }
  return mesh;
}

}  // namespace

ContentBundleWriter BundleDescription::Read(const ordered_json& description,
                                            const std::filesystem::path& base) {
  if (!description.is_object()) throw JsonError("a bundle description is a JSON object");
  std::string bundleName;
  // A missing or non-string name is not an error; the bundle name then stays empty.
  if (auto it = description.find("bundle"); it != description.end() && it->is_string()) bundleName = *it;
  ContentBundleWriter writer(bundleName);
  // The list itself is required, but it may be empty, which gives a writer with no assets added.
  auto assets = description.find("assets");
  if (assets == description.end() || !assets->is_array())
    throw JsonError("a bundle description needs \"assets\"");
  for (const auto& asset : *assets) {
    if (!asset.is_object()) throw JsonError("each asset is a JSON object");
    const std::string type = BundleJson::Text(asset, "type", "asset");
    // Objects are handled before the name is read, because their entry needs no "name" of its own;
    // the node tree is built from the root JSON alone.
    if (type == "object") {
      ordered_json root;
      // A "file" takes precedence over an inline "root", and the whole file is parsed as the root
      // node.
      if (asset.contains("file")) {
        auto text = Files::ReadText(base / BundleJson::Text(asset, "file", "object"));
        if (!text)
          throw std::runtime_error("cannot read " + (base / asset["file"].get<std::string>()).string());
        root = Json::Parse(*text);
      } else {
        root = asset.contains("root") ? asset["root"] : ordered_json();
      }
      writer.AddObject(BundleObjectNode::FromJson(root));
      continue;
    }
    const std::string name = BundleJson::Text(asset, "name", type);
    if (type == "mesh") {
      writer.AddMesh(ReadMesh(asset, name));
    } else if (type == "material") {
      writer.AddMaterial(BundleMaterial::FromJson(asset, name));
    } else if (type == "texture") {
      // The file's bytes are handed over as read, with no image decoding at this point.
      writer.AddTexture(name,
                        ReadFileBytes(base, BundleJson::Text(asset, "file", "texture \"" + name + "\"")));
    } else if (type == "atlas") {
      writer.AddAtlas(BundleAtlas::FromJson(asset, name));
    } else if (type == "bytes") {
      // Inline "text" wins over "file", and its characters become the asset's bytes with no
      // terminator added.
      if (asset.contains("text")) {
        std::string text = BundleJson::Text(asset, "text", "bytes \"" + name + "\"");
        writer.AddBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
      } else {
        writer.AddBytes(name, ReadFileBytes(base, BundleJson::Text(asset, "file", "bytes \"" + name + "\"")));
      }
    } else {
      // An unknown type stops the read instead of being skipped, so a misspelt type cannot
      // silently drop an asset.
      throw JsonError("asset \"" + name + "\": unknown type \"" + type + "\"");
    }
  }
  return writer;
}

ContentBundleWriter BundleDescription::ReadFile(const std::filesystem::path& descriptionFile) {
  auto text = Files::ReadText(descriptionFile);
  if (!text) throw std::runtime_error("cannot read " + descriptionFile.string());
  // For "content/ui.json" the base is "content", so a file entry "a.png" is read from
  // "content/a.png". A bare "ui.json" has an empty parent, which leaves entries relative to the
  // working directory.
  return Read(Json::Parse(*text), descriptionFile.parent_path());
}

}  // namespace platform::io
