// ARCameraMetadata: the capture metadata of one frame's camera image (exposure, sensitivity, time stamp, GPS
// tag, ...). Owns the engine's metadata object and gives it back when the object goes. Main thread.
#pragma once

#include <memory>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraMetadataTag.h"
#include "sdk/ARCameraMetadataValue.h"

namespace OrvaneARInternal {
class NDKSession;
}

namespace OrvaneARSDK {

class ARCameraMetadata {
 public:
  ARCameraMetadata(VxArImageMetadata* metadataPtr, std::shared_ptr<OrvaneARInternal::NDKSession> session)
      : m_metadataPtr(metadataPtr), m_ndkSession(std::move(session)) {}
  // Releases the engine object; an error in the release is logged.
  ~ARCameraMetadata();
  ARCameraMetadata(const ARCameraMetadata&) = delete;
  ARCameraMetadata& operator=(const ARCameraMetadata&) = delete;

  // The tag's values (empty when the metadata lacks it).
  std::vector<ARCameraMetadataValue> GetValue(ARCameraMetadataTag tag) const;
  std::vector<ARCameraMetadataTag> GetAllCameraMetadataTags() const;

 private:
  VxArImageMetadata* m_metadataPtr;
  std::shared_ptr<OrvaneARInternal::NDKSession> m_ndkSession;
};

}  // namespace OrvaneARSDK
