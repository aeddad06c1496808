// The NDK camera metadata calls (libcamera2ndk.so) on the stand-in engine's image metadata.
#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/NdkObjects.h"

extern "C" {

// Liveness is checked before any member is used; a refused pointer gives an error status and
// leaves outEntry unwritten.
int32_t ACameraMetadata_getConstEntry(const ACameraMetadata* metadata, uint32_t tag,
                                      platform::native::NdkCameraMetadata* outEntry) {
  if (!ACameraMetadata::IsLive(metadata)) return platform::native::ErrorInvalidParameter;
  return metadata->GetConstEntry(tag, outEntry);
}

// Has the same gate: on refusal neither output is written, so callers must check the status before
// reading them.
int32_t ACameraMetadata_getAllTags(const ACameraMetadata* metadata, int32_t* outCount,
                                   const uint32_t** outTags) {
  if (!ACameraMetadata::IsLive(metadata)) return platform::native::ErrorInvalidParameter;
  return metadata->GetAllTags(outCount, outTags);
}

}  // extern "C"
