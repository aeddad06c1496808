/*
 * Turns one JSON site description into a directory of content: bundle descriptions, world
 * manifests, pictures, media and recognition files. The constructor checks the site-wide keys and
 * each world's name, origin and area; the other entries are checked as the builders reach them, so
 * Generate can throw after it has written part of its output. The const builders return Json and
 * touch no files, while Generate writes the results, queues each bundle and runs the bundle
 * program over the queue last. Names tie the parts together: manifests, meshes, materials, sprites
 * and file names are matched by text, so a rename has to be made on both sides.
 */
#include "tools/site/SiteGenerator.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/ImageBuffer.h"
#include "platform/io/JpegCodec.h"
#include "platform/io/PngCodec.h"
#include "standins/trevane/scenario/ObjectClassColour.h"
#include "standins/trevane/scenario/ObjectDatabaseFormat.h"
#include "tools/projection/UtmProjection.h"

namespace vessa::tools {
namespace {

using Json = SiteGenerator::Json;
using Projection = vessa::tools::UtmProjection;
constexpr double kPi = 3.14159265358979323846;

// Sprites of the picture atlases: pixels, and the sign's size in units at 100 pixels a unit.
constexpr int kSpriteWidth = 256;
constexpr int kSpriteHeight = 192;
// A sprite at scale 1 measures 2.56 by 1.92 units. DigitalBundle divides a sign's size by these to
// get its scale and uses them unscaled for the click collider.
constexpr float kSpriteUnitsX = kSpriteWidth / 100.0f;
constexpr float kSpriteUnitsY = kSpriteHeight / 100.0f;

// Since this cannot return, the readers below can test, call it and then go on using the value
// without an else branch.
[[noreturn]] void Malformed(const std::string& what) {
  throw std::runtime_error("site file: " + what);
}

// Returns a reference into the caller's object, so it is valid only while that object lives. The
// key is tested first because indexing a const Json needs the key to exist.
const Json& Member(const Json& object, const char* key, const std::string& owner) {
  if (!object.is_object() || !object.contains(key)) Malformed(owner + " needs \"" + key + "\"");
  return object[key];
}

// Accepts whole and fractional numbers alike. Callers that need an int cast the result, which cuts
// off the fraction: 51.7 becomes 51.
double Number(const Json& object, const char* key, const std::string& owner) {
  const Json& v = Member(object, key, owner);
  if (!v.is_number()) Malformed(owner + " \"" + key + "\" must be a number");
  return v.get<double>();
}

// An empty text passes; where a name must not be empty, as for worlds and regions, the caller
// tests that itself.
std::string Text(const Json& object, const char* key, const std::string& owner) {
  const Json& v = Member(object, key, owner);
  if (!v.is_string()) Malformed(owner + " \"" + key + "\" must be a text");
  return v.get<std::string>();
}

// The length must be exactly N: a position of two numbers is refused where three are asked for,
// instead of being filled up with a zero height.
template <std::size_t N>
std::array<double, N> Numbers(const Json& object, const char* key, const std::string& owner) {
  const Json& v = Member(object, key, owner);
  if (!v.is_array() || v.size() != N)
    Malformed(owner + " \"" + key + "\" must hold " + std::to_string(N) + " numbers");
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (!v[i].is_number()) Malformed(owner + " \"" + key + "\" must hold numbers");
    out[i] = v[i].get<double>();
  }
  return out;
}

// Reads an optional list. A missing key and a value of another type both give an empty array, so
// such an entry is skipped without an error. The result is a copy; in a range-for it lives until
// the loop ends, but a reference to one of its elements must not be kept beyond the full
// expression elsewhere.
Json Array(const Json& object, const char* key) {
  if (object.contains(key) && object[key].is_array()) return object[key];
  return Json::array();
}

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}

// Model-frame point of a UTM point (east, north) at height h of the world with origin (oE, oN); the same
// map without the origin turns directions.
struct ModelFrame {
  // The origin covers the two horizontal axes only; heights go through unchanged, so callers add
  // the ground height themselves.
  double oE = 0, oN = 0;
  // East becomes -x, north becomes -z and height becomes y. With origin (100, 200), the point east
  // 103, north 205, height 2 becomes (-3, 2, -5). Yaw and the face directions in Box depend on
  // these signs.
  Vec3 Point(double e, double n, double h) const { return {-(e - oE), h, -(n - oN)}; }
  static Vec3 Direction(double e, double n, double up) { return {-e, up, -n}; }
};

// A mesh under construction, in the model frame.
struct MeshData {
  // Vertices, normals and uv run in parallel, one entry of each per vertex; whoever adds to one
  // has to add to all three, as Grid and the panorama sphere do.
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;
  std::vector<std::array<double, 2>> uv;
  // Three indices a triangle, counted from the start of the whole mesh and not from the start of a
  // grid.
  std::vector<std::uint32_t> indices;

  // A grid of cells over the parallelogram p0 + s * u + t * v (0 <= s, t <= 1), facing `normal`.
  void Grid(Vec3 p0, Vec3 u, Vec3 v, int nu, int nv, Vec3 normal) {
    // At least one cell each way keeps the divisions by nu and nv below from dividing by zero.
    nu = std::max(nu, 1);
    nv = std::max(nv, 1);
    // The vertices already present are the offset of this grid's indices, which lets Box append
    // five grids to one mesh. Grids share no vertices, so each face keeps its own normal at the
    // edges.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // Writes (nu + 1) * (nv + 1) vertices row by row, with i running fastest; the index arithmetic
    // below relies on that order.
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        const double s = static_cast<double>(i) / nu, t = static_cast<double>(j) / nv;
        vertices.push_back(p0 + u * s + v * t);
        normals.push_back(normal);
        uv.push_back({s, t});
      }
    const auto row = static_cast<std::uint32_t>(nu + 1);
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        // For a grid of 2 by 1 cells the row is 3, so the second cell has a = 1, b = 2, c = 4, d =
        // 5 and gives the triangles 1, 4, 2 and 2, 4, 5. The normal is stored as passed and does
        // not steer the winding, so u and v must be chosen to agree with it.
        const std::uint32_t a = base + j * row + i, b = a + 1, c = a + row, d = c + 1;
        // Clockwise seen from the side the normal points to (for v x u along the normal), as the
        // left-handed scene draws front faces and mesh colliders are hit.
        indices.insert(indices.end(), {a, c, b, b, c, d});
      }
  }

  Json ToAsset(const std::string& name) const {
    Json v = Json::array(), n = Json::array(), t = Json::array();
    // Rounds to a tenth of a millimetre for lengths in metres, which also keeps the JSON numbers
    // short.
    auto round = [](double x) { return std::round(x * 1e4) / 1e4; };
    for (const auto& p : vertices)
      v.push_back({round(p.x), round(p.y), round(p.z)});
    for (const auto& p : normals)
      n.push_back({round(p.x), round(p.y), round(p.z)});
    for (const auto& p : uv)
      t.push_back({round(p[0]), round(p[1])});
    // All indices go into a single submesh, in line with the single material that MeshNode gives
    // each renderer.
    return Json{{"type", "mesh"}, {"name", name}, {"vertices", v},
                {"normals", n},   {"uv", t},      {"submeshes", Json::array({indices})}};
  }
};

int Cells(double length, double cell) {
  // A cell size of 0 asks for one undivided cell, which is how low detail is requested. Otherwise
  // the count is rounded up: 10.2 m in metre cells gives 11. The small tolerance stops a quotient
  // such as 3.0000000000000004 from adding a fourth cell.
  return cell <= 0 ? 1 : std::max(1, static_cast<int>(std::ceil(length / cell - 1e-9)));
}

// A box over the UTM rectangle [e0, e1] x [n0, n1] from height h0 to h1: the top and four sides (the
// bottom stands on the ground and is never seen), cut into cells of about `cell` metres.
MeshData Box(const ModelFrame& f, double e0, double n0, double e1, double n1, double h0, double h1,
             double cell) {
  MeshData m;
  // The spans are expected to be positive. A reversed one would turn the walking direction, and
  // with it the winding, against the normals given below. A box of 10 x 4 x 3 m in metre cells has
  // 40 cells on top and 30 + 12 + 30 + 12 on the sides, so 248 triangles; with cell 0 it has 10.
  const double de = e1 - e0, dn = n1 - n0, dh = h1 - h0;
  // Top.
  m.Grid(f.Point(e0, n0, h1), ModelFrame::Direction(de, 0, 0), ModelFrame::Direction(0, dn, 0),
         Cells(de, cell), Cells(dn, cell), ModelFrame::Direction(0, 0, 1));
  // South, east, north and west faces, each walked so that it faces out.
  m.Grid(f.Point(e0, n0, h0), ModelFrame::Direction(de, 0, 0), ModelFrame::Direction(0, 0, dh),
         Cells(de, cell), Cells(dh, cell), ModelFrame::Direction(0, -1, 0));
  // Each wall starts at the corner where the previous one ended and walks on round the rectangle,
  // south-west to south-east to north-east to north-west. That keeps the cross product of "up" and
  // the walking direction pointing outwards on all four.
  m.Grid(f.Point(e1, n0, h0), ModelFrame::Direction(0, dn, 0), ModelFrame::Direction(0, 0, dh),
         Cells(dn, cell), Cells(dh, cell), ModelFrame::Direction(1, 0, 0));
  m.Grid(f.Point(e1, n1, h0), ModelFrame::Direction(-de, 0, 0), ModelFrame::Direction(0, 0, dh),
         Cells(de, cell), Cells(dh, cell), ModelFrame::Direction(0, 1, 0));
  m.Grid(f.Point(e0, n1, h0), ModelFrame::Direction(0, -dn, 0), ModelFrame::Direction(0, 0, dh),
         Cells(dn, cell), Cells(dh, cell), ModelFrame::Direction(-1, 0, 0));
  return m;
}

// A flat area over the UTM rectangle at height h.
MeshData Flat(const ModelFrame& f, double e0, double n0, double e1, double n1, double h, double cell) {
  MeshData m;
  // The same corner, directions and normal as the top face of Box, so the area faces up.
  m.Grid(f.Point(e0, n0, h), ModelFrame::Direction(e1 - e0, 0, 0), ModelFrame::Direction(0, n1 - n0, 0),
         Cells(e1 - e0, cell), Cells(n1 - n0, cell), ModelFrame::Direction(0, 0, 1));
  return m;
}

// Rotation (x, y, z, w) about the vertical by `facing` degrees: a picture, seen from its -z side, then
// faces the compass bearing `facing` (clockwise from north), where its viewers stand.
Json Yaw(double facing) {
  // A quaternion takes half the angle, hence 360 and not 180 in the divisor. Facing 90 gives (0,
  // 0.7071, 0, 0.7071). Facing 0 is the identity: the picture's -z side already looks north,
  // because ModelFrame maps north to -z.
  const double half = facing * kPi / 360.0;
  return Json::array({0.0, std::sin(half), 0.0, std::cos(half)});
}

// Uses the same rounding as MeshData::ToAsset, so object positions and mesh vertices have equal
// precision.
Json Position(Vec3 p) {
  auto round = [](double x) { return std::round(x * 1e4) / 1e4; };
  return Json::array({round(p.x), round(p.y), round(p.z)});
}

// The mesh and the material are referred to by asset name alone. The builder that calls this has
// to put assets with exactly these names into the same bundle.
Json MeshNode(const std::string& name, const std::string& mesh, const std::string& material, bool isStatic) {
  return Json{{"name", name},
              {"static", isStatic},
              {"components",
               Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", {{"asset", mesh}}}}}},
                            Json{{"type", "MeshRenderer"},
                                 {"fields", {{"materials", Json::array({Json{{"asset", material}}})}}}}})}};
}

// Colour parts run from 0 to 1 with alpha last, unlike the colours of pictures and panoramas in
// the site file, which run to 255.
Json Material(const std::string& name, std::array<double, 4> color) {
  return Json{{"type", "material"},
              {"name", name},
              {"shader", "Standard"},
              {"properties", {{"_Color", {{"color", color}}}}}};
}

// The picture of a sprite: its colour (tinted for the atlas language), a light border, diagonal stripes.
platform::io::ImageBuffer Picture(const Json& picture, const std::array<double, 3>& tint,
                                  const std::string& owner) {
  const auto color = Numbers<3>(picture, "color", owner);
  // Optional; without it, or with 0, the picture is plain.
  const int stripes = picture.contains("stripes") ? picture["stripes"].get<int>() : 0;
  platform::io::ImageBuffer image;
  image.width = kSpriteWidth;
  image.height = kSpriteHeight;
  image.channels = 4;
  image.pixels.resize(image.rowBytes() * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Addresses the pixel as tightly packed rows of four bytes, which has to agree with the
      // rowBytes used for the allocation above.
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      const bool border = x < 8 || y < 8 || x >= image.width - 8 || y >= image.height - 8;
      // Diagonal bands 24 pixels wide, of which one in stripes + 1 is light. With 2 stripes, x + y
      // from 0 to 23 and from 72 to 95 are light and the two bands between are plain, so a larger
      // number spaces the stripes further apart. Testing stripes > 0 first also keeps the modulus
      // from being zero.
      const bool stripe = stripes > 0 && ((x + y) / 24) % (stripes + 1) == 0;
      for (int c = 0; c < 3; ++c) {
        double v = border ? 245.0 : color[c] * tint[c];
        // Mixes 40 percent white into the colour: 100 becomes 60 + 102 = 162. The border is left
        // out so that it stays even all round.
        if (stripe && !border) v = v * 0.6 + 255.0 * 0.4;
        // The clamp is needed because a tint above 1 can push a part over 255, which would not fit
        // the byte.
        p[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      }
      p[3] = 255;
    }
  return image;
}

// Creates the folder first, so callers can name any path below the output directory without
// preparing it. A failed write becomes an exception and ends the whole run.
void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  if (!platform::io::Files::WriteAtomically(path, text))
    throw std::runtime_error("cannot write " + path.string());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  if (!platform::io::Files::WriteAtomically(path, bytes))
    throw std::runtime_error("cannot write " + path.string());
}

// A small MP4 file: an "ftyp" box and a "free" box naming the video (the media layer reads no frames).
std::vector<std::uint8_t> Mp4(const std::string& key) {
  std::vector<std::uint8_t> out;
  auto u32 = [&out](std::uint32_t v) {
    // Most significant byte first, the byte order of box sizes in MP4 files.
    for (int s = 24; s >= 0; s -= 8)
      out.push_back(static_cast<std::uint8_t>(v >> s));
  };
  auto text = [&out](const std::string& t) { out.insert(out.end(), t.begin(), t.end()); };
  // The size counts the whole box: 4 bytes of size, 4 of type, 4 of major brand, 4 of minor
  // version and 8 for the two compatible brands make 24. Adding a brand means raising this number
  // by 4.
  u32(24);
  text("ftyp");
  text("isom");
  u32(0x200);
  text("isomiso2");
  // The 8 is the box's own size and type fields; a key of 5 characters gives a box of 13 bytes. A
  // "free" box is padding to an MP4 reader, so the key can sit there and still tell the files
  // apart.
  u32(static_cast<std::uint32_t>(8 + key.size()));
  text("free");
  text(key);
  return out;
}

// An MPEG-1 layer III audio file of silent frames (128 kbit/s, 44.1 kHz), `seconds` long: what the
// media layer accepts as MPEG audio (it decodes no samples).
std::vector<std::uint8_t> Mp3(double seconds) {
  // The exact quotient is about 417.96; integer arithmetic cuts it to 417, and every frame here
  // has that one length.
  constexpr std::size_t kFrameBytes = 417;  // 144 * 128000 / 44100
  constexpr double kFrameSeconds = 1152.0 / 44100.0;
  // The added frame makes up for the cut fraction, so the audio is not shorter than asked. One
  // second is 38.28 frames, so 39 are written: 16263 bytes, about 1.02 s. The length must not be
  // negative, which Generate ensures by calling this for positive values only.
  const auto frames = static_cast<std::size_t>(seconds / kFrameSeconds) + 1;
  std::vector<std::uint8_t> out;
  out.reserve(frames * kFrameBytes);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t at = out.size();
    // Grows the file by one zeroed frame; just the four header bytes are then filled in, and the
    // zeros that remain are the silence.
    out.resize(at + kFrameBytes, 0);
    out[at] = 0xFF;
    out[at + 1] = 0xFB;
    out[at + 2] = 0x90;
    out[at + 3] = 0x64;
  }
  return out;
}

// A recognition region's files: its 2D model, 3D object database and effect bundle.
std::array<std::string, 3> RegionFiles(const std::string& region) {
  // The order is part of the contract: DetectionConfig and Generate pick the files by index 0, 1
  // and 2. For a region "gate" the last is gate_fx.bundle, which fits the bundle name gate_fx that
  // EffectBundle sets.
  return {region + "_2d.model", region + "_3d.db", region + "_fx.bundle"};
}

// The effect loader cuts this ending off an effect name of the configuration to find the effect's object.
constexpr const char* kEffectNameEnding = ".unity3d";

// The ids of a region's mapping array, checked against its class count.
std::vector<int> Ids(const Json& region, const char* key, int count, const std::string& owner) {
  // The count is an exclusive upper bound: with 3 classes the ids 0, 1 and 2 pass, and with 0
  // classes only an empty array does. Order and duplicates are kept as they stand in the site
  // file.
  const Json& v = Member(region, key, owner);
  if (!v.is_array()) Malformed(owner + " \"" + key + "\" must be an array");
  std::vector<int> ids;
  for (const auto& id : v) {
    // The integer test comes first, so get<int> is not reached for a text or for a fractional
    // number such as 1.5.
    if (!id.is_number_integer() || id.get<int>() < 0 || id.get<int>() >= count)
      Malformed(owner + " \"" + key + "\" must hold ids from 0 to " + std::to_string(count - 1));
    ids.push_back(id.get<int>());
  }
  return ids;
}

// Wraps a path in single quotes for the shell command in Generate. Inside single quotes the shell
// takes everything literally except the quote itself, so that one is written as close, escaped
// quote, reopen: a'b becomes 'a'\''b'.
std::string Quoted(const std::filesystem::path& p) {
  std::string out = "'";
  for (char c : p.string()) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// The content behaviours of a world ("behaviours": a reveal, a double-hour clock, fireworks, a near and far
// switch, a label on the viewer-facing face), built of one unit box mesh ("behaviour_box": x and z from -0.5
// to 0.5, y from 0 to 1) scaled per part. `p` is the behaviour's place (UTM east, north, height above the
// ground); the object trees name each other by path, as the behaviours read them.
Json BehaviourNode(const Json& b, const ModelFrame& frame, double ground, const std::string& owner) {
  // Builds one node tree for the behaviour's kind. The materials and the box mesh it names are
  // added by DigitalBundle, which does so once for all behaviours of a world.
  const std::string name = Text(b, "name", owner + " behaviour");
  const std::string kind = Text(b, "kind", "behaviour " + name);
  const auto p = Numbers<3>(b, "position", "behaviour " + name);
  // Since the unit box stands on y = 0, the position of a part is the middle of its foot and its
  // scale is its size: scale {2, 3, 2} at the origin fills the heights 0 to 3.
  auto box = [](const std::string& part, std::array<double, 3> scale, std::array<double, 3> at,
                const std::string& material) {
    Json node = MeshNode(part, "behaviour_box", material, false);
    node["position"] = Json::array({at[0], at[1], at[2]});
    node["scale"] = Json::array({scale[0], scale[1], scale[2]});
    return node;
  };
  // The two users pass opposite flags: the reveal has its particles active but not playing on
  // awake, a firework rocket is inactive but plays on awake.
  auto particles = [](const std::string& part, bool active, bool playOnAwake) {
    return Json{
        {"name", part},
        {"active", active},
        {"components", Json::array({Json{{"type", "ParticleSystem"},
                                         {"fields", {{"playOnAwake", playOnAwake}, {"loop", true}}}}})}};
  };
  // The first two numbers are absolute UTM metres, while the third counts from the ground, so the
  // ground height is added here.
  Json node{{"name", name}, {"position", Position(frame.Point(p[0], p[1], ground + p[2]))}};
  if (kind == "reveal") {
    // Child 0 the placeholder, child 1 its stand-in (hidden at the reveal), then the panel that grows from a
    // tenth to the scale of its end marker, the marker and the particles.
    Json panel = box("panel", {0.1, 0.1, 0.1}, {0, 3.5, 0}, "BehaviourPanel");
    // Panel and end marker both begin hidden. They share position and material, so only their
    // scale differs.
    panel["active"] = false;
    Json end = box("panel_end", {1.6, 0.9, 0.05}, {0, 3.5, 0}, "BehaviourPanel");
    end["active"] = false;
    // The component's type comes from the site file here, while the other kinds have theirs fixed
    // in the code. Its fields name the children below by text, so renaming a child means changing
    // the field with it. The occlusion material is referred to from this field alone and sits on
    // no mesh of this tree.
    node["components"] = Json::array({Json{{"type", Text(b, "type", "behaviour " + name)},
                                           {"fields",
                                            {{"defult", "placeholder"},
                                             {"oclusionMat", {{"asset", "Occlusion"}}},
                                             {"paiticle", "particles"},
                                             {"allUi", "panel"},
                                             {"allUi_end", "panel_end"}}}}});
    // The second box is a tenth of a metre smaller on each side and 0.2 m lower than the first, so
    // its walls and top lie inside it and do not share its surfaces.
    node["children"] = Json::array({box("placeholder", {2, 3, 2}, {0, 0, 0}, "BehaviourStone"),
                                    box("standin", {1.8, 2.8, 1.8}, {0, 0, 0}, "BehaviourStone"), panel, end,
                                    particles("particles", true, false)});
  } else if (kind == "clock") {
    // Twelve periods ("shi_00" ... "shi_11"), each with its two fading parts.
    Json periods = Json::array();
    for (int i = 0; i < 12; ++i) {
      // The longest name, "shi_11", takes 6 characters and the terminating zero, so 8 bytes are
      // enough.
      char period[8];
      std::snprintf(period, sizeof period, "shi_%02d", i);
      Json face = box(period, {1.2, 1.2, 0.1}, {0, 2.0, 0}, "BehaviourClock");
      // These two are children of the scaled face, so their numbers are in its local units: a
      // depth of 1.5 under the face's 0.1 comes to 0.15.
      face["children"] =
          Json::array({box("SM_Zi_Shi", {0.5, 0.5, 1.5}, {0, 0.25, -0.5}, "BehaviourClock"),
                       box("Reflection", {1.0, 0.02, 3.0}, {0, -1.6, -1.5}, "BehaviourClock")});
      periods.push_back(face);
    }
    node["components"] = Json::array({Json{{"type", "TheBundTimerControl"}, {"fields", Json::object()}}});
    node["children"] = periods;
  } else if (kind == "fireworks") {
    Json rockets = Json::array();
    // The rockets stand in a row at x = -1.5, 0 and 1.5, all at height 8.
    for (int i = 0; i < 3; ++i) {
      Json rocket = particles("rocket_" + std::to_string(i), false, true);
      rocket["position"] = Json::array({1.5 * (i - 1), 8.0, 0});
      rockets.push_back(rocket);
    }
    node["components"] = Json::array({Json{{"type", "TheBundFireworkControl"}, {"fields", Json::object()}}});
    node["children"] = rockets;
  } else if (kind == "nearFar") {
    // A trigger volume the viewer walks through; the far model shows outside it, the near one inside.
    const auto size = Numbers<3>(b, "size", "behaviour " + name);
    Json farModel = box("far", {0.6, 0.6, 0.6}, {0, 3.0, 0}, "BehaviourStone");
    Json nearModel = box("near", {0.3, 0.3, 0.3}, {0, 2.4, 0}, "BehaviourStone");
    nearModel["active"] = false;
    // The collider's centre is raised by half its height so that the volume stands on the
    // behaviour's position: a size of 4 x 3 x 4 has its centre at 1.5. The far model starts
    // visible and the near one hidden, the state of a viewer who is still outside.
    node["components"] = Json::array(
        {Json{
             {"type", "BoxCollider"},
             {"fields",
              {{"isTrigger", true}, {"size", {size[0], size[1], size[2]}}, {"center", {0, size[1] / 2, 0}}}}},
         Json{{"type", "TriggerShow"}, {"fields", {{"go_Far", "far"}, {"go_Near", "near"}}}}});
    node["children"] = Json::array({farModel, nearModel});
  } else if (kind == "autoLook") {
    // A clickable-layer block whose viewer-facing face carries a label.
    const auto size = Numbers<3>(b, "size", "behaviour " + name);
    // Replaces the node made above, because here the behaviour itself is the box and not a parent
    // of boxes. The position therefore has to be set a second time.
    node = box(name, size, {0, 0, 0}, "BehaviourStone");
    node["position"] = Position(frame.Point(p[0], p[1], ground + p[2]));
    node["layer"] = 12;
    // Centre and size repeat the unit box of the mesh, from y = 0 to 1. The node's scale then
    // stretches both alike, so the real size must not be entered here.
    node["components"].push_back(
        Json{{"type", "BoxCollider"}, {"fields", {{"center", {0, 0.5, 0}}, {"size", {1, 1, 1}}}}});
    node["components"].push_back(Json{{"type", "AutoLook"}, {"fields", {{"m_Viewer", "VireCamera"}}}});
  } else {
    Malformed("behaviour " + name + " has an unknown kind \"" + kind + "\"");
  }
  return node;
}
}  // namespace

SiteGenerator::SiteGenerator(Json site) : site_(std::move(site)) {
  // Tested before anything is read, so that a site which is an array or a plain value gets a
  // message of its own.
  if (!site_.is_object()) Malformed("the site is a JSON object");
  zone_ = static_cast<int>(Number(site_, "utmZone", "the site"));
  utmCode_ = Text(site_, "utmCode", "the site");
  uploadTime_ = Text(site_, "uploadTime", "the site");
  ground_ = Number(site_, "groundHeight", "the site");
  const Json& worlds = Member(site_, "worlds", "the site");
  // An empty list is refused because DigitalBundle takes the first world's origin as the origin of
  // the whole site.
  if (!worlds.is_array() || worlds.empty()) Malformed("\"worlds\" must list at least one world");
  for (const auto& w : worlds) {
    const std::string name = Text(w, "name", "a world");
    // The name becomes a folder below "worlds" and the beginning of bundle and asset names, so a
    // slash or ".." would lead the output out of its place.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
      Malformed("world name \"" + name + "\" must be a plain folder name");
    // The results are dropped: these calls run for their checks. The builders can then index
    // "name" and "area" directly, without testing for them again.
    Numbers<2>(w, "origin", "world " + name);
    Numbers<2>(Member(w, "area", "world " + name), "min", "world " + name + " area");
    Numbers<2>(Member(w, "area", "world " + name), "max", "world " + name + " area");
  }
  // Only the presence of the two keys is checked here; their contents are read when the atlases
  // are built.
  Member(site_, "pictures", "the site");
  Member(site_, "atlases", "the site");
}

SiteGenerator SiteGenerator::FromFile(const std::filesystem::path& siteFile) {
  auto text = platform::io::Files::ReadText(siteFile);
  if (!text) throw std::runtime_error("cannot read " + siteFile.string());
  // The constructor runs inside the try as well, but only the Json library's own exceptions get
  // the file path put in front. A runtime_error from Malformed passes through with its "site file:
  // " text unchanged.
  try {
    return SiteGenerator(Json::parse(*text));
  } catch (const Json::exception& e) {
    throw std::runtime_error(siteFile.string() + ": " + e.what());
  }
}

// A panorama picture: an equirectangular sky of the panorama's colour over a darker ground, with a light
// band at the horizon and a bright mark at the front (left edge of the picture is behind the viewer).
platform::io::ImageBuffer PanoramaPicture(const Json& panorama, const std::string& owner) {
  const auto color = Numbers<3>(panorama, "color", owner);
  // The size is optional and defaults to 1024 x 512, the two-to-one shape of an equirectangular
  // picture. Fractions are cut off below, before the minimum is tested.
  const auto size =
      panorama.contains("size") ? Numbers<2>(panorama, "size", owner) : std::array<double, 2>{1024, 512};
  platform::io::ImageBuffer image;
  image.width = static_cast<int>(size[0]);
  image.height = static_cast<int>(size[1]);
  image.channels = 3;
  if (image.width < 8 || image.height < 4) Malformed(owner + " needs a \"size\" of at least 8 x 4");
  image.pixels.assign(image.rowBytes() * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    // Sampled at the middle of the pixel row, so the picture is symmetric about the horizon: with
    // 512 rows, rows 255 and 256 lie at about +0.002 and -0.002.
    const double up = 1.0 - 2.0 * (y + 0.5) / image.height;  // 1 at the zenith, -1 at the nadir
    // The sky runs from full colour at the zenith down to 0.55 at the horizon, and the ground from
    // 0.55 on to 0.35 at the nadir. Both formulas meet at 0.55, so the shading has no step there.
    const double shade = up >= 0 ? 0.55 + 0.45 * up : 0.35 + 0.2 * (1.0 + up);
    // With 512 rows this takes the 10 rows from 251 to 260. A very low picture may have no row
    // that near the horizon: with 4 rows the nearest lies at 0.25.
    const bool band = std::abs(up) < 0.02;
    for (int x = 0; x < image.width; ++x) {
      // At a width of 1024 the mark covers the 31 columns from 497 to 527. The division is in
      // whole numbers, so a picture less than 64 pixels wide gets no mark.
      const bool mark = band && std::abs(x - image.width / 2) < image.width / 64;
      for (int c = 0; c < 3; ++c) {
        const double v = mark ? 255.0 : band ? 235.0 : color[c] * shade;
        image.pixels[image.rowBytes() * y + x * 3 + c] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
      }
    }
  }
  return image;
}

// Generate calls this twice for each world: with an empty prefix for the file on disk, whose
// addresses are then relative, and with kContentUrl for the resource list.
Json SiteGenerator::RealworldDescription(const Json& world, const std::string& urlPrefix) const {
  const std::string name = world["name"];
  const auto origin = Numbers<2>(world, "origin", "world " + name);
  const auto min = Numbers<2>(world["area"], "min", "world " + name + " area");
  const auto max = Numbers<2>(world["area"], "max", "world " + name + " area");
  Json gps = Json::array(), model = Json::array();
  // Goes round the area from south-west over south-east and north-east to north-west. Both boxes
  // are filled in the same pass, so corner i of one is corner i of the other.
  for (auto [e, n] : {std::pair{min[0], min[1]}, std::pair{max[0], min[1]}, std::pair{max[0], max[1]},
                      std::pair{min[0], max[1]}}) {
    // The hemisphere argument is left at its default, so the site's northings are read as those of
    // a northern zone.
    const auto g = Projection::ToGps({e, n}, zone_);
    // Longitude comes first in the point. Eight decimals of a degree are about a millimetre on the
    // ground.
    gps.push_back({{"point", {std::round(g.longitude * 1e8) / 1e8, std::round(g.latitude * 1e8) / 1e8}}});
    // Model boxes count east and north from the world's origin.
    model.push_back({{"point", {e - origin[0], ground_, n - origin[1]}}});
  }
  // The asset names have to equal the root names that RealworldBundle gives its two objects, and
  // the addresses the bundle names it returns plus ".bundle".
  Json loadList = Json::array({Json{{"assetName", "realworld"},
                                    {"bundleUrl", urlPrefix + "bundles/" + name + "_realworld.bundle"},
                                    {"uploadTime", uploadTime_}},
                               Json{{"assetName", "realworld_lodlow"},
                                    {"bundleUrl", urlPrefix + "bundles/" + name + "_lod.bundle"},
                                    {"uploadTime", uploadTime_}}});
  return Json{{"loadList", loadList},
              {"utm", utmCode_},
              {"utmOffset", {origin[0], origin[1]}},
              {"gpsCoverBox", gps},
              {"modelCoverBox", model}};
}

Json SiteGenerator::DigitalDescription(const Json& world, const std::string& urlPrefix) const {
  const std::string name = world["name"];
  // Built in full for the sake of its two cover boxes; the load list, utm and utmOffset entries of
  // this intermediate are not taken over.
  Json description = RealworldDescription(world, urlPrefix);
  Json loadList = Json::array({Json{{"assetName", "digital"},
                                    {"bundleUrl", urlPrefix + "bundles/" + name + "_digital.bundle"},
                                    {"uploadTime", uploadTime_}}});
  // Each atlas is an entry of its own, but all of them point at the one bundle that AtlasBundle
  // describes.
  for (const auto& [atlas, _] : site_["atlases"].items())
    loadList.push_back(Json{{"assetName", atlas},
                            {"bundleUrl", urlPrefix + "bundles/site_atlas.bundle"},
                            {"uploadTime", uploadTime_}});
  Json out{{"loadList", loadList},
           {"gpsCoverBox", description["gpsCoverBox"]},
           {"modelCoverBox", description["modelCoverBox"]}};
  // The same condition decides in Generate whether the panorama bundle is built, so the list does
  // not name a bundle that was not made.
  if (!Array(world, "panoramas").empty())
    out["loadList"].push_back(Json{{"assetName", "panorama"},
                                   {"bundleUrl", urlPrefix + "bundles/" + name + "_panorama.bundle"},
                                   {"uploadTime", uploadTime_}});
  // The screens decide only whether there is a video list. Its content is every video of the site,
  // not just those this world's screens play.
  if (!Array(world, "screens").empty()) {
    Json videos = Json::array();
    for (const auto& v : Array(site_, "videos"))
      videos.push_back(
          {{"assetName", Text(v, "key", "a video")}, {"bundleUrl", urlPrefix + Text(v, "file", "a video")}});
    out["videoList"] = videos;
  }
  // A world with recognition regions lists the recognition configuration (its address without ".json") and
  // the regions' files for the orchestrator's download table.
  if (!Array(world, "regions").empty()) {
    // These addresses follow the folder that Generate writes to, and the file names come from
    // RegionFiles on both sides.
    const std::string folder = urlPrefix + kDetectionFolder + "/";
    Json detect = Json::array({Json{
        {"assetName", "config"}, {"bundleUrl", folder + "detectionInfo"}, {"uploadTime", uploadTime_}}});
    for (const auto& r : Array(world, "regions"))
      for (const auto& file : RegionFiles(Text(r, "name", "world " + name + " region")))
        detect.push_back(
            Json{{"assetName", file}, {"bundleUrl", folder + file}, {"uploadTime", uploadTime_}});
    out["detectList"] = detect;
  }
  return out;
}

// Unlike object positions, the points keep their absolute UTM numbers. Optional content is left
// out entirely, so a point with neither text, pictures nor audio still has an empty poiContent
// object.
Json SiteGenerator::PoiList(const std::string& urlPrefix) const {
  Json list = Json::array();
  for (const auto& poi : Array(site_, "pois")) {
    const std::string id = Text(poi, "objectId", "a point of interest");
    const std::string owner = "point of interest " + id;
    const auto position = Numbers<3>(poi, "position", owner);
    Json content = Json::object();
    if (poi.contains("description")) content["description"] = Text(poi, "description", owner);
    // The names passed to this helper, the id plus "_bg.png", "_full.png" or ".mp3", must be the
    // ones Generate writes. Whether the picture named in the site file exists is tested there and
    // not here.
    auto file = [&](const std::string& name) {
      return Json{{"downloadURL", urlPrefix + kPoiFolder + "/" + name}};
    };
    Json images = Json::array();
    if (poi.contains("background"))
      images.push_back({{"identifier", "backGroundImage"}, {"originalImageFile", file(id + "_bg.png")}});
    if (poi.contains("fullScreen"))
      images.push_back({{"identifier", "fullScreenImage"}, {"originalImageFile", file(id + "_full.png")}});
    if (!images.empty()) content["imageList"] = images;
    // Generate applies the same test before it writes the audio, so a length of 0 gives neither an
    // entry nor a file.
    if (poi.value("audioSeconds", 0.0) > 0)
      content["audioList"] = Json::array({Json{{"originalAudioFile", file(id + ".mp3")}}});
    list.push_back({{"title", Text(poi, "title", owner)},
                    {"titleKeyword", Text(poi, "titleKeyword", owner)},
                    {"utmX", position[0]},
                    {"utmY", position[1]},
                    {"utmZ", position[2]},
                    {"otherAttrs", {{"objectId", id}}},
                    {"poiContent", content}});
  }
  return list;
}

// Gathers the regions of all worlds into one object keyed by region name. Names therefore have to
// be unique over the whole site: a second region of the same name replaces the first one's entry.
Json SiteGenerator::DetectionConfig() const {
  Json config = Json::object();
  for (const auto& world : site_["worlds"])
    for (const auto& r : Array(world, "regions")) {
      const std::string rname = Text(r, "name", "a region");
      const std::string owner = "region " + rname;
      // The region name becomes the beginning of three file names. Generate calls this method
      // before it writes a region's files, so a name that would leave the folder stops the run
      // first.
      if (rname.empty() || rname.find_first_of("/\\") != std::string::npos ||
          rname.find("..") != std::string::npos)
        Malformed("region name \"" + rname + "\" must be a plain file name");
      const int classes2D = static_cast<int>(Number(r, "classNum2D", owner));
      const int classes3D = static_cast<int>(Number(r, "classNum3D", owner));
      const auto mapping2D = Ids(r, "mapping2D", classes2D, owner);
      const auto mapping3D = Ids(r, "mapping3D", classes3D, owner);
      if (mapping2D.size() != mapping3D.size()) Malformed(owner + " needs mapping arrays of one length");
      Json effects = Json::array();
      // The order of the effects matters: position i belongs to 3D class i. "spark" is stored as
      // "spark.unity3d", while EffectBundle names its object plain "spark".
      for (const auto& e : Array(r, "effects"))
        effects.push_back(e.get<std::string>() + kEffectNameEnding);
      if (static_cast<int>(effects.size()) != classes3D) Malformed(owner + " needs one effect per 3D class");
      const auto files = RegionFiles(rname);
      // The file indices follow the order in RegionFiles.
      config[rname] = Json{{"classNum2D", classes2D},  {"classNum3D", classes3D}, {"file2D", files[0]},
                           {"file3D", files[1]},       {"mapping2D", mapping2D},  {"mapping3D", mapping3D},
                           {"effectBundle", files[2]}, {"effectName", effects}};
    }
  return config;
}

Json SiteGenerator::EffectBundle(const Json& region) const {
  const std::string rname = Text(region, "name", "a region");
  Json assets = Json::array({Material("Effect", {1.0, 0.84, 0.3, 1})});
  MeshData quad;
  // One unit square with the middle of its lower edge at the node's position, facing -z as the
  // screens do.
  quad.Grid({-0.5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, {0, 0, -1});
  assets.push_back(quad.ToAsset(rname + "_effect_quad"));
  // All effects of the region share the quad and the material and differ in name alone. The names
  // must stay without the ending that DetectionConfig adds, since it is cut off before the lookup.
  for (const auto& e : Array(region, "effects")) {
    Json node = MeshNode(e.get<std::string>(), rname + "_effect_quad", "Effect", false);
    node["layer"] = kEffectLayer;
    assets.push_back(Json{{"type", "object"}, {"root", node}});
  }
  return Json{{"bundle", rname + "_fx"}, {"assets", assets}};
}

Json SiteGenerator::RealworldBundle(const Json& world, bool highDetail) const {
  const std::string name = world["name"];
  const std::string owner = "world " + name;
  const auto origin = Numbers<2>(world, "origin", owner);
  const ModelFrame frame{origin[0], origin[1]};
  // High detail cuts surfaces into metre cells (ground two metres); low detail keeps whole faces.
  const double cell = highDetail ? 1.0 : 0.0;
  // Mesh names carry world, part and detail, so the two bundles of a world have no mesh name in
  // common: "hall" in the world "north" gives north_hall and north_hall_low.
  const std::string suffix = highDetail ? "" : "_low";
  Json assets = Json::array();
  assets.push_back(Material("Ground", {0.55, 0.5, 0.42, 1}));
  assets.push_back(Material("Facade", {0.78, 0.74, 0.66, 1}));
  assets.push_back(Material("Danger", {0.2, 0.35, 0.6, 1}));
  Json children = Json::array();

  // The ground is the one required part of a world's model; buildings and danger areas may be
  // missing.
  const Json& ground = Member(world, "ground", owner);
  const auto g0 = Numbers<2>(ground, "min", owner + " ground");
  const auto g1 = Numbers<2>(ground, "max", owner + " ground");
  const std::string groundMesh = name + "_ground" + suffix;
  assets.push_back(
      Flat(frame, g0[0], g0[1], g1[0], g1[1], ground_, highDetail ? 2.0 : 0.0).ToAsset(groundMesh));
  children.push_back(MeshNode("ground", groundMesh, "Ground", true));

  for (const auto& b : Array(world, "buildings")) {
    const std::string bname = Text(b, "name", owner + " building");
    const auto b0 = Numbers<2>(b, "min", "building " + bname);
    const auto b1 = Numbers<2>(b, "max", "building " + bname);
    // The optional base lifts a building off the ground, and its height counts from there: ground
    // 4, base 2 and height 10 give walls from 6 to 16.
    const double base = ground_ + (b.contains("base") ? b["base"].get<double>() : 0.0);
    const double top = base + Number(b, "height", "building " + bname);
    const std::string mesh = name + "_" + bname + suffix;
    assets.push_back(Box(frame, b0[0], b0[1], b1[0], b1[1], base, top, cell).ToAsset(mesh));
    children.push_back(MeshNode(bname, mesh, "Facade", true));
  }

  Json danger = Json::array();
  for (const auto& d : Array(world, "danger")) {
    const std::string dname = Text(d, "name", owner + " danger area");
    const auto d0 = Numbers<2>(d, "min", "danger area " + dname);
    const auto d1 = Numbers<2>(d, "max", "danger area " + dname);
    const std::string mesh = name + "_" + dname + suffix;
    // A hand's breadth above the ground, so a ray from above meets it before the ground.
    assets.push_back(
        Flat(frame, d0[0], d0[1], d1[0], d1[1], ground_ + 0.05, highDetail ? 1.0 : 0.0).ToAsset(mesh));
    danger.push_back(MeshNode(dname, mesh, "Danger", true));
  }
  // The group node is created only when it has children, so a world without danger areas has no
  // empty "danger" object.
  if (!danger.empty()) children.push_back(Json{{"name", "danger"}, {"static", true}, {"children", danger}});

  // Must stay equal to the asset names in the load list of RealworldDescription.
  const std::string rootName = highDetail ? "realworld" : "realworld_lodlow";
  assets.push_back(
      Json{{"type", "object"}, {"root", {{"name", rootName}, {"static", true}, {"children", children}}}});
  return Json{{"bundle", name + (highDetail ? "_realworld" : "_lod")}, {"assets", assets}};
}

Json SiteGenerator::DigitalBundle(const Json& world) const {
  const std::string name = world["name"];
  const std::string owner = "world " + name;
  const auto origin = Numbers<2>(world, "origin", owner);
  const ModelFrame frame{origin[0], origin[1]};
  // Viewer locations are scene positions: they count from the site's origin, the first world's.
  const auto siteOrigin = Numbers<2>(site_["worlds"][0], "origin", "the first world");
  // For the first world the two frames are the same. For a later one they differ by the distance
  // between the origins: with origins at east 1000 and 1500, a point at east 1510 is x = -510 in
  // the scene and x = -10 in the model.
  const ModelFrame sceneFrame{siteOrigin[0], siteOrigin[1]};
  Json assets = Json::array();
  assets.push_back(Material("Screen", {1, 1, 1, 1}));
  Json children = Json::array();

  // Makes the "Sprite1" child that carries the picture itself; `extra` holds further components
  // for it and may be an empty array.
  auto sprite = [](const std::array<double, 2>& size, const Json& extra) {
    Json components = Json::array({Json{{"type", "SpriteRenderer"}, {"fields", Json::object()}}});
    for (const auto& c : extra)
      components.push_back(c);
    // The sprite sits a centimetre towards its viewers, who stand on the -z side. The scale turns
    // the sprite's natural size into the wanted one: 5.12 x 1.92 m becomes {2, 1, 1}.
    return Json{{"name", "Sprite1"},
                {"position", {0, 0, -0.01}},
                {"scale", {size[0] / kSpriteUnitsX, size[1] / kSpriteUnitsY, 1}},
                {"components", components}};
  };

  for (const auto& s : Array(world, "signs")) {
    const std::string sname = Text(s, "name", owner + " sign");
    const auto p = Numbers<3>(s, "position", "sign " + sname);
    const auto size = Numbers<2>(s, "size", "sign " + sname);
    const double facing = Number(s, "facing", "sign " + sname);
    Json fields = Json::object();
    Json extra = Json::array();
    Json child;
    if (s.contains("click")) {
      const std::string method = Text(s["click"], "method", "sign " + sname + " click");
      const std::string args = Text(s["click"], "args", "sign " + sname + " click");
      fields = {{"onClickMethod", method}, {"onClickArgs", args}};
      // The sign hands its action to its children when it is made; the child carries it already, so a
      // tap reaches it however the sign's children come to be.
      extra.push_back(
          {{"type", "DigitalOnClickInfo"}, {"fields", {{"onClickMethod", method}, {"onClickArgs", args}}}});
      // Given in the sprite's unscaled units, because the child's scale applies to its collider
      // too and brings it to the sign's real size.
      extra.push_back(
          {{"type", "BoxCollider"}, {"fields", {{"size", {kSpriteUnitsX, kSpriteUnitsY, 0.05}}}}});
    }
    child = sprite(size, extra);
    // Only a sign with an action goes on layer 12, the layer that the clickable screens and blocks
    // use as well.
    if (s.contains("click")) child["layer"] = 12;
    Json components = Json::array({Json{{"type", "DigitalPictureControl"}, {"fields", fields}}});
    // A sign people stand in front of: while the phone is within the range, occlusion hides it behind them.
    if (s.contains("occlusionRange"))
      components.push_back(
          {{"type", "RgbOcclusionChecker"},
           {"fields", {{"range", static_cast<int>(Number(s, "occlusionRange", "sign " + sname))}}}});
    children.push_back(Json{{"name", sname},
                            {"position", Position(frame.Point(p[0], p[1], ground_ + p[2]))},
                            {"rotation", Yaw(facing)},
                            {"components", components},
                            {"children", Json::array({child})}});
  }

  for (const auto& v : Array(world, "viewers")) {
    const std::string vname = Text(v, "name", owner + " viewer");
    const auto size = Numbers<2>(v, "size", "viewer " + vname);
    // The locations are given in the scene frame, but the object made from the first of them is
    // placed in the model frame below. Mixing up the two frames goes unnoticed in the first world
    // and shows from the second on.
    Json locations = Json::array();
    for (const auto& l : Array(v, "locations")) {
      const auto p = Numbers<3>(l, "position", "viewer " + vname + " location");
      // The rotation is three angles in degrees here, with the bearing in the middle, and not the
      // quaternion that Yaw builds for object nodes.
      locations.push_back({{"position", Position(sceneFrame.Point(p[0], p[1], ground_ + p[2]))},
                           {"rotation", {0, Number(l, "facing", "viewer " + vname + " location"), 0}}});
    }
    // The first location also places the object, so at least one is needed before it is read in
    // the next statement.
    if (locations.empty()) Malformed("viewer " + vname + " needs \"locations\"");
    const auto first = Numbers<3>(Array(v, "locations")[0], "position", "viewer " + vname + " location");
    const std::string spriteName = Text(v, "sprite", "viewer " + vname);
    // A viewer that does not say otherwise gets faceViewer true.
    Json fields{
        {"vdirecion", v.value("faceViewer", true)}, {"TwoSideSprite", false}, {"m_Locations", locations}};
    // The viewer's picture is a picture sign too, named after its sprite.
    Json sign{
        {"name", "sign_" + spriteName},
        {"components", Json::array({Json{{"type", "DigitalPictureControl"}, {"fields", Json::object()}}})},
        {"children", Json::array({sprite(size, Json::array())})}};
    children.push_back(
        Json{{"name", vname},
             {"position", Position(frame.Point(first[0], first[1], ground_ + first[2]))},
             {"components", Json::array({Json{{"type", "DigitalViewerControl"}, {"fields", fields}}})},
             {"children", Json::array({sign})}});
  }

  for (const auto& sc : Array(world, "screens")) {
    const std::string sname = Text(sc, "name", owner + " screen");
    const auto p = Numbers<3>(sc, "position", "screen " + sname);
    const auto size = Numbers<2>(sc, "size", "screen " + sname);
    const std::string mesh = name + "_" + sname;
    // A quad of the screen's size about its centre, drawn on its -z side.
    MeshData quad;
    // The quad is made at the screen's real size. The node therefore needs no scale, and the
    // collider below takes the size in metres, in contrast to the signs.
    quad.Grid({-size[0] / 2, -size[1] / 2, 0}, {size[0], 0, 0}, {0, size[1], 0}, 1, 1, {0, 0, -1});
    assets.push_back(quad.ToAsset(mesh));
    Json node = MeshNode(sname, mesh, "Screen", false);
    node["position"] = Position(frame.Point(p[0], p[1], ground_ + p[2]));
    node["rotation"] = Yaw(Number(sc, "facing", "screen " + sname));
    // The key has to match one from the site's "videos", which DigitalDescription lists as asset
    // names; that match is not checked here.
    node["components"].push_back(Json{{"type", "DigitalVideoControl"},
                                      {"fields", {{"videoKey", Text(sc, "videoKey", "screen " + sname)}}}});
    // A clickable screen carries its action and a thin collider of its size on the clickable layer.
    if (sc.contains("click")) {
      const std::string method = Text(sc["click"], "method", "screen " + sname + " click");
      const std::string args = Text(sc["click"], "args", "screen " + sname + " click");
      node["components"].push_back(
          {{"type", "DigitalOnClickInfo"}, {"fields", {{"onClickMethod", method}, {"onClickArgs", args}}}});
      node["components"].push_back(
          {{"type", "BoxCollider"}, {"fields", {{"size", {size[0], size[1], 0.05}}}}});
      node["layer"] = 12;
    }
    children.push_back(node);
  }

  // IoT signs: each asks the IoT information service for its device's readings (the device path, relative
  // to the configuration's IoT base address) and shows them on its text labels, one above the other.
  for (const auto& i : Array(world, "iotSigns")) {
    const std::string iname = Text(i, "name", owner + " IoT sign");
    const auto p = Numbers<3>(i, "position", "IoT sign " + iname);
    Json labels = Json::array();
    // The labels go downwards in steps of 0.2: the first is at 0 and the ninth at -1.6. Their
    // order in the list is thus their order on the sign.
    double height = 0;
    for (const char* label : {"RoomName", "Description", "Time", "Temperature", "Humidity", "Formaldehyde",
                              "PM2Dot5", "PM10", "Nop"}) {
      labels.push_back(
          Json{{"name", label},
               {"position", Json::array({0, height, 0})},
               {"components",
                Json::array({Json{{"type", "TextMesh"}, {"fields", {{"text", ""}, {"fontSize", 40}}}}})}});
      height -= 0.2;
    }
    // Two bare nodes without components, the first active and the second hidden. They come after
    // the labels, so the labels keep the child indices 0 to 8.
    labels.push_back(Json{{"name", "wendu1"}});
    labels.push_back(Json{{"name", "wendu2"}, {"active", false}});
    children.push_back(Json{
        {"name", iname},
        {"position", Position(frame.Point(p[0], p[1], ground_ + p[2]))},
        {"rotation", Yaw(Number(i, "facing", "IoT sign " + iname))},
        {"components", Json::array({Json{{"type", "IotControl"},
                                         {"fields", {{"url", Text(i, "device", "IoT sign " + iname)}}}}})},
        {"children", labels}});
  }

  // Yaw-check markers: while the virtual-world camera stands in a marker's area the yaw judge watches how
  // far the phone has turned since its last localisation. The area's corners are scene positions, like the
  // viewer locations (from the site's origin, at ground height); the marker object stands at its centre.
  for (const auto& y : Array(world, "yawChecks")) {
    const std::string yname = Text(y, "name", owner + " yaw check");
    const auto a0 = Numbers<2>(y, "min", "yaw check " + yname);
    const auto a1 = Numbers<2>(y, "max", "yaw check " + yname);
    // Equal edges are refused too, so an area always has some width and depth. The message names
    // the marker, because a swapped pair is easy to write in a site file.
    if (a0[0] >= a1[0] || a0[1] >= a1[1]) Malformed("yaw check " + yname + " needs \"min\" below \"max\"");
    Json points = Json::array();
    // The corners go round the rectangle and do not cross it, which keeps the list usable as an
    // outline.
    for (auto [e, n] :
         {std::pair{a0[0], a0[1]}, std::pair{a1[0], a0[1]}, std::pair{a1[0], a1[1]}, std::pair{a0[0], a1[1]}})
      points.push_back(Position(sceneFrame.Point(e, n, ground_)));
    children.push_back(
        Json{{"name", yname},
             {"position", Position(frame.Point((a0[0] + a1[0]) / 2, (a0[1] + a1[1]) / 2, ground_))},
             {"components", Json::array({Json{{"type", "YawJudgerVisibleControl"},
                                              {"fields", {{"coverBox", {{"points", points}}}}}}})}});
  }

  // Recognition region markers: each reports whether the virtual-world camera stands within its range
  // (measured horizontally) with its region's name. Positions are UTM points at ground height.
  for (const auto& r : Array(world, "regions")) {
    const std::string rname = Text(r, "name", owner + " region");
    const auto p = Numbers<2>(r, "position", "region " + rname);
    const double range = Number(r, "range", "region " + rname);
    // Zero is refused along with negative values, since a marker without extent could not hold the
    // camera.
    if (range <= 0) Malformed("region " + rname + " needs a positive \"range\"");
    // The type field carries the region name exactly as DetectionConfig uses it for its key; the
    // prefix "region_" belongs to the object's name only.
    children.push_back(
        Json{{"name", "region_" + rname},
             {"position", Position(frame.Point(p[0], p[1], ground_))},
             {"components", Json::array({Json{{"type", "ObjectVisibleControl"},
                                              {"fields", {{"visibleRange", range}, {"type", rname}}}}})}});
  }

  // The pack watches the ground under the virtual-world camera for danger areas (of every world's models).
  if (world.value("dangerChecker", false))
    children.push_back(Json{{"name", "danger_checker"},
                            {"components", Json::array({Json{{"type", "DangerAreaChecker"},
                                                             {"fields", {{"target", "VireCamera"}}}}})}});

  // The content behaviours, and a label following each viewer-facing block.
  const Json behaviours = Array(world, "behaviours");
  if (!behaviours.empty()) {
    // Origin 0 and cell size 0 give the plain box of five undivided faces. The mesh and its
    // materials are added once, ahead of the nodes, and only for a world that has behaviours.
    MeshData unit = Box(ModelFrame{0, 0}, -0.5, -0.5, 0.5, 0.5, 0.0, 1.0, 0.0);
    assets.push_back(unit.ToAsset("behaviour_box"));
    assets.push_back(Material("BehaviourStone", {0.7, 0.66, 0.6, 1}));
    assets.push_back(Material("BehaviourPanel", {0.95, 0.95, 0.9, 1}));
    assets.push_back(Material("BehaviourClock", {0.85, 0.7, 0.3, 1}));
    assets.push_back(Json{{"type", "material"}, {"name", "Occlusion"}, {"shader", "Vessa/ARDepth"}});
  }
  for (const auto& b : behaviours) {
    children.push_back(BehaviourNode(b, frame, ground_, owner));
    if (b.value("kind", "") == "autoLook") {
      // Takes the name from the node just pushed and copies it into a string, because the next
      // push_back may move the elements. The label is a sibling of the block and finds it through
      // this name.
      const std::string look = children.back()["name"];
      children.push_back(Json{{"name", look + "_label"},
                              {"components", Json::array({Json{{"type", "AutoDirection"},
                                                               {"fields", {{"m_AutoLookCom", look}}}}})}});
    }
  }

  // The root's name is the asset name under which DigitalDescription lists this bundle.
  assets.push_back(Json{{"type", "object"}, {"root", {{"name", "digital"}, {"children", children}}}});
  return Json{{"bundle", name + "_digital"}, {"assets", assets}};
}

Json SiteGenerator::PanoramaBundle(const Json& world) const {
  const std::string name = world["name"];
  // One sphere seen from inside, shared by every panorama of the world; each panorama is a child of its
  // name that the viewer shows alone.
  constexpr int kRings = 12;
  constexpr int kSegments = 24;
  constexpr double kRadius = 50.0;
  MeshData sphere;
  // Thirteen rows of 25 vertices make 325. The last column repeats the positions of the first, but
  // with u = 1 instead of 0, so the texture does not run backwards across the seam.
  for (int r = 0; r <= kRings; ++r) {
    const double polar = kPi * r / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const double azimuth = 2.0 * kPi * s / kSegments;
      const Vec3 out{std::sin(polar) * std::sin(azimuth), std::cos(polar),
                     std::sin(polar) * std::cos(azimuth)};
      sphere.vertices.push_back(out * kRadius);
      sphere.normals.push_back(out * -1.0);
      // The top row gets v = 1 and the bottom row v = 0, so the upper edge of a picture lies at
      // the zenith.
      sphere.uv.push_back({static_cast<double>(s) / kSegments, 1.0 - static_cast<double>(r) / kRings});
    }
  }
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      // A row is kSegments + 1 = 25 vertices long. For r = 1 and s = 0 this gives a = 25, b = 26,
      // c = 50 and d = 51.
      const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s), b = a + 1,
                 c = a + static_cast<std::uint32_t>(kSegments + 1), d = c + 1;
      sphere.indices.insert(sphere.indices.end(), {a, b, c, b, d, c});  // wound to face the inside
    }
  Json assets = Json::array();
  const std::string mesh = name + "_panorama_sphere";
  assets.push_back(sphere.ToAsset(mesh));
  Json children = Json::array();
  for (const auto& p : Array(world, "panoramas")) {
    const std::string pname = Text(p, "name", "world " + name + " panorama");
    const auto color = Numbers<3>(p, "color", "panorama " + pname);
    // Each panorama has a material of its own on the shared sphere. The site's colour parts are
    // divided by 255 to suit Material: 51 becomes 0.2.
    const std::string material = "Panorama_" + pname;
    assets.push_back(Material(material, {color[0] / 255.0, color[1] / 255.0, color[2] / 255.0, 1}));
    children.push_back(MeshNode(pname, mesh, material, false));
  }
  assets.push_back(Json{{"type", "object"}, {"root", {{"name", "panorama"}, {"children", children}}}});
  return Json{{"bundle", name + "_panorama"}, {"assets", assets}};
}

Json SiteGenerator::AtlasBundle() const {
  Json assets = Json::array();
  const Json& pictures = site_["pictures"];
  for (const auto& [atlas, settings] : site_["atlases"].items()) {
    Json sprites = Json::array();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      // Picture i takes the tile that starts at pixel i * 256, so the third starts at 512.
      // Generate paints the sheet in the same order, and the two have to change together. Every
      // atlas has the same sprite names and tiles, which lets one atlas take another's place.
      sprites.push_back({{"name", Text(pictures[i], "name", "a picture")},
                         {"rect", {static_cast<double>(i * kSpriteWidth), 0, kSpriteWidth, kSpriteHeight}},
                         {"pivot", {0.5, 0.5}}});
    }
    // The texture is named without a folder; Generate writes the image into the same "src" folder
    // as the description that refers to it.
    assets.push_back({{"type", "texture"}, {"name", atlas + "_tex"}, {"file", atlas + "_tex.png"}});
    assets.push_back({{"type", "atlas"}, {"name", atlas}, {"texture", atlas + "_tex"}, {"sprites", sprites}});
  }
  return Json{{"bundle", "site_atlas"}, {"assets", assets}};
}

void SiteGenerator::Generate(const std::filesystem::path& outDir,
                             const std::filesystem::path& bundleTool) const {
  const auto src = outDir / "src";
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> bundles;  // description, bundle
  // Writes the description and queues the pair. Nothing is built yet, so a description may refer
  // to images that are written later, as long as they are there before the final loop.
  auto addBundle = [&](const Json& description) {
    const std::string name = description["bundle"];
    const auto path = src / (name + ".json");
    Write(path, description.dump());
    bundles.emplace_back(path, outDir / "bundles" / (name + ".bundle"));
  };

  Json resources = Json::array();
  const std::string site = site_.value("site", "site");
  for (const auto& world : site_["worlds"]) {
    const std::string name = world["name"];
    addBundle(RealworldBundle(world, true));
    addBundle(RealworldBundle(world, false));
    addBundle(DigitalBundle(world));
    if (!Array(world, "panoramas").empty()) addBundle(PanoramaBundle(world));
    // The pictures of all worlds go into one folder under their bare names, so panorama names must
    // be unique over the site.
    for (const auto& p : Array(world, "panoramas")) {
      const std::string pname = Text(p, "name", "world " + name + " panorama");
      auto jpeg = platform::io::JpegCodec::Encode(PanoramaPicture(p, "panorama " + pname), 85);
      if (!jpeg) throw std::runtime_error("cannot encode the panorama picture " + pname);
      WriteBytes(outDir / "panorama" / (pname + ".jpg"), *jpeg);
    }
    Write(outDir / "worlds" / name / "realworld.json", RealworldDescription(world, "").dump(2));
    Write(outDir / "worlds" / name / "digital.json", DigitalDescription(world, "").dump(2));
    // The "json" entry holds the description as a text and not as a nested object, hence the dump;
    // a reader has to parse it a second time.
    resources.push_back({{"resourceName", site + "/" + name + "/realworld.json"},
                         {"json", RealworldDescription(world, kContentUrl).dump()},
                         {"resourceType", "1"}});
    resources.push_back({{"resourceName", site + "/" + name + "/digital.json"},
                         {"json", DigitalDescription(world, kContentUrl).dump()},
                         {"resourceType", "0"}});
  }
  Write(outDir / "resources.json", resources.dump(2));

  // The atlases' pictures: every sprite side by side on one texture per language.
  const Json& pictures = site_["pictures"];
  for (const auto& [atlas, settings] : site_["atlases"].items()) {
    const auto tint = Numbers<3>(settings, "tint", "atlas " + atlas);
    platform::io::ImageBuffer sheet;
    // With no pictures the sheet still gets the width of one empty tile, so the encoder is not
    // handed an image of width zero.
    sheet.width = kSpriteWidth * static_cast<int>(std::max<std::size_t>(pictures.size(), 1));
    sheet.height = kSpriteHeight;
    sheet.channels = 4;
    sheet.pixels.assign(sheet.rowBytes() * sheet.height, 0);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const auto picture = Picture(pictures[i], tint, "picture " + std::to_string(i));
      // Copies one picture row at a time, because the rows of a picture are not adjacent in the
      // wider sheet. A picture row has 256 * 4 = 1024 bytes, so picture 2 starts 2048 bytes into
      // each sheet row. Both images must have the same height and channel count.
      for (int y = 0; y < kSpriteHeight; ++y)
        std::copy_n(&picture.pixels[picture.rowBytes() * y], picture.rowBytes(),
                    &sheet.pixels[sheet.rowBytes() * y + i * picture.rowBytes()]);
    }
    auto png = platform::io::PngCodec::Encode(sheet);
    if (!png) throw std::runtime_error("cannot encode the picture of " + atlas);
    WriteBytes(src / (atlas + "_tex.png"), *png);
  }
  addBundle(AtlasBundle());

  // The path in the site file is used as it stands below the output directory, and
  // DigitalDescription appends the same text to its address prefix.
  for (const auto& v : Array(site_, "videos"))
    WriteBytes(outDir / Text(v, "file", "a video"), Mp4(Text(v, "key", "a video")));

  // The points of interest: the list, their pictures (a picture of the site's palette, untinted) and audio.
  Write(outDir / "pois.json", PoiList(kContentUrl).dump(2));
  for (const auto& poi : Array(site_, "pois")) {
    const std::string id = Text(poi, "objectId", "a point of interest");
    // Keys and suffixes repeat those in PoiList, which has already announced these files.
    for (const auto& [key, suffix] :
         {std::pair{"background", "_bg.png"}, std::pair{"fullScreen", "_full.png"}}) {
      if (!poi.contains(key)) continue;
      const std::string sprite = Text(poi, key, "point of interest " + id);
      // The first picture with the wanted name is taken. An unknown name stops the run here, after
      // the list itself has been written.
      const auto found = std::find_if(pictures.begin(), pictures.end(),
                                      [&](const Json& p) { return p.value("name", "") == sprite; });
      if (found == pictures.end()) Malformed("point of interest " + id + ": no picture \"" + sprite + "\"");
      auto png = platform::io::PngCodec::Encode(Picture(*found, {1.0, 1.0, 1.0}, "picture " + sprite));
      if (!png) throw std::runtime_error("cannot encode the picture of " + id);
      WriteBytes(outDir / kPoiFolder / (id + suffix), *png);
    }
    if (const double seconds = poi.value("audioSeconds", 0.0); seconds > 0)
      WriteBytes(outDir / kPoiFolder / (id + ".mp3"), Mp3(seconds));
  }

  // The recognition files: the configuration, and per region a 2D model and a 3D object database (small
  // files that name what they are for) and the effect bundle.
  const Json detection = DetectionConfig();
  // Without any region the object is empty and no configuration is written; the loops below then
  // have nothing to do either.
  if (!detection.empty()) Write(outDir / kDetectionFolder / "detectionInfo.json", detection.dump(2));
  for (const auto& world : site_["worlds"])
    for (const auto& r : Array(world, "regions")) {
      const std::string rname = Text(r, "name", "a region");
      const auto files = RegionFiles(rname);
      // DetectionConfig has made an entry for every region of every world, so the key exists, as a
      // lookup on a const object requires.
      const Json& record = detection[rname];
      // The 2D model names each class's colour, the one the engine stand-in paints that class's objects in;
      // the 3D database names the region's objects by their effect names, 3D id i as the engine's object i
      // + 1.
      const int classes2D = record["classNum2D"].get<int>();
      // A text file: a heading, the class count and then one line per class with its number and
      // its y, u and v values, in the order of the class numbers.
      std::string model = "VIRELIA-DETECT-MODEL 1\nclasses " + std::to_string(classes2D) + "\n";
      for (int c = 0; c < classes2D; ++c) {
        const standin::trevane::ObjectClassYuv k = standin::trevane::ObjectClassColour(c);
        model += "class " + std::to_string(c) + " " + std::to_string(k.y) + " " + std::to_string(k.u) + " " +
                 std::to_string(k.v) + "\n";
      }
      Write(outDir / kDetectionFolder / files[0], model);
      std::vector<standin::trevane::ObjectDatabaseEntry> objects;
      // DetectionConfig has made sure that there is one effect name per 3D class, so both arrays
      // have the same length. The names are taken from the region and not from the record, because
      // the record's names carry the added ending.
      for (std::size_t i = 0; i < record["effectName"].size(); ++i)
        objects.push_back({static_cast<std::int32_t>(i + 1), Array(r, "effects")[i].get<std::string>()});
      WriteBytes(outDir / kDetectionFolder / files[1], standin::trevane::WriteObjectDatabase(objects));
      const Json effects = EffectBundle(r);
      const auto path = src / (effects["bundle"].get<std::string>() + ".json");
      Write(path, effects.dump());
      // Queued by hand and not through addBundle, because this bundle goes into the recognition
      // folder beside the region's other files and not into "bundles".
      bundles.emplace_back(path, outDir / kDetectionFolder / files[2]);
    }

  // Runs after all descriptions and images are on disk. The bundles are built one after another,
  // and the first failure ends the run with the earlier ones left in place.
  for (const auto& [description, bundle] : bundles) {
    std::filesystem::create_directories(bundle.parent_path());
    // Every path is quoted, so folders with spaces or quotes reach the program as single
    // arguments.
    const std::string command = Quoted(bundleTool) + " build " + Quoted(description) + " " + Quoted(bundle);
    const int status = std::system(command.c_str());
    // A status of 0 is not taken as enough: the output file must exist too. For the message the
    // raw wait status is decoded if the program exited normally, so exit code 2 is reported as 2
    // and not as 512; otherwise the raw value is shown.
    if (status != 0 || !std::filesystem::exists(bundle))
      throw std::runtime_error("the bundle writer failed on " + description.string() + " (status " +
                               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")");
  }
}

}  // namespace vessa::tools
