/*
 * Awake caches the filter's mesh, adding a filter if the object has none; Update then refills that
 * same mesh every frame from the first entry of the face list. Without a tracked face or its
 * geometry the mesh is cleared, so the last face doesn't linger.
 */
#include "sdk/samples/ARFaceMeshManager.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/MeshFilter.h"
#include "sdk/ARFaceGeometry.h"
#include "sdk/ARFrame.h"

namespace Common {

using OrvaneARSDK::ARTrackable;

void ARFaceMeshManager::Awake() {
  auto* filter = gameObject().GetComponent<platform::render::MeshFilter>();
  if (filter == nullptr) filter = &gameObject().AddComponent<platform::render::MeshFilter>();
  m_mesh = filter->mesh();
}

void ARFaceMeshManager::Update() {
  if (!m_mesh) return;
  OrvaneARSDK::ARFrame::GetTrackables(&m_faces, OrvaneARSDK::ARTrackableQueryFilter::ALL);
  // The empty test must come first, as an empty list has no m_faces[0].
  if (m_faces.empty() || m_faces[0]->GetTrackingState() != ARTrackable::TrackingState::TRACKING) {
    m_mesh->Clear();
    return;
  }
  const OrvaneARSDK::ARFace& face = *m_faces[0];
  OrvaneARSDK::Pose pose = face.GetPose();
  pose.position.z = -pose.position.z;
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  const std::unique_ptr<OrvaneARSDK::ARFaceGeometry> geometry = face.GetFaceGeometry();
  if (!geometry) {
    m_mesh->Clear();
    return;
  }
  const auto indices = geometry->TriangleIndices();
  // Cleared before refilling, so old triangles can't refer to vertices that a smaller new face
  // lacks.
  m_mesh->Clear();
  m_mesh->SetVertices(geometry->Vertices());
  m_mesh->SetUVs(geometry->TextureCoordinates());
  m_mesh->SetTriangles(std::vector<int>(indices.begin(), indices.end()));
}

}  // namespace Common
