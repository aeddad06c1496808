/*
 * Builds and refreshes a mesh in world coordinates from a tracked plane's boundary polygon. Awake
 * finds or adds the mesh and renderer, which Initialize and Update then rely on, so it has to run
 * first for the colour and the mesh to take effect. Update checks the plane's state and only then
 * passes control to _UpdateMeshIfNeeded, which transforms the 3D outline and triangulates the 2D
 * one. The colour counter is shared by all instances.
 */
#include "sdk/samples/TrackedPlaneVisualizer.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector4.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "sdk/samples/Triangulator.h"

namespace Common {

using OrvaneARSDK::ARPlane;
using OrvaneARSDK::ARTrackable;
using platform::engine::Color;
using platform::engine::Vector3;
using platform::engine::Vector4;

const std::array<Color, 5> TrackedPlaneVisualizer::k_planeColors{
    Color(1.0f, 1.0f, 1.0f, 1.0f), Color(0.5f, 0.3f, 0.9f, 1.0f), Color(0.8f, 0.4f, 0.8f, 1.0f),
    Color(0.5f, 0.8f, 0.4f, 1.0f), Color(0.5f, 0.9f, 0.8f, 1.0f)};

namespace {

// The renderer's own material; a renderer without one gets a plain one, so the grid values have a home.
std::shared_ptr<platform::render::Material> OwnMaterial(platform::render::MeshRenderer& renderer) {
  if (!renderer.sharedMaterial())
    renderer.SetSharedMaterial(std::make_shared<platform::render::Material>("Diffuse"));
  return renderer.material();
}

}  // namespace

void TrackedPlaneVisualizer::Awake() {
  auto* filter = gameObject().GetComponent<platform::render::MeshFilter>();
  if (filter == nullptr) filter = &gameObject().AddComponent<platform::render::MeshFilter>();
  m_mesh = filter->mesh();
  auto* renderer = gameObject().GetComponent<platform::render::MeshRenderer>();
  if (renderer == nullptr) renderer = &gameObject().AddComponent<platform::render::MeshRenderer>();
  m_meshRenderer = platform::engine::Handle<platform::render::MeshRenderer>(renderer);
}

void TrackedPlaneVisualizer::Initialize(std::shared_ptr<ARPlane> plane) {
  m_trackedPlane = std::move(plane);
  if (auto* renderer = m_meshRenderer.get()) {
    // The remainder wraps the running count onto the palette: a count of 7 gives index 2, the
    // third colour.
    OwnMaterial(*renderer)->SetColor("_GridColor", k_planeColors[static_cast<size_t>(s_planeCount % 5)]);
  }
  ++s_planeCount;
  Update();
}

void TrackedPlaneVisualizer::Update() {
  if (!m_trackedPlane) return;
  if (m_trackedPlane->GetSubsumedBy() != nullptr ||
      m_trackedPlane->GetTrackingState() == ARTrackable::TrackingState::STOPPED) {
    Destroy(&gameObject());
    return;
  }
  auto* renderer = m_meshRenderer.get();
  if (m_trackedPlane->GetTrackingState() == ARTrackable::TrackingState::PAUSED) {
    if (renderer != nullptr) renderer->SetEnabled(false);
    return;
  }
  // Undoes the hiding done during a pause, since nothing else turns the renderer back on.
  if (renderer != nullptr) renderer->SetEnabled(true);
  _UpdateMeshIfNeeded();
}

void TrackedPlaneVisualizer::_UpdateMeshIfNeeded() {
  m_trackedPlane->GetPlanePolygon(&m_meshVertices3D);
  // The buffer starts empty, so an empty first polygon also returns here and builds nothing.
  if (m_meshVertices3D == m_previousFrameMeshVertices) return;
  m_previousFrameMeshVertices = m_meshVertices3D;

  // Plane-local vertices into the scene: the centre pose's rotation, then its position.
  const OrvaneARSDK::Pose centerPose = m_trackedPlane->GetCenterPose();
  std::vector<Vector3> worldVertices;
  worldVertices.reserve(m_meshVertices3D.size());
  for (const Vector3& v : m_meshVertices3D)
    worldVertices.push_back(centerPose.rotation * v + centerPose.position);
  if (auto* renderer = m_meshRenderer.get()) {
    // A normal is a direction, so it is only rotated; adding the centre position would skew it.
    OwnMaterial(*renderer)->SetVector("_PlaneNormal", Vector4(centerPose.rotation * Vector3::up()));
  }

  // The triangle indices come from this 2D outline but are applied to worldVertices, so both
  // GetPlanePolygon overloads must list the same points in the same order.
  m_trackedPlane->GetPlanePolygon(&m_meshVertices2D);
  const std::vector<int> triangles = OrvaneARSDK::Triangulator(m_meshVertices2D).Triangulate();

  if (!m_mesh) return;
  // Cleared first so that triangles of a larger earlier polygon can't refer to vertices the new
  // one lacks.
  m_mesh->Clear();
  m_mesh->SetVertices(std::move(worldVertices));
  m_mesh->SetTriangles(triangles);
}

}  // namespace Common
