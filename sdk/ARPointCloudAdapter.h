// ARPointCloudAdapter: reads the engine's point clouds (points as x, y, z, confidence in the engine's
// right-handed frame) into the system frame by mirroring z, and releases them. Main thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Vector3.h"
#include "platform/engine/Vector4.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace OrvaneARInternal {

class NDKSession;

class ARPointCloudAdapter {
 public:
  explicit ARPointCloudAdapter(NDKSession& session) : m_ndkSession(session) {}

  int32_t GetNumberOfPoints(const VxArPointCloud* cloud);
  // Nanoseconds.
  int64_t GetTimestamp(const VxArPointCloud* cloud);
  // Point `index` as (x, y, -z, confidence); the caller passes an index below the point count.
  platform::engine::Vector4 GetPoint(const VxArPointCloud* cloud, int index);
  // Clears the list and fills it with every point as (x, y, -z, confidence) / (x, y, -z), in order.
  void CopyPoints(const VxArPointCloud* cloud, std::vector<platform::engine::Vector4>& points);
  void CopyPoints(const VxArPointCloud* cloud, std::vector<platform::engine::Vector3>& points);
  void Release(VxArPointCloud* cloud);

 private:
  std::vector<platform::engine::Vector4> ReadAll(const VxArPointCloud* cloud);

  NDKSession& m_ndkSession;
  std::array<float, 4> m_CachedVector{};
};

}  // namespace OrvaneARInternal
