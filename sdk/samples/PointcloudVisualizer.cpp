#include "sdk/samples/PointcloudVisualizer.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "sdk/ARFrame.h"

namespace Common {

using OrvaneARSDK::ARFrame;

void PointcloudVisualizer::Awake() {
  auto* filter = gameObject().GetComponent<platform::render::MeshFilter>();
  if (filter == nullptr) filter = &gameObject().AddComponent<platform::render::MeshFilter>();
  m_mesh = filter->mesh();
}

void PointcloudVisualizer::Update() {
  if (!m_mesh) return;
  if (ARFrame::GetTrackingState() != OrvaneARSDK::ARTrackable::TrackingState::TRACKING) {
    m_mesh->Clear();
    return;
  }
  {
    std::shared_ptr<OrvaneARSDK::ARPointCloud> cloud = ARFrame::AcquirePointCloud();
    cloud->GetPoints(&m_points);
    cloud->Release();
  }
  if (m_points.size() > static_cast<size_t>(k_maxPointCount)) m_points.resize(k_maxPointCount);
  // The mesh has no point topology of its own: its vertices are the points and it has no triangles.
  m_mesh->Clear();
  m_mesh->SetVertices(m_points);
}

}  // namespace Common
