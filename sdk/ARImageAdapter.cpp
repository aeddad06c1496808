// ARImageAdapter implementation: reads the planes of an engine image (through the NDK media image it wraps)
// and releases engine images.
#include "sdk/ARImageAdapter.h"

#include "platform/native/TrevaneBindings.h"

namespace OrvaneARInternal {

using platform::native::TrevaneBindings;

void ARImageAdapter::GetImageBuffer(const VxArImage* image, int32_t& width, int32_t& height, uint8_t*& y,
                                    uint8_t*& u, uint8_t*& v, int32_t& yRowStride, int32_t& uvPixelStride,
                                    int32_t& uvRowStride) {
  const auto& api = TrevaneBindings::Get();
  // The NDK image belongs to the engine image; it is not released on its own. NDK statuses are not looked at:
  // a value the NDK does not write stays 0.
  const AImage* ndkImage = nullptr;
  api.VxArImage_getNdkImage(image, &ndkImage);
  width = 0;
  api.AImage_getWidth(ndkImage, &width);
  height = 0;
  api.AImage_getHeight(ndkImage, &height);
  int32_t length = 0;
  y = nullptr;
  api.AImage_getPlaneData(ndkImage, 0, &y, &length);
  u = nullptr;
  api.AImage_getPlaneData(ndkImage, 1, &u, &length);
  v = nullptr;
  api.AImage_getPlaneData(ndkImage, 2, &v, &length);
  yRowStride = 0;
  api.AImage_getPlaneRowStride(ndkImage, 0, &yRowStride);
  uvPixelStride = 0;
  api.AImage_getPlanePixelStride(ndkImage, 1, &uvPixelStride);
  uvRowStride = 0;
  api.AImage_getPlaneRowStride(ndkImage, 1, &uvRowStride);
}

void ARImageAdapter::Release(VxArImage* image) {
  TrevaneBindings::Get().VxArImage_release(image);
}

}  // namespace OrvaneARInternal
