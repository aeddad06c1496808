/*
 * Works out a label position on the model face that a ray from the viewer strikes. Start stores
 * the mesh's distinct vertices; Refresh moves them to world space, marks those on the struck face,
 * measures them in a frame aligned to it and writes the target position and normal. Marks and
 * normal outlive a pass that hits nothing, so the label then stays on the last face.
 */
#include "world/AutoLook.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"

using platform::engine::Matrix4x4;
using platform::engine::Quaternion;
using platform::engine::Vector3;

namespace {

// Exact equality of vertices as a hash key: the bits of the three numbers, with -0 taken as 0 (they are
// equal numbers).
struct VertexKey {
  std::uint32_t x, y, z;
  bool operator==(const VertexKey&) const = default;
};
struct VertexKeyHash {
  // The mixing only spreads keys over buckets; equality compares all three words, so a hash
  // collision can't merge different vertices.
  std::size_t operator()(const VertexKey& k) const noexcept {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (k.y + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2));
    h ^= (k.z + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2));
    return static_cast<std::size_t>(h);
  }
};
std::uint32_t Bits(float f) {
  return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f);
}

}  // namespace

void AutoLook::RegisterType() {
  auto& registry = platform::engine::ComponentRegistry::Global();
  if (registry.HasType("AutoLook")) return;
  auto type = registry.Register<AutoLook>("AutoLook");
  type.Field("m_X", &AutoLook::m_X)
      .Field("m_Y", &AutoLook::m_Y)
      .Field("m_CheckDistance", &AutoLook::m_CheckDistance);
  ContentRef::Field(type, "m_Viewer", &AutoLook::m_Viewer);
}

std::vector<Vector3> AutoLook::DistinctVertices(const std::vector<Vector3>& all) {
  std::vector<Vector3> out;
  std::unordered_set<VertexKey, VertexKeyHash> seen;
  seen.reserve(all.size());
  for (const Vector3& v : all) {
    // A vertex with a NaN equals nothing, not even itself: each one is kept.
    if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) {
      out.push_back(v);
      continue;
    }
    if (seen.insert(VertexKey{Bits(v.x), Bits(v.y), Bits(v.z)}).second) out.push_back(v);
  }
  return out;
}

Vector3 AutoLook::m_Postion() const {
  return transform().position();
}
Quaternion AutoLook::m_Rotation() const {
  return transform().rotation();
}
Vector3 AutoLook::m_Scale() const {
  return transform().localScale();
}

void AutoLook::Start() {
  m_Viewer.Resolve(*this);
  m_VerticesWorld.clear();
  auto* filter = GetComponentInChildren<platform::render::MeshFilter>(true);
  // Without a mesh the vertex list stays empty, and Refresh then puts the target at the model's
  // own position.
  if (!filter || !filter->sharedMesh()) return;
  for (const Vector3& v : DistinctVertices(filter->sharedMesh()->vertices()))
    m_VerticesWorld.push_back(WorldVertex{v, Vector3(), false});
}

void AutoLook::Update() {
  // The countdown runs only while a viewer resolves; it starts at 0, so the first such frame
  // refreshes at once.
  if (!m_Viewer.Resolve(*this)) return;
  timer -= platform::engine::Engine::Current().clock().deltaTime();
  if (timer > 0.0f) return;
  Refresh();
  timer = kUpdateSeconds;
}

void AutoLook::Refresh() {
  const Vector3 position = m_Postion();
  m_Matrix = Matrix4x4::TRS(position, m_Rotation(), m_Scale());
  // MultiplyVector applies rotation and scale but not translation, so the position is added
  // separately.
  for (WorldVertex& v : m_VerticesWorld)
    v.positon = m_Matrix.MultiplyVector(v.objPosition) + position;

  if (m_Viewer) {
    const Vector3 from = m_Viewer->transform().position();
    m_Ray = platform::engine::Ray(from, position - from);
    const auto hits = platform::physics::Physics::RaycastAll(m_Ray, static_cast<float>(m_CheckDistance),
                                                             kClickableLayerMask);
    for (const auto& hit : hits) {
      platform::engine::SceneObject* object = hit.gameObject();
      // Hits on objects with another name are passed over; the first match in the returned order
      // decides the face.
      if (!object || object->name() != name()) continue;
      m_TargetNormal = hit.normal;
      // The direction from the hit point is normalised, so the tolerance bounds the sine of the
      // angle to the plane, not a distance.
      for (WorldVertex& v : m_VerticesWorld)
        v.select =
            std::abs(Vector3::Dot((v.positon - hit.point).normalized(), hit.normal)) <= kPlaneTolerance;
      faceFound_ = true;
      break;
    }
  }

  // The face frame: the face's normal, in the object's frame, turned onto -x.
  const Matrix4x4 inverse = m_Matrix.inverse();
  const Vector3 localNormal = inverse.MultiplyVector(m_TargetNormal.normalized());
  const Quaternion toFace = Quaternion::FromToRotation(localNormal, Vector3::left());
  // The bounds start at 0, so the model's origin counts towards the extent of the face.
  float x = 0.0f, yMin = 0.0f, yMax = 0.0f, zMin = 0.0f, zMax = 0.0f;
  for (const WorldVertex& v : m_VerticesWorld) {
    if (!v.select) continue;
    const Vector3 p = toFace * inverse.MultiplyVector(v.positon - position);
    yMax = std::max(yMax, p.y);
    yMin = std::min(yMin, p.y);
    zMax = std::max(zMax, p.z);
    zMin = std::min(zMin, p.z);
    x = p.x;
  }
  // With y from -1 to 1 and m_Y 0.8, the height is -1 + 2 * 0.8 = 0.6. With z from -1 to 1 and m_X
  // 0.7, z is -1 + 2 * 0.3 = -0.4.
  const Vector3 target(x, yMin + (yMax - yMin) * platform::engine::Mathf::Clamp01(m_Y),
                       zMin + (zMax - zMin) * platform::engine::Mathf::Clamp01(1.0f - m_X));
  // Undoes the face rotation first and the inverse matrix second, the reverse of the steps that
  // built p.
  m_TargetPostion = m_Matrix.MultiplyVector(Quaternion::Inverse(toFace) * target) + position;
}
