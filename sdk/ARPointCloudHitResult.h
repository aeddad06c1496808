// ARPointCloudHitResult: a hit test result on a feature point, holding the frame's point cloud that the hit
// test acquired (released by the cloud itself: its Release, or when the last holder lets go). Main thread.
#pragma once

#include <memory>
#include <utility>

#include "sdk/ARHitResult.h"
#include "sdk/ARPointCloud.h"

namespace OrvaneARSDK {

class ARPointCloudHitResult : public ARHitResult {
 public:
  ARPointCloudHitResult(VxArHitResult* hitResultHandle, std::shared_ptr<OrvaneARInternal::NDKSession> session,
                        std::shared_ptr<ARPointCloud> pointCloud)
      : ARHitResult(hitResultHandle, std::move(session)), m_pointCloud(std::move(pointCloud)) {}

  const std::shared_ptr<ARPointCloud>& PointCloud() const { return m_pointCloud; }
  void SetPointCloud(std::shared_ptr<ARPointCloud> pointCloud) { m_pointCloud = std::move(pointCloud); }

 private:
  std::shared_ptr<ARPointCloud> m_pointCloud;
};

}  // namespace OrvaneARSDK
