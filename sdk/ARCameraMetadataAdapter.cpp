// ARCameraMetadataAdapter implementation: reads the values and tags of a frame's camera metadata through the
// NDK camera metadata the engine object wraps, and releases engine metadata objects.
#include "sdk/ARCameraMetadataAdapter.h"

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARDebug.h"
#include "sdk/MarshalingHelper.h"
#include "sdk/NDKSession.h"

namespace OrvaneARInternal {

using namespace OrvaneARSDK;
using platform::native::TrevaneBindings;

// Reads camera metadata in two steps: NdkMetadata gets the NDK object wrapped by the engine's one,
// then the ACameraMetadata calls look up a tag or list the tags in it. The results are copied
// element by element into the caller's list. A non-zero NDK status is logged by name and ends the
// read. GetValues replaces the list's contents, while GetAllCameraMetadataTags adds to them.
const ACameraMetadata* ARCameraMetadataAdapter::NdkMetadata(const VxArImageMetadata* metadata) {
  const ACameraMetadata* ndkMetadata = nullptr;
  TrevaneBindings::Get().VxArImageMetadata_getNdkCameraMetadata(m_ndkSession.SessionHandle(), metadata,
                                                                &ndkMetadata);
  return ndkMetadata;
}

void ARCameraMetadataAdapter::GetValues(const VxArImageMetadata* metadata, ARCameraMetadataTag tag,
                                        std::vector<ARCameraMetadataValue>& resultList) {
  const ACameraMetadata* ndkMetadata = NdkMetadata(metadata);
  // Cleared before the lookup, so a failed one leaves an empty list and not the values of an
  // earlier call.
  resultList.clear();
  platform::native::NdkCameraMetadata entry{};
  const int32_t status =
      TrevaneBindings::Get().ACameraMetadata_getConstEntry(ndkMetadata, static_cast<uint32_t>(tag), &entry);
  if (status != 0) {
    ARDebug::LogError("ACameraMetadata_getConstEntry error with native camera error code: {0}",
                      NdkCameraStatusName(status));
    return;
  }
  // An entry can be found and hold no values; the list is then empty and nothing is logged.
  if (entry.Count < 1) return;
  // Only the type byte is the type: the three bytes after it are padding the NDK leaves undefined.
  const auto type = static_cast<NdkCameraMetadataType>(entry.Type);
  // All elements of an entry share one type, so Value is indexed as an array of that type: with
  // Int64, i = 2 reads the eight bytes at offset 16.
  for (int i = 0; i < entry.Count; ++i) {
    switch (type) {
      case NdkCameraMetadataType::Byte:
        // Read as signed: a stored byte of 200 comes out as -56.
        resultList.emplace_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int8_t>(entry.Value, i));
        break;
      case NdkCameraMetadataType::Int32:
        resultList.emplace_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int32_t>(entry.Value, i));
        break;
      case NdkCameraMetadataType::Float:
        resultList.emplace_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<float>(entry.Value, i));
        break;
      case NdkCameraMetadataType::Int64:
        resultList.emplace_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<int64_t>(entry.Value, i));
        break;
      case NdkCameraMetadataType::Double:
        resultList.emplace_back(MarshalingHelper::GetValueOfUnmanagedArrayElement<double>(entry.Value, i));
        break;
      case NdkCameraMetadataType::Rational:
        resultList.emplace_back(
            MarshalingHelper::GetValueOfUnmanagedArrayElement<ARCameraMetadataRational>(entry.Value, i));
        break;
      default:
        return;  // an unknown type: what was read so far stays
    }
  }
}

void ARCameraMetadataAdapter::GetAllCameraMetadataTags(const VxArImageMetadata* metadata,
                                                       std::vector<ARCameraMetadataTag>& resultList) {
  const ACameraMetadata* ndkMetadata = NdkMetadata(metadata);
  int32_t count = 0;
  const uint32_t* tags = nullptr;
  const int32_t status = TrevaneBindings::Get().ACameraMetadata_getAllTags(ndkMetadata, &count, &tags);
  if (status != 0) {
    ARDebug::LogError("ACameraMetadata_getAllTags error with native camera error code: {0}",
                      NdkCameraStatusName(status));
    // Returns with the list as the caller passed it, since nothing here clears it.
    return;
  }
  // The null test keeps a positive count without an array from being read.
  for (int i = 0; i < count && tags != nullptr; ++i)
    resultList.push_back(static_cast<ARCameraMetadataTag>(
        MarshalingHelper::GetValueOfUnmanagedArrayElement<int32_t>(tags, i)));
}

void ARCameraMetadataAdapter::Release(VxArImageMetadata* metadata) {
  TrevaneBindings::Get().VxArImageMetadata_release(metadata);
}

}  // namespace OrvaneARInternal
