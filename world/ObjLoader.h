// OBJ model reader: turns a Wavefront OBJ text (positions, texture coordinates, normals, faces) into a
// displayable object: faces are fan-triangulated, face corners sharing position and texture index become
// one mesh vertex, and the object gets a mesh filter and a mesh renderer with a "Standard" material whose
// main texture is the optional picture. The text and picture can be fetched by URL or the bytes given.
// Coordinates, winding and texture coordinates are used as the file has them.
//
// Malformed input (a number that does not parse, a "v" line with fewer than three numbers, an index of 0,
// a negative or out-of-range index, a corner without texture index in a file with "vt" lines or without
// normal index in a file with "vn" lines) stops the read with ObjLoader::FormatError.
//
// Threads: main thread (a component; the URL variant runs as a routine of it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

namespace platform::engine {
class SceneObject;
}
namespace platform::render {
class Texture2D;
}

namespace Virelia::Utility {

class ObjLoader : public platform::engine::Component {
 public:
  using Vector2 = platform::engine::Vector2;
  using Vector3 = platform::engine::Vector3;
  // Called with the built object, or nullptr when nothing could be read.
  using Callback = std::function<void(platform::engine::SceneObject*)>;

  // A malformed OBJ text; the message names the line (1-based) and what is wrong.
  class FormatError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // One face corner as the file numbers it (1-based; 0 = not given).
  struct Corner {
    int position = 0;
    int texture = 0;
    int normal = 0;
  };

  // The result of one read.
  struct ResultData {
    std::vector<Vector3> vertexArray;
    std::optional<std::vector<Vector3>> normalArray;  // none without "vn" lines
    std::optional<std::vector<Vector2>> uvArray;      // none without "vt" lines
    std::vector<int> triangleArray;
    std::shared_ptr<platform::render::Texture2D> texture;
  };

  // Fetches the OBJ text and (when tex_path is not empty and the text has texture coordinates) the
  // picture, waits for the next fixed step and calls back with the object; a failed OBJ request calls back
  // with nullptr; a malformed text logs the error and ends without a callback.
  void LoadObj(const std::string& obj_path, const std::string& tex_path, Callback callback);
  // Reads the bytes (non-ASCII bytes as "?"), builds the object with the texture (may be nullptr) and calls
  // back at once. Throws FormatError for a malformed text.
  void LoadObj(const std::vector<std::uint8_t>& obj, std::shared_ptr<platform::render::Texture2D> texture,
               Callback callback);
  void LoadObj(const std::vector<std::uint8_t>& obj, Callback callback);

  // Reads an OBJ text into the lists and builds the mesh arrays. Throws FormatError.
  ResultData ReadObj(const std::string& text);
  // The object "objload" for a result, or nullptr when the result has no positions.
  static platform::engine::SceneObject* BuildObject(const ResultData& result);

  // The lists of the latest read.
  std::vector<Vector3> _vertexArrayList;
  std::vector<Vector3> _normalArrayList;
  std::vector<Vector3> _uvArrayList;  // z 0
  std::vector<Corner> _facesVertNormUV;
  // The mesh arrays while a read builds them; they move into its result, so they are empty after it.
  std::vector<Vector3> _vertexArray;
  std::vector<Vector2> _uvArray;
  std::vector<Vector3> _normalArray;
  std::vector<int> _triangleArray;

 private:
  void ReadLine(std::string_view line, int lineNumber);
  ResultData BuildArrays();
  platform::engine::Routine LoadRoutine(std::string obj_path, std::string tex_path, Callback callback);
};

}  // namespace Virelia::Utility
