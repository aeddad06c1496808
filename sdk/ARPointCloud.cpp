// ARPointCloud implementation: the feature points of one frame in the system frame (metres; x, y, z and a
// confidence 0..1).
#include "sdk/ARPointCloud.h"

#include <exception>
#include <stdexcept>

#include "sdk/ARDeadlineExceededException.h"
#include "sdk/ARDebug.h"
#include "sdk/ARPointCloudAdapter.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

ARPointCloud::~ARPointCloud() {
  // A destructor is noexcept by default, so an exception leaving it would end the process.
  // Failures of the release are therefore logged here, while a direct call to Release lets them
  // reach the caller.
  try {
    Release();
  } catch (const std::exception& e) {
    ARDebug::LogError("ARPointCloud: releasing the point cloud failed: {0}", e.what());
  }
}

void ARPointCloud::GetPoints(std::vector<platform::engine::Vector3>* points) const {
  if (points == nullptr) throw std::invalid_argument("points");
  // Both the handle and the session are needed for a read, so a cloud built without a session is
  // refused in the same way as a released one.
  if (m_pointCloudHandle == nullptr || !m_ndkSession) throw ARDeadlineExceededException();
  m_ndkSession->PointCloudAdapter().CopyPoints(m_pointCloudHandle, *points);
}

void ARPointCloud::GetPoints(std::vector<platform::engine::Vector4>* points) const {
  if (points == nullptr) throw std::invalid_argument("points");
  if (m_pointCloudHandle == nullptr || !m_ndkSession) throw ARDeadlineExceededException();
  m_ndkSession->PointCloudAdapter().CopyPoints(m_pointCloudHandle, *points);
}

int64_t ARPointCloud::GetTimestampNs() const {
  if (m_pointCloudHandle == nullptr || !m_ndkSession) throw ARDeadlineExceededException();
  return m_ndkSession->PointCloudAdapter().GetTimestamp(m_pointCloudHandle);
}

void ARPointCloud::Release() {
  // Makes a repeated call harmless, including the destructor's call after an explicit Release.
  if (m_pointCloudHandle == nullptr) return;
  VxArPointCloud* handle = m_pointCloudHandle;
  // The member is cleared before the native release, so if that call throws, the destructor finds
  // null and does not release the same handle twice.
  m_pointCloudHandle = nullptr;
  if (m_ndkSession) m_ndkSession->PointCloudAdapter().Release(handle);
}

}  // namespace OrvaneARSDK
