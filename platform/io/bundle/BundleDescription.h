// Reads a bundle description (what the vessa-bundle tool builds from) into a ContentBundleWriter. The
// description is JSON; file paths are relative to `baseFolder`:
//   {"bundle": "site_a",
//    "assets": [
//      {"type": "object", "root": <node as in BundleObjectNode.h>},      // or "file": "tree.json"
//      {"type": "mesh", "name": "Box", "vertices": [[x, y, z], ...], "normals": [[...]], "uv": [[u, v]],
//       "colors": [[r, g, b, a]], "submeshes": [[0, 1, 2, ...], ...]},
//      {"type": "material", "name": "Wood", "shader": "Standard", "properties": {...}, "keywords": [...]},
//      {"type": "texture", "name": "WoodTex", "file": "wood.png"},      // PNG or JPEG bytes
//      {"type": "atlas", "name": "atlas_cn", "texture": "AtlasTex", "sprites": [...]},
//      {"type": "bytes", "name": "notes", "file": "notes.txt"}]}        // or "text": "inline text"
// Material and atlas entries have the manifest form of ContentBundle.h. Throws JsonError for a malformed
// description, std::invalid_argument for bad asset data and std::runtime_error for unreadable files.
#pragma once

#include <filesystem>

#include "platform/io/Json.h"
#include "platform/io/bundle/ContentBundleWriter.h"

namespace platform::io {

class BundleDescription {
 public:
  static ContentBundleWriter Read(const ordered_json& description, const std::filesystem::path& baseFolder);
  static ContentBundleWriter ReadFile(const std::filesystem::path& descriptionFile);
};

}  // namespace platform::io
