// The NDK media image calls (libmediandk.so) on the stand-in engine's images.
#include "platform/native/abi/TrevanePrototypes.h"
#include "standins/trevane/engine/NdkObjects.h"

using platform::native::kMediaErrorInvalidParameter;
using platform::native::kMediaOk;

extern "C" {

// Each call asks AImage::IsLive about the handle before using it, so a pointer that is not a live
// image is answered with kMediaErrorInvalidParameter instead of being read. The format and size
// getters then copy one field of the image, while the plane getters forward to the image's own
// methods and return their status unchanged.
int32_t AImage_getFormat(const AImage* image, int32_t* outFormat) {
  if (!AImage::IsLive(image) || outFormat == nullptr) return kMediaErrorInvalidParameter;
  *outFormat = image->format;
  return kMediaOk;
}

int32_t AImage_getWidth(const AImage* image, int32_t* outWidth) {
  // On failure *outWidth is left unwritten, so a caller must check the status before using it.
  if (!AImage::IsLive(image) || outWidth == nullptr) return kMediaErrorInvalidParameter;
  *outWidth = image->width;
  return kMediaOk;
}

int32_t AImage_getHeight(const AImage* image, int32_t* outHeight) {
  if (!AImage::IsLive(image) || outHeight == nullptr) return kMediaErrorInvalidParameter;
  *outHeight = image->height;
  return kMediaOk;
}

int32_t AImage_getPlaneData(const AImage* image, int32_t planeIdx, uint8_t** outData,
                            int32_t* outDataLength) {
  // Only the handle is tested here; the plane index and both out pointers reach PlaneData as
  // given.
  if (!AImage::IsLive(image)) return kMediaErrorInvalidParameter;
  return image->PlaneData(planeIdx, outData, outDataLength);
}

int32_t AImage_getPlanePixelStride(const AImage* image, int32_t planeIdx, int32_t* outPixelStride) {
  if (!AImage::IsLive(image)) return kMediaErrorInvalidParameter;
  return image->PlanePixelStride(planeIdx, outPixelStride);
}

int32_t AImage_getPlaneRowStride(const AImage* image, int32_t planeIdx, int32_t* outRowStride) {
  if (!AImage::IsLive(image)) return kMediaErrorInvalidParameter;
  return image->PlaneRowStride(planeIdx, outRowStride);
}

}  // extern "C"
