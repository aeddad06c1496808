// OBJ model reader: text preparation, line reading, corner merging and the object build.
#include "world/ObjLoader.h"

#include <charconv>
#include <span>
#include <unordered_map>
#include <utility>

#include "foundation/VireLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/HttpClient.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "world/ResourceManager.h"

namespace Virelia::Utility {

namespace {

using platform::engine::SceneObject;

[[noreturn]] void Fail(int lineNumber, const std::string& what) {
  throw ObjLoader::FormatError("OBJ line " + std::to_string(lineNumber) + ": " + what);
}

// A decimal number with a point, whatever the process locale; the whole token must be the number.
float ParseFloat(std::string_view token, int lineNumber) {
  std::string_view digits = token;
  // from_chars accepts no leading plus sign, so "+1.5" is parsed as "1.5".
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing stops at the first character that does not fit, so comparing `end` with the token's
  // end rejects "1.5x"; `ec` rejects values outside the range of float.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    Fail(lineNumber, "not a number: \"" + std::string(token) + "\"");
  return value;
}

// Follows the rules of ParseFloat for whole numbers: "3.0" fails because parsing stops at the
// point. Negative values pass here; ReadLine refuses them.
int ParseInt(std::string_view token, int lineNumber) {
  std::string_view digits = token;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    Fail(lineNumber, "not an index: \"" + std::string(token) + "\"");
  return value;
}

// Replaces each pair of spaces by one space, left to right without overlap, into `out`.
void HalveSpaceRuns(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
}

// Splits into `parts` (cleared first; reused across lines to spare allocations).
void SplitInto(std::string_view text, char separator, std::vector<std::string_view>& parts) {
  parts.clear();
  std::size_t start = 0;
  // Yields one part more than there are separators, so even an empty text gives one empty part and
  // callers may read element 0 unchecked. "5//7" gives "5", "" and "7". The parts are views and
  // last only as long as the text.
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string AsciiText(const std::vector<std::uint8_t>& bytes) {
  std::string text(bytes.size(), '?');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] < 0x80) text[i] = static_cast<char>(bytes[i]);
  return text;
}

// The element of a 1-based list, or a FormatError naming the list.
template <class T>
const T& At(const std::vector<T>& list, int index, const char* what) {
  // An index of 0, which Corner uses for "not given", fails here as well, so the subtraction below
  // cannot wrap. A list of 4 accepts 1 to 4 and returns elements 0 to 3.
  if (index <= 0 || static_cast<std::size_t>(index) > list.size())
    throw ObjLoader::FormatError(std::string("OBJ face: ") + what + " index " + std::to_string(index) +
                                 " outside 1.." + std::to_string(list.size()));
  return list[static_cast<std::size_t>(index) - 1];
}

}  // namespace

// Sorts one line into the lists. Positions, normals and texture coordinates are appended in file
// order, so the n-th one is what a face calls index n. Faces are stored as bare indices;
// BuildArrays resolves them.
void ObjLoader::ReadLine(std::string_view line, int lineNumber) {
  while (!line.empty() &&
         (line.back() == ' ' || line.back() == '\n' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  // Scratch lists reused from line to line (a million-face file would otherwise allocate per line).
  // Process-wide: each thread's scratch, refilled for every line.
  thread_local std::vector<std::string_view> tokens;
  thread_local std::vector<std::string_view> parts;
  thread_local std::vector<Corner> corners;
  SplitInto(line, ' ', tokens);
  // An empty line still has one empty token, which matches no kind and is ignored below.
  const std::string_view kind = tokens[0];
  if (kind == "v" || kind == "vn" || kind == "vt") {
    const std::size_t needed = kind == "vt" ? 2 : 3;
    // The keyword itself counts as a token, hence the + 1. Values beyond the needed ones, such as
    // a third "vt" number, are not read.
    if (tokens.size() < needed + 1)
      Fail(lineNumber, "\"" + std::string(kind) + "\" needs " + std::to_string(needed) + " numbers");
    const float x = ParseFloat(tokens[1], lineNumber);
    const float y = ParseFloat(tokens[2], lineNumber);
    if (kind == "vt") {
      _uvArrayList.push_back({x, y, 0.0f});
      return;
    }
    const float z = ParseFloat(tokens[3], lineNumber);
    (kind == "v" ? _vertexArrayList : _normalArrayList).push_back({x, y, z});
    return;
  }
  if (kind != "f") return;  // comments, objects, groups, materials, smoothing
  corners.clear();
  for (std::size_t t = 1; t < tokens.size(); ++t) {
    SplitInto(tokens[t], '/', parts);
    Corner corner;
    corner.position = ParseInt(parts[0], lineNumber);
    // A field that is absent or empty keeps the index 0: "5//7" is position 5, texture 0, normal
    // 7.
    if (parts.size() > 1 && !parts[1].empty()) corner.texture = ParseInt(parts[1], lineNumber);
    if (parts.size() > 2 && !parts[2].empty()) corner.normal = ParseInt(parts[2], lineNumber);
    if (corner.position < 0 || corner.texture < 0 || corner.normal < 0)
      Fail(lineNumber, "negative indices are not read: \"" + std::string(tokens[t]) + "\"");
    corners.push_back(corner);
  }
  // Fans the polygon around its first corner: n corners give n - 2 triangles, so 1 2 3 4 becomes
  // (1, 2, 3) and (1, 3, 4). Fewer than three corners add nothing.
  for (std::size_t i = 2; i < corners.size(); ++i) {
    _facesVertNormUV.push_back(corners[0]);
    _facesVertNormUV.push_back(corners[i - 1]);
    _facesVertNormUV.push_back(corners[i]);
  }
}

// Collects all lines first and resolves the indices last, so a face may stand before the positions
// it names. Clearing at the start lets one loader read several texts, also after a read that threw
// halfway.
ObjLoader::ResultData ObjLoader::ReadObj(const std::string& text) {
  _vertexArrayList.clear();
  _normalArrayList.clear();
  _uvArrayList.clear();
  _facesVertNormUV.clear();
  // Runs of spaces are halved twice (four spaces read as one separator). Halving never crosses a line, so
  // it is done per line, and only on the rare line that has two spaces in a row.
  std::string once, twice;
  const std::string_view all = text;
  int lineNumber = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find('\n', start);
    const std::string_view line =
        all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.find("  ") == std::string_view::npos) {
      ReadLine(line, ++lineNumber);
    } else {
      HalveSpaceRuns(line, once);
      HalveSpaceRuns(once, twice);
      ReadLine(twice, ++lineNumber);
    }
    // The piece after the last line break is read too, so the final line needs no break of its
    // own.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return BuildArrays();
}

// A mesh vertex has one index for all its values, while an OBJ corner has a separate one per list.
// The first pass numbers the distinct position and texture pairs, the second fetches their values,
// so the vertex arrays that are filled share one length and order.
ObjLoader::ResultData ObjLoader::BuildArrays() {
  const bool hasUv = !_uvArrayList.empty();
  const bool hasNormals = !_normalArrayList.empty();
  // Corners with the same position and texture index share one mesh vertex (the normal index of the
  // corner that starts the vertex wins); vertices are numbered in the order of the corners. Only the corner
  // that starts each vertex is kept: nothing reads the others.
  std::vector<int> firstCorner;
  std::unordered_map<std::uint64_t, int> vertexOf;
  vertexOf.reserve(_facesVertNormUV.size());
  _triangleArray.assign(_facesVertNormUV.size(), 0);
  for (std::size_t c = 0; c < _facesVertNormUV.size(); ++c) {
    const Corner& corner = _facesVertNormUV[c];
    // Position goes in the upper 32 bits and texture in the lower: 5/7 gives 0x0000000500000007,
    // so distinct pairs cannot collide. Without "vt" lines the texture index still separates
    // vertices, though it is not looked up.
    const std::uint64_t key =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(corner.position)) << 32) |
        static_cast<std::uint32_t>(corner.texture);
    // try_emplace keeps the number of a known pair; a new pair gets the next free one. The quad
    // 1/1 2/2 3/3 4/4, stored as six corners, gives firstCorner {0, 1, 2, 5} and triangles {0, 1,
    // 2, 0, 2, 3}.
    auto [it, added] = vertexOf.try_emplace(key, static_cast<int>(firstCorner.size()));
    if (added) firstCorner.push_back(static_cast<int>(c));
    _triangleArray[c] = it->second;
  }
  _vertexArray.clear();
  _uvArray.clear();
  _normalArray.clear();
  _vertexArray.reserve(firstCorner.size());
  if (hasUv) _uvArray.reserve(firstCorner.size());
  if (hasNormals) _normalArray.reserve(firstCorner.size());
  for (const int first : firstCorner) {
    const Corner& corner = _facesVertNormUV[static_cast<std::size_t>(first)];
    _vertexArray.push_back(At(_vertexArrayList, corner.position, "position"));
    if (hasUv) {
      const Vector3& uv = At(_uvArrayList, corner.texture, "texture");
      _uvArray.push_back({uv.x, uv.y});
    }
    if (hasNormals) _normalArray.push_back(At(_normalArrayList, corner.normal, "normal"));
  }
  // The arrays move into the result: a million-face model would otherwise be held twice.
  ResultData result;
  result.vertexArray = std::move(_vertexArray);
  result.triangleArray = std::move(_triangleArray);
  if (hasUv) result.uvArray = std::move(_uvArray);
  if (hasNormals) result.normalArray = std::move(_normalArray);
  // Moving leaves a vector in an unspecified state, so the members are emptied explicitly.
  _vertexArray.clear();
  _triangleArray.clear();
  _uvArray.clear();
  _normalArray.clear();
  return result;
}

SceneObject* ObjLoader::BuildObject(const ResultData& result) {
  // Vertices arise only from face corners, so a text with positions but no triangles also ends
  // here.
  if (result.vertexArray.empty()) return nullptr;
  SceneObject* object = SceneObject::Create("objload").get();
  auto mesh = std::make_shared<platform::render::Mesh>("objload");
  mesh->SetVertices(result.vertexArray);
  mesh->SetTriangles(result.triangleArray);
  if (result.uvArray) mesh->SetUVs(*result.uvArray);
  if (result.normalArray)
    mesh->SetNormals(*result.normalArray);
  else
    mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  auto* filter = object->GetComponent<platform::render::MeshFilter>();
  if (!filter) filter = &object->AddComponent<platform::render::MeshFilter>();
  filter->SetSharedMesh(mesh);
  auto* renderer = object->GetComponent<platform::render::MeshRenderer>();
  if (!renderer) renderer = &object->AddComponent<platform::render::MeshRenderer>();
  auto material = std::make_shared<platform::render::Material>(std::string("Standard"));
  if (result.texture) material->SetMainTexture(result.texture);
  renderer->SetSharedMaterial(material);
  return object;
}

void ObjLoader::LoadObj(const std::string& obj_path, const std::string& tex_path, Callback callback) {
  // The routine takes its paths by value, since it can outlive this call and the caller's strings.
  StartRoutine(LoadRoutine(obj_path, tex_path, std::move(callback)));
}

void ObjLoader::LoadObj(const std::vector<std::uint8_t>& obj,
                        std::shared_ptr<platform::render::Texture2D> texture, Callback callback) {
  // Everything happens inside this call: a FormatError passes through to the caller and the
  // callback is not run.
  ResultData result = ReadObj(AsciiText(obj));
  result.texture = std::move(texture);
  SceneObject* object = BuildObject(result);
  if (callback) callback(object);
}

void ObjLoader::LoadObj(const std::vector<std::uint8_t>& obj, Callback callback) {
  LoadObj(obj, nullptr, std::move(callback));
}

// Fetches and parses the text, then fetches the picture and builds the object. ReadObj fills the
// member lists and moves the arrays out without suspending in between, so two loads running on the
// same loader do not mix their data.
platform::engine::Routine ObjLoader::LoadRoutine(std::string obj_path, std::string tex_path,
                                                 Callback callback) {
  platform::io::HttpClient& client = ResourceManager::Instance()->client();
  auto objRequest = client.SendAsync(platform::io::HttpRequest::Download(obj_path));
  co_await objRequest;
  ResultData result;
  const platform::io::HttpResult& objResult = objRequest->result();
  if (objResult.succeeded()) {
    try {
      result = ReadObj(objResult.body);
    } catch (const FormatError& e) {
      VireLog::LogError(std::string("ObjLoader read error: ") + e.what() + " url: " + obj_path);
      co_return;
    }
  } else {
    // `result` stays empty on this path, so the picture is skipped, BuildObject returns nullptr
    // and the callback learns of the failure.
    VireLog::LogError(objResult.error);
    VireLog::LogError(objResult.body);
  }
  if (result.uvArray && !tex_path.empty()) {
    auto texRequest = client.SendAsync(platform::io::HttpRequest::Download(tex_path));
    co_await texRequest;
    const platform::io::HttpResult& texResult = texRequest->result();
    auto texture = std::make_shared<platform::render::Texture2D>(2, 2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(texResult.body.data());
    std::string refusal;
    // A picture that cannot be fetched or decoded costs only the texture; the object is still
    // built and delivered.
    if (texResult.succeeded() &&
        texture->LoadImage(std::span<const std::uint8_t>(bytes, texResult.body.size()), false, &refusal))
      result.texture = std::move(texture);
    else
      VireLog::LogError(" @ ! load file  texture  +" + tex_path + " error : " +
                        (texResult.succeeded() ? "not a picture: " + refusal : texResult.error));
  }
  co_await platform::engine::NextFixedStep{};
  SceneObject* object = BuildObject(result);
  if (callback) callback(object);
}

}  // namespace Virelia::Utility
