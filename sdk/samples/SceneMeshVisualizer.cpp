/*
 * Copies the engine's scene mesh into the object's own mesh on each tracked update. Awake finds or
 * adds the mesh filter and keeps its mesh, without which Update does nothing.
 */
#include "sdk/samples/SceneMeshVisualizer.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "sdk/ARFrame.h"

namespace Common {

using OrvaneARSDK::ARFrame;

void SceneMeshVisualizer::Awake() {
  auto* filter = gameObject().GetComponent<platform::render::MeshFilter>();
  if (filter == nullptr) filter = &gameObject().AddComponent<platform::render::MeshFilter>();
  m_mesh = filter->mesh();
}

void SceneMeshVisualizer::Update() {
  if (!m_mesh) return;
  if (ARFrame::GetTrackingState() != OrvaneARSDK::ARTrackable::TrackingState::TRACKING) {
    m_mesh->Clear();
    return;
  }
  std::unique_ptr<OrvaneARSDK::ARSceneMesh> sceneMesh = ARFrame::AcquireSceneMesh();
  // While tracking, a missing or empty scene mesh leaves the last surfaces on show; losing
  // tracking clears them.
  if (!sceneMesh) return;
  auto vertices = sceneMesh->Vertices();
  if (vertices.empty()) return;
  // Read before the reset below, after which sceneMesh is null.
  auto indices = sceneMesh->TriangleIndices();
  sceneMesh.reset();  // given back before the mesh is rebuilt
  m_mesh->Clear();
  m_mesh->SetVertices(std::move(vertices));
  m_mesh->SetTriangles(std::vector<int>(indices.begin(), indices.end()));
  m_mesh->RecalculateBounds();
  m_mesh->RecalculateNormals();
}

}  // namespace Common
