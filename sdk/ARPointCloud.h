// ARPointCloud: the feature points of one frame in the system frame (metres; x, y, z and a confidence 0..1).
// Owns the engine's point cloud: Release gives it back once (the object going releases it too); a released
// cloud refuses reads with ARDeadlineExceededException. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARPointCloud {
 public:
  ARPointCloud(VxArPointCloud* pointCloudHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session)
      : m_pointCloudHandle(pointCloudHandle), m_ndkSession(std::move(session)) {}
  ~ARPointCloud();
  ARPointCloud(const ARPointCloud&) = delete;
  ARPointCloud& operator=(const ARPointCloud&) = delete;

  // Clears and fills the list. A missing list raises std::invalid_argument (before the handle is looked at);
  // a released cloud raises ARDeadlineExceededException.
  void GetPoints(std::vector<platform::engine::Vector3>* points) const;
  void GetPoints(std::vector<platform::engine::Vector3>& points) const { GetPoints(&points); }
  // Points as (x, y, z, confidence).
  void GetPoints(std::vector<platform::engine::Vector4>* points) const;
  void GetPoints(std::vector<platform::engine::Vector4>& points) const { GetPoints(&points); }
  // Nanoseconds; ARDeadlineExceededException when released.
  int64_t GetTimestampNs() const;
  void Release();

  VxArPointCloud* PointCloudHandle() const { return m_pointCloudHandle; }

 private:
  VxArPointCloud* m_pointCloudHandle;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
};

}  // namespace OrvaneARSDK
