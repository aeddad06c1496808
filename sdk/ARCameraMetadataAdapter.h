// ARCameraMetadataAdapter: reads the values and tags of a frame's camera metadata through the NDK camera
// metadata the engine object wraps, and releases engine metadata objects. NDK errors are logged and give an
// empty answer. Main thread.
#pragma once

#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "sdk/ARCameraMetadataTag.h"
#include "sdk/ARCameraMetadataValue.h"

namespace OrvaneARInternal {

class NDKSession;

class ARCameraMetadataAdapter {
 public:
  explicit ARCameraMetadataAdapter(NDKSession& session) : m_ndkSession(session) {}

  // Clears resultList and fills it with the tag's values in order; empty for a missing tag (one error line)
  // and for an unknown value type (the values before it are kept).
  void GetValues(const VxArImageMetadata* metadata, OrvaneARSDK::ARCameraMetadataTag tag,
                 std::vector<OrvaneARSDK::ARCameraMetadataValue>& resultList);
  // Appends every tag the metadata holds, in the NDK's order.
  void GetAllCameraMetadataTags(const VxArImageMetadata* metadata,
                                std::vector<OrvaneARSDK::ARCameraMetadataTag>& resultList);
  void Release(VxArImageMetadata* metadata);

 private:
  const ACameraMetadata* NdkMetadata(const VxArImageMetadata* metadata);

  NDKSession& m_ndkSession;
};

}  // namespace OrvaneARInternal
