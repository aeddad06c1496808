// ARCameraMetadata implementation: the capture metadata of one frame's camera image (exposure, sensitivity,
// time stamp, GPS tag, ...).
#include "sdk/ARCameraMetadata.h"

#include <exception>

#include "sdk/ARCameraMetadataAdapter.h"
#include "sdk/ARDebug.h"
#include "sdk/NDKSession.h"

namespace OrvaneARSDK {

// Wraps one engine metadata object and forwards lookups to the session's metadata adapter, which
// fills a list made here for each call. Holding the session by shared_ptr keeps it alive until the
// destructor has released the metadata through it.
ARCameraMetadata::~ARCameraMetadata() {
  if (m_metadataPtr == nullptr || !m_ndkSession) return;
  // A destructor is noexcept by default, so an exception leaving it would end the program.
  try {
    m_ndkSession->CameraMetadataAdapter().Release(m_metadataPtr);
  } catch (const std::exception& e) {
    ARDebug::LogError("ARCameraMetadata: releasing the metadata failed: {0}", e.what());
  }
}

std::vector<ARCameraMetadataValue> ARCameraMetadata::GetValue(ARCameraMetadataTag tag) const {
  std::vector<ARCameraMetadataValue> values;
  // Without a session the list stays empty.
  if (m_ndkSession) m_ndkSession->CameraMetadataAdapter().GetValues(m_metadataPtr, tag, values);
  return values;
}

std::vector<ARCameraMetadataTag> ARCameraMetadata::GetAllCameraMetadataTags() const {
  std::vector<ARCameraMetadataTag> tags;
  if (m_ndkSession) m_ndkSession->CameraMetadataAdapter().GetAllCameraMetadataTags(m_metadataPtr, tags);
  return tags;
}

}  // namespace OrvaneARSDK
