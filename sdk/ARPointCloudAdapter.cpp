// ARPointCloudAdapter implementation: reads the engine's point clouds (points as x, y, z, confidence in the
// engine's right-handed frame) into the system frame by mirroring z, and releases them.
#include "sdk/ARPointCloudAdapter.h"

#include <cstring>

#include "platform/native/TrevaneBindings.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using platform::engine::Vector3;
using platform::engine::Vector4;
using platform::native::TrevaneBindings;

int32_t ARPointCloudAdapter::GetNumberOfPoints(const VxArPointCloud* cloud) {
  int32_t count = 0;
  TrevaneBindings::Get().VxArPointCloud_getNumberOfPoints(m_ndkSession.SessionHandle(), cloud, &count);
  return count;
}

int64_t ARPointCloudAdapter::GetTimestamp(const VxArPointCloud* cloud) {
  int64_t timestamp = 0;
  TrevaneBindings::Get().VxArPointCloud_getTimestamp(m_ndkSession.SessionHandle(), cloud, &timestamp);
  return timestamp;
}

Vector4 ARPointCloudAdapter::GetPoint(const VxArPointCloud* cloud, int index) {
  const float* data = nullptr;
  TrevaneBindings::Get().VxArPointCloud_getData(m_ndkSession.SessionHandle(), cloud, &data);
  if (data == nullptr) return Vector4();
  std::memcpy(m_CachedVector.data(), data + static_cast<std::ptrdiff_t>(index) * 4, sizeof m_CachedVector);
  return Vector4(m_CachedVector[0], m_CachedVector[1], -m_CachedVector[2], m_CachedVector[3]);
}

std::vector<Vector4> ARPointCloudAdapter::ReadAll(const VxArPointCloud* cloud) {
  const int32_t count = GetNumberOfPoints(cloud);
  const float* data = nullptr;
  TrevaneBindings::Get().VxArPointCloud_getData(m_ndkSession.SessionHandle(), cloud, &data);
  std::vector<Vector4> raw;
  MarshalingHelper::AppendUnManagedArray2List(data, count, &raw);
  return raw;
}

void ARPointCloudAdapter::CopyPoints(const VxArPointCloud* cloud, std::vector<Vector4>& points) {
  points.clear();
  const std::vector<Vector4> raw = ReadAll(cloud);
  points.reserve(raw.size());
  // The z mirror of the pose conversion, so that points and poses share one frame.
  for (const Vector4& p : raw)
    points.emplace_back(p.x, p.y, -p.z, p.w);
}

void ARPointCloudAdapter::CopyPoints(const VxArPointCloud* cloud, std::vector<Vector3>& points) {
  points.clear();
  const std::vector<Vector4> raw = ReadAll(cloud);
  points.reserve(raw.size());
  for (const Vector4& p : raw)
    points.emplace_back(p.x, p.y, -p.z);
}

void ARPointCloudAdapter::Release(VxArPointCloud* cloud) {
  TrevaneBindings::Get().VxArPointCloud_release(cloud);
}

}  // namespace OrvaneARInternal
