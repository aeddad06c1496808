// The scene-mesh functions of the stand-in engine: a frame whose accepted enable items include the mesh
// hands out the mesh of the scene's surfaces (the ground around the phone and every building facade) in the
// SLAM frame, triangles wound counter-clockwise seen from the side their normal points to.
#include <cmath>

#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/Handles.h"

using namespace platform::native;
using namespace standin::trevane;

namespace {

// Appends four vertices with a shared normal and two triangles. The normal may have any length but
// zero, since it is divided by its length.
void AddQuad(VxArSceneMesh& mesh, const Rigid& utmToSlam, const Vec3 (&corners)[4], Vec3 normal) {
  // Corners in order around the quad; the winding follows the normal.
  Vec3 c[4] = {corners[0], corners[1], corners[2], corners[3]};
  // Swapping corners 1 and 3 reverses the winding and keeps the outline. For the ground, the edges
  // (20, 0, 0) and (20, 20, 0) cross to (0, 0, 400), which agrees with the normal (0, 0, 1), so
  // nothing is swapped.
  if ((c[1] - c[0]).Cross(c[2] - c[0]).Dot(normal) < 0) std::swap(c[1], c[3]);
  const Vec3 n = utmToSlam.q.Rotate(normal * (1.0 / normal.Norm()));
  // Three floats make a vertex: a second quad finds 12 floats, so its base is 4 and its indices
  // are 4, 5, 6, 4, 6, 7.
  const auto base = static_cast<int32_t>(mesh.vertices.size() / 3);
  for (const Vec3& corner : c) {
    const Vec3 s = utmToSlam.Apply(corner);
    mesh.vertices.insert(mesh.vertices.end(), {float(s.x), float(s.y), float(s.z)});
    mesh.normals.insert(mesh.normals.end(), {float(n.x), float(n.y), float(n.z)});
  }
  mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

VxArSceneMesh* MeshOf(const VxArSession* session, const VxArSceneMesh* mesh,
                      const Where& where = Where::current()) {
  return Owned(kFamilySceneMesh, const_cast<VxArSceneMesh*>(mesh), session, where);
}

}  // namespace

extern "C" {

VxArStatus VxArFrame_acquireSceneMesh(const VxArSession* session, const VxArFrame* frame,
                                      VxArSceneMesh** outMesh) {
  if (auto injected = EngineState::Get().TakeInjected("VxArFrame_acquireSceneMesh")) return *injected;
  if (outMesh == nullptr || !CheckSessionArg(session)) return VXAR_ERROR_INVALID_ARGUMENT;
  *outMesh = nullptr;
  auto* live = Owned(kFamilyFrame, const_cast<VxArFrame*>(frame), session);
  if (live == nullptr || !live->data) return VXAR_ERROR_NOT_YET_AVAILABLE;
  const FrameData& data = *live->data;
  // Judged by the items stored with the frame, so configuring the session later does not change
  // the answer for this one.
  if ((data.enableItems & kEnableItemMesh) == 0) return VXAR_ERROR_NOT_YET_AVAILABLE;
  const TrevaneScenario& sc = *data.scenario;
  // Applied right to left: UTM into the drift-free SLAM frame, then the frame's drift, so the mesh
  // shifts together with the tracked pose.
  const Rigid utmToSlam = data.drift * sc.slamOrigin().Inverse();
  // Each successful call builds a new mesh, which the caller gives back with
  // VxArSceneMesh_release.
  auto* mesh = NewHandle<VxArSceneMesh>(kFamilySceneMesh, session);
  const double g = sc.scene.groundZ;
  const Vec3 at = data.utmTruth.t;
  constexpr double kHalf = 10;  // the ground patch around the phone, metres
  AddQuad(*mesh, utmToSlam,
          {{at.x - kHalf, at.y - kHalf, g},
           {at.x + kHalf, at.y - kHalf, g},
           {at.x + kHalf, at.y + kHalf, g},
           {at.x - kHalf, at.y + kHalf, g}},
          {0, 0, 1});
  for (const auto& wall : sc.scene.buildings) {
    // The wall's direction turned a quarter about the vertical. A wall from (0, 0) to (10, 0)
    // gives (0, 10, 0); with the phone at (5, -3) the dot product below is -30, so it flips to (0,
    // -10, 0).
    Vec3 normal{-(wall.y1 - wall.y0), wall.x1 - wall.x0, 0};
    // A wall without length has no direction, and AddQuad would divide by zero.
    if (normal.Norm() < 1e-9) continue;
    // The facade's side that faces the phone.
    if (normal.Dot(Vec3{at.x - wall.x0, at.y - wall.y0, 0}) < 0) normal = normal * -1.0;
    AddQuad(*mesh, utmToSlam,
            {{wall.x0, wall.y0, g},
             {wall.x1, wall.y1, g},
             {wall.x1, wall.y1, g + wall.height},
             {wall.x0, wall.y0, g + wall.height}},
            normal);
  }
  *outMesh = mesh;
  return VXAR_SUCCESS;
}

// Counts floats, not vertices: the ground and one facade give 8 vertices, so 24. The output stays
// untouched when the mesh is refused.
void VxArSceneMesh_getVerticesSize(const VxArSession* session, const VxArSceneMesh* mesh,
                                   int32_t* outFloatCount) {
  if (auto* m = MeshOf(session, mesh); m != nullptr && outFloatCount != nullptr)
    *outFloatCount = static_cast<int32_t>(m->vertices.size());
}

// Hands out the mesh's own storage without copying, so the pointer must not be used after the mesh
// is released.
void VxArSceneMesh_acquireVertices(const VxArSession* session, const VxArSceneMesh* mesh,
                                   const float** outVertices) {
  if (auto* m = MeshOf(session, mesh); m != nullptr && outVertices != nullptr)
    *outVertices = m->vertices.data();
}

// One normal per vertex in the same order, so the float count of the vertices holds here too.
void VxArSceneMesh_acquireVertexNormals(const VxArSession* session, const VxArSceneMesh* mesh,
                                        const float** outNormals) {
  if (auto* m = MeshOf(session, mesh); m != nullptr && outNormals != nullptr) *outNormals = m->normals.data();
}

// Six indices per quad, three per triangle.
void VxArSceneMesh_getTriangleIndicesSize(const VxArSession* session, const VxArSceneMesh* mesh,
                                          int32_t* outCount) {
  if (auto* m = MeshOf(session, mesh); m != nullptr && outCount != nullptr)
    *outCount = static_cast<int32_t>(m->indices.size());
}

void VxArSceneMesh_acquireTriangleIndices(const VxArSession* session, const VxArSceneMesh* mesh,
                                          const int32_t** outIndices) {
  if (auto* m = MeshOf(session, mesh); m != nullptr && outIndices != nullptr) *outIndices = m->indices.data();
}

void VxArSceneMesh_release(VxArSceneMesh* mesh) {
  DeleteHandle(kFamilySceneMesh, mesh);
}

}  // extern "C"
