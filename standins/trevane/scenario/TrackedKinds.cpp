// Scenario parsing of the augmented images, objects, faces, bodies and hands, with their default arrays.
#include "standins/trevane/scenario/TrackedKinds.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "standins/trevane/scenario/TrevaneScenario.h"

namespace standin::trevane {
namespace {

using platform::io::JsonShape;
using json = platform::io::ordered_json;

// Copies the value at a key into a field, and leaves the field untouched when the key is absent.
// The initial value of the struct therefore serves as the default, and an array nobody gave stays
// empty for the Fill functions to detect.
template <class T>
void ReadIf(const json& j, const char* key, T& target) {
  if (const auto it = j.find(key); it != j.end()) target = it->get<T>();
}

// Takes two or three numbers, with a missing third read as 0, so [1.5, 2] becomes (1.5, 2, 0). The
// indexing is unchecked and relies on the 2 to 3 item rule in TrackedKindKeys() having run first.
Vec3 ReadVec3(const json& j) {
  return {j[0].get<double>(), j[1].get<double>(), j.size() == 3 ? j[2].get<double>() : 0.0};
}

// Works for any script type that has both frame fields, which spares the five kinds from repeating
// the pair.
template <class Described>
void ReadTiming(const json& j, Described& described) {
  ReadIf(j, "appearFrame", described.appearFrame);
  ReadIf(j, "lostFrame", described.lostFrame);
}

// Guards flat arrays that pack fixed-size groups. An empty array passes, because 0 is a multiple
// of everything, while 7 values with a multiple of 3 leave 1 over and throw.
void NeedSize(size_t size, size_t multiple, const char* key) {
  if (size % multiple != 0)
    throw std::runtime_error(std::string("engine: \"") + key + "\" must hold a multiple of " +
                             std::to_string(multiple) + " values");
}

// Guards parallel arrays. For packed triples the caller passes 3 * n as the second size, so the
// comparison is in values and not in points.
void SameSize(size_t a, size_t b, const char* what) {
  if (a != b) throw std::runtime_error(std::string("engine: ") + what + " must have as many values");
}

// The 14 limbs of the body skeleton (point indices) and the 20 bones of the hand.
const std::vector<int32_t> kBodyConnections = {0,  1, 1, 2, 2, 3,  3,  4,  1,  5,  5,  6,  6,  7,  1,  14,
                                               14, 8, 8, 9, 9, 10, 14, 11, 11, 12, 12, 13, 10, 21, 13, 22};
// Builds 20 pairs, or 40 values, as a flat list of (from, to) point indices. Point 0 is the shared
// root and finger f owns points 1 + 4f to 4 + 4f.
std::vector<int32_t> HandConnections() {
  std::vector<int32_t> c;
  for (int32_t finger = 0; finger < 5; ++finger)
    for (int32_t joint = 0; joint < 4; ++joint) {
      // Finger 1 covers points 5 to 8 and gives the pairs (0,5), (5,6), (6,7), (7,8): its first
      // joint links back to the root instead of to point 4, which is the tip of the finger before.
      const int32_t point = 1 + finger * 4 + joint;
      c.push_back(joint == 0 ? 0 : point - 1);
      c.push_back(point);
    }
  return c;
}

// Gives 0 to n - 1, used as the default point types, so that a point's type equals its position in
// the list.
std::vector<int32_t> Iota(int32_t n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i)
    v[static_cast<size_t>(i)] = i;
  return v;
}

// Fills the gaps first and checks sizes afterwards, so a supplied array is also measured against
// any default it ends up paired with. The default mesh has 5 vertices, 5 texture pairs and 4
// triangles with one label per triangle.
void FillFace(TrevaneScenario::FaceScript& f) {
  // A small pyramid: four rim vertices around the nose tip, in the face's own frame (metres).
  if (f.vertices.empty())
    f.vertices = {0, 0, 0.03f, -0.07f, 0.09f, 0, 0.07f, 0.09f, 0, 0.07f, -0.1f, 0, -0.07f, -0.1f, 0};
  if (f.texCoords.empty()) f.texCoords = {0.5f, 0.5f, 0, 0, 1, 0, 1, 1, 0, 1};
  if (f.triangleIndices.empty()) f.triangleIndices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
  if (f.triangleLabels.empty()) f.triangleLabels = {7, 4, 1, 3};
  // Types and weights are filled as a pair, decided by the types alone. Types given without
  // weights keep an empty weight list and fail the size check below.
  if (f.blendShapeTypes.empty()) {
    f.blendShapeTypes = {0, 7, 17};
    f.blendShapeWeights = {0.1f, 0.2f, 0.5f};
  }
  // The same pairing as for the blend shapes: the types decide, and the values follow them.
  if (f.parameterTypes.empty()) {
    f.parameterTypes = {1, 7};
    f.parameterValues = {72.0f, 30.0f};
  }
  // These checks look at grouping within an array: vertices are x, y, z triples, texture
  // coordinates are pairs and triangles are three indices.
  NeedSize(f.vertices.size(), 3, "vertices");
  NeedSize(f.texCoords.size(), 2, "texCoords");
  NeedSize(f.triangleIndices.size(), 3, "triangleIndices");
  SameSize(f.blendShapeTypes.size(), f.blendShapeWeights.size(), "blendShapeTypes and blendShapeWeights");
  SameSize(f.parameterTypes.size(), f.parameterValues.size(), "parameterTypes and parameterValues");
}

// Completes a body around the anchor point `at`, which affects nothing but the default 3D points.
// The point types come first because their count sets the length of every other per-point array.
void FillBody(TrevaneScenario::BodyScript& b, const Vec3& at) {
  constexpr int32_t kPoints = 23;
  // A person standing upright, 1.7 m tall: (x, y) of each named point in metres from the feet's middle.
  static const float kShape[kPoints][2] = {
      {0, 1.70f},     {0, 1.50f},     {-0.20f, 1.45f}, {-0.25f, 1.15f}, {-0.28f, 0.90f}, {0.20f, 1.45f},
      {0.25f, 1.15f}, {0.28f, 0.90f}, {-0.12f, 0.95f}, {-0.13f, 0.50f}, {-0.14f, 0.08f}, {0.12f, 0.95f},
      {0.13f, 0.50f}, {0.14f, 0.08f}, {0, 1.00f},      {-0.08f, 1.62f}, {-0.04f, 1.64f}, {0, 1.60f},
      {0.04f, 1.64f}, {0.08f, 1.62f}, {0, 1.25f},      {-0.14f, 0},     {0.14f, 0}};
  if (b.skeletonTypes.empty()) b.skeletonTypes = Iota(kPoints);
  // Taken after the default is in place. A scenario naming 5 types gets 5 flags in each exist
  // array, 5 confidences and 15 values in each point array.
  const size_t n = b.skeletonTypes.size();
  if (b.exist2D.empty()) b.exist2D.assign(n, 1);
  if (b.exist3D.empty()) b.exist3D.assign(n, 1);
  if (b.confidence.empty()) b.confidence.assign(n, 0.9f);
  // Both point lists are computed together even if one was supplied, and below a list is moved in
  // only where the body has none.
  if (b.points2D.empty() || b.points3D.empty()) {
    std::vector<float> p2, p3;
    for (size_t i = 0; i < n; ++i) {
      // The shape is picked by position in the list, not by the type value, and wraps around:
      // point 23 reuses the shape of point 0, so a longer type list never reads past the table.
      const float* s = kShape[i % kPoints];
      p2.insert(p2.end(), {s[0] / 1.0f, (s[1] - 0.85f) / 1.0f, 0});  // image coordinates, -1..1
      // The anchor sits 1.4 m above the feet. With the default anchor (0, 0, -3) the feet are at y
      // = -1.4 and the top point, 1.70 in the table, at y = 0.3.
      p3.insert(p3.end(), {static_cast<float>(at.x + s[0]), static_cast<float>(at.y + s[1] - 1.4),
                           static_cast<float>(at.z)});
    }
    if (b.points2D.empty()) b.points2D = std::move(p2);
    if (b.points3D.empty()) b.points3D = std::move(p3);
  }
  // The default list holds 16 index pairs. The last two, (10,21) and (13,22), join the lowest leg
  // points to the two points at foot level.
  if (b.connections.empty()) b.connections = kBodyConnections;
  // The engine's masks cover the camera texture, so a reader may take the texture's size as theirs.
  const size_t cells = static_cast<size_t>(kCameraTextureWidth) * static_cast<size_t>(kCameraTextureHeight);
  // The masks have no scenario key, so they are set for every body. The first and last cells
  // differ from the fill in both masks, which makes a reversed or shifted read distinguishable.
  b.maskConfidence.assign(cells, 0.5f);
  b.maskConfidence.front() = 1.0f;
  b.maskConfidence.back() = 0.25f;
  b.maskDepth.assign(cells, 1500);
  b.maskDepth.front() = 1000;
  b.maskDepth.back() = 2000;
  // The defaults were sized from n, so a mismatch here comes from an array the scenario supplied.
  SameSize(b.exist2D.size(), n, "skeletonTypes and exist2D");
  SameSize(b.exist3D.size(), n, "skeletonTypes and exist3D");
  SameSize(b.confidence.size(), n, "skeletonTypes and confidence");
  SameSize(b.points2D.size(), 3 * n, "points2D (triples) and skeletonTypes");
  SameSize(b.points3D.size(), 3 * n, "points3D (triples) and skeletonTypes");
  NeedSize(b.connections.size(), 2, "connections");
}

// Completes a hand around the anchor `at`, from which the default box, centre and skeleton are all
// derived, so they agree with one another.
void FillHand(TrevaneScenario::HandScript& h, const Vec3& at) {
  constexpr int32_t kPoints = 21;
  const float x = static_cast<float>(at.x), y = static_cast<float>(at.y), z = static_cast<float>(at.z);
  // Two opposite corners, minimum first: 16 cm wide, 20 cm high and flat in z. The default
  // 21-point skeleton spans 4 cm to either side and 8 cm upwards, and so fits inside.
  if (h.box.empty()) h.box = {x - 0.08f, y - 0.1f, z, x + 0.08f, y + 0.1f, z};
  if (h.center.empty()) h.center = {x, y, z};
  if (h.orientation.empty()) h.orientation = {0, 0, 0, 1};
  if (h.actions.empty()) h.actions = {1};
  if (h.skeletonTypes.empty()) h.skeletonTypes = Iota(kPoints);
  // Point 0 is treated apart because i is unsigned and i - 1 would wrap. Point 7 gives 6 / 4 = 1,
  // hence finger -1, and 6 % 4 + 1 = joint 3, so it lies at x - 0.02, y + 0.06. The loop follows
  // the number of types, keeping the triples in step with a supplied list.
  if (h.skeleton.empty())
    for (size_t i = 0; i < h.skeletonTypes.size(); ++i) {
      // Five fingers fanned upwards from the wrist, 2 cm between joints.
      const float finger = i == 0 ? 0 : static_cast<float>((i - 1) / 4) - 2.0f;
      const float joint = i == 0 ? 0 : static_cast<float>((i - 1) % 4 + 1);
      h.skeleton.insert(h.skeleton.end(), {x + 0.02f * finger, y + 0.02f * joint, z});
    }
  if (h.connections.empty()) h.connections = HandConnections();
  if (h.box.size() != 6) throw std::runtime_error("engine: hand \"box\" must hold 6 values");
  if (h.center.size() != 3) throw std::runtime_error("engine: hand \"center\" must hold 3 values");
  if (h.orientation.size() != 4) throw std::runtime_error("engine: hand \"orientation\" must hold 4 values");
  SameSize(h.skeleton.size(), 3 * h.skeletonTypes.size(), "skeleton (triples) and skeletonTypes");
  NeedSize(h.connections.size(), 2, "connections");
}

// Fills the arrays an entry left out; a refusal ("engine: ...") is named by the entry's place.
template <class Fill>
void Filled(const char* kind, std::size_t index, Fill fill) {
  // The fill runs at once inside the try block, so lambdas that capture locals by reference are
  // fine here.
  try {
    fill();
  } catch (const std::runtime_error& e) {
    // The general prefix of 8 characters gives way to the exact path: 'engine: "connections" must
    // hold...' in the second hand becomes 'engine.trackables.hands[1]: "connections" must
    // hold...'.
    std::string what = e.what();
    if (what.rfind("engine: ", 0) == 0) what.erase(0, 8);
    throw std::runtime_error("engine.trackables." + std::string(kind) + "[" + std::to_string(index) +
                             "]: " + what);
  }
}

}  // namespace

// Declares the types of the values that ParseTrackedKinds() reads without testing them again. A
// key added to the parser needs an entry here as well. How array lengths fit together is left to
// the Fill functions, since it depends on the defaults.
std::vector<JsonShape::Key> TrackedKindKeys() {
  using K = JsonShape;
  const K frame = K::WholeOf<int64_t>(), int32 = K::WholeOf<int32_t>(), number = K::Number();
  const K vector = K::List(number).Items(2, 3).Expected("[x, y] or [x, y, z]");
  const K floats = K::List(K::Float()), int32s = K::List(int32);
  // Puts the three keys common to all five kinds in front of a kind's own keys. The list is taken
  // by value because it is extended and then moved into the shape.
  const auto listed = [&](std::vector<K::Key> keys) {
    keys.insert(keys.begin(), {K::Optional("appearFrame", frame), K::Optional("lostFrame", frame),
                               K::Optional("center", vector)});
    return K::List(K::Object(std::move(keys)));
  };
  return {
      K::Optional("images", listed({K::Required("name", K::Text().NotEmpty()), K::Optional("yawDeg", number),
                                    K::Optional("extentX", number), K::Optional("extentZ", number)})),
      K::Optional("objects", listed({K::Required("name", K::Text()), K::Optional("index", int32),
                                     K::Optional("yawDeg", number)})),
      K::Optional("faces",
                  listed({K::Optional("yawDeg", number), K::Optional("vertices", floats),
                          K::Optional("texCoords", floats), K::Optional("triangleIndices", int32s),
                          K::Optional("triangleLabels", int32s), K::Optional("blendShapeTypes", int32s),
                          K::Optional("blendShapeWeights", floats), K::Optional("parameterTypes", int32s),
                          K::Optional("parameterValues", floats)})),
      K::Optional("bodies", listed({K::Optional("action", int32), K::Optional("coordinateSystem", int32),
                                    K::Optional("skeletonTypes", int32s), K::Optional("exist2D", int32s),
                                    K::Optional("exist3D", int32s), K::Optional("points2D", floats),
                                    K::Optional("points3D", floats), K::Optional("confidence", floats),
                                    K::Optional("connections", int32s)})),
      K::Optional("hands", listed({K::Optional("handType", int32), K::Optional("gestureType", int32),
                                   K::Optional("gestureCoordinateSystem", int32),
                                   K::Optional("skeletonCoordinateSystem", int32), K::Optional("box", floats),
                                   K::Optional("orientation", floats), K::Optional("actions", int32s),
                                   K::Optional("skeletonTypes", int32s), K::Optional("skeleton", floats),
                                   K::Optional("connections", int32s)})),
  };
}

// A kind that is present replaces the scenario's whole list, even with an empty one, while an
// absent kind leaves the list alone. Entries are built in a local and appended once complete. An
// exception leaves the kinds read so far in the scenario, so the caller should discard it.
void ParseTrackedKinds(const json& tr, TrevaneScenario& s) {
  if (tr.contains("images")) {
    s.images.clear();
    for (const json& j : tr.at("images")) {
      TrevaneScenario::ImageScript image;
      image.name = j.at("name").get<std::string>();
      ReadTiming(j, image);
      if (j.contains("center")) image.center = ReadVec3(j.at("center"));
      ReadIf(j, "yawDeg", image.yawDeg);
      ReadIf(j, "extentX", image.extentX);
      ReadIf(j, "extentZ", image.extentZ);
      s.images.push_back(std::move(image));
    }
  }
  if (tr.contains("objects")) {
    s.objects.clear();
    for (const json& j : tr.at("objects")) {
      TrevaneScenario::ObjectScript object;
      object.name = j.at("name").get<std::string>();
      // The default index counts from 1 in list order, taken from the size before this object is
      // appended: the third object gets 3. An explicit "index" then overrides it.
      object.index = static_cast<int32_t>(s.objects.size()) + 1;
      ReadIf(j, "index", object.index);
      ReadTiming(j, object);
      if (j.contains("center")) object.center = ReadVec3(j.at("center"));
      ReadIf(j, "yawDeg", object.yawDeg);
      s.objects.push_back(std::move(object));
    }
  }
  if (tr.contains("faces")) {
    s.faces.clear();
    // Faces, bodies and hands are walked by index, because a refusal has to name the entry's
    // position.
    for (std::size_t i = 0; i < tr.at("faces").size(); ++i) {
      const json& j = tr.at("faces")[i];
      TrevaneScenario::FaceScript face;
      ReadTiming(j, face);
      // A face without a centre is put at z = +0.4, whereas the default anchors of bodies and
      // hands have negative z.
      face.center = j.contains("center") ? ReadVec3(j.at("center")) : Vec3{0, 0, 0.4};
      ReadIf(j, "yawDeg", face.yawDeg);
      ReadIf(j, "vertices", face.vertices);
      ReadIf(j, "texCoords", face.texCoords);
      ReadIf(j, "triangleIndices", face.triangleIndices);
      ReadIf(j, "triangleLabels", face.triangleLabels);
      ReadIf(j, "blendShapeTypes", face.blendShapeTypes);
      ReadIf(j, "blendShapeWeights", face.blendShapeWeights);
      ReadIf(j, "parameterTypes", face.parameterTypes);
      ReadIf(j, "parameterValues", face.parameterValues);
      Filled("faces", i, [&] { FillFace(face); });
      s.faces.push_back(std::move(face));
    }
  }
  if (tr.contains("bodies")) {
    s.bodies.clear();
    for (std::size_t i = 0; i < tr.at("bodies").size(); ++i) {
      const json& j = tr.at("bodies")[i];
      TrevaneScenario::BodyScript body;
      ReadTiming(j, body);
      // The centre is not stored in the body. It places the default 3D points, so it has no effect
      // when the scenario gives "points3D" itself.
      const Vec3 at = j.contains("center") ? ReadVec3(j.at("center")) : Vec3{0, 0, -3};
      ReadIf(j, "action", body.action);
      ReadIf(j, "coordinateSystem", body.coordinateSystem);
      ReadIf(j, "skeletonTypes", body.skeletonTypes);
      ReadIf(j, "exist2D", body.exist2D);
      ReadIf(j, "exist3D", body.exist3D);
      ReadIf(j, "points2D", body.points2D);
      ReadIf(j, "points3D", body.points3D);
      ReadIf(j, "confidence", body.confidence);
      ReadIf(j, "connections", body.connections);
      // Must follow the reads above, since an array still empty at this point counts as left out.
      Filled("bodies", i, [&] { FillBody(body, at); });
      s.bodies.push_back(std::move(body));
    }
  }
  if (tr.contains("hands")) {
    s.hands.clear();
    for (std::size_t i = 0; i < tr.at("hands").size(); ++i) {
      const json& j = tr.at("hands")[i];
      TrevaneScenario::HandScript hand;
      ReadTiming(j, hand);
      // Unlike a body's, this anchor also ends up in the hand as its centre, through FillHand(). A
      // box or skeleton the scenario gives is kept as written and is not moved to it.
      const Vec3 at = j.contains("center") ? ReadVec3(j.at("center")) : Vec3{0, 0, -0.5};
      ReadIf(j, "handType", hand.handType);
      ReadIf(j, "gestureType", hand.gestureType);
      ReadIf(j, "gestureCoordinateSystem", hand.gestureCoordinateSystem);
      ReadIf(j, "skeletonCoordinateSystem", hand.skeletonCoordinateSystem);
      ReadIf(j, "box", hand.box);
      ReadIf(j, "orientation", hand.orientation);
      ReadIf(j, "actions", hand.actions);
      ReadIf(j, "skeletonTypes", hand.skeletonTypes);
      ReadIf(j, "skeleton", hand.skeleton);
      ReadIf(j, "connections", hand.connections);
      Filled("hands", i, [&] { FillHand(hand, at); });
      s.hands.push_back(std::move(hand));
    }
  }
}

}  // namespace standin::trevane
