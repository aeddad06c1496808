/*
 * Serves one frame's picture planes and capture metadata, both derived from the same FrameData. An
 * image settles its size and format at construction, but its pixels are drawn only when PlaneData
 * first passes its argument checks; the stride queries answer without drawing. Metadata is filled
 * completely by its constructor, and the lookups then only read it. The pointers handed out lead
 * into buffers these objects own, so they must not be used after the object is gone.
 */
#include "standins/trevane/engine/NdkObjects.h"

#include <cstring>

#include "standins/trevane/engine/CallerTime.h"
#include "standins/trevane/engine/Handles.h"

using namespace platform::native;
using namespace standin::trevane;

// The frame must not be null: drawing dereferences it later, and the shared pointer keeps it alive
// until then.
AImage::AImage(Kind k, std::shared_ptr<const FrameData> frame) : kind(k), frame_(std::move(frame)) {
  switch (kind) {
    case Kind::Camera:
      width = 640, height = 480, format = kImageFormatYuv420888;
      break;
    case Kind::Preview:
      width = 1440, height = 1080, format = kImageFormatYuv420888;
      break;
    case Kind::Depth:
      width = 240, height = 180, format = kImageFormatDepth16;
      break;
  }
}

// The defaulted location is that of IsLive's caller, and it is passed on so that Live receives
// that place rather than this one.
bool AImage::IsLive(const AImage* image, const std::source_location& where) {
  return image != nullptr && Live(kFamilyImage, static_cast<const VxArImage*>(image), where) != nullptr;
}

void AImage::Render() const {
  const CallerTime::Scope engineWork;  // a real engine's camera delivers the picture drawn
  // Threads racing for the first access wait here until one has drawn. The buffer is not resized
  // afterwards, so plane pointers already given out stay valid.
  std::call_once(rendered_, [this] {
    const TrevaneScenario& sc = *frame_->scenario;
    if (kind == Kind::Depth) {
      // The depth camera sits beside the colour camera with intrinsics of its own, the ones the phone's
      // depth library is told.
      const auto& k = sc.depthIntrinsics;
      const SyntheticScene::Camera camera{frame_->sensorUtm, k[0], k[1], k[2], k[3], width, height};
      // A row holds 240 samples, or 480 bytes, and is padded to 512, so the buffer takes 512 * 180
      // = 92160 bytes.
      pixels_.assign(static_cast<size_t>(kDepthRowStrideBytes) * height, 0);
      // RenderDepth takes its stride in samples, 256 rather than 512. Both buffers have the same
      // byte size, which the copy below relies on.
      std::vector<uint16_t> samples(static_cast<size_t>(kDepthRowStrideBytes / 2) * height, 0);
      sc.scene.RenderDepth(camera, samples.data(), kDepthRowStrideBytes / 2);
      std::memcpy(pixels_.data(), samples.data(), pixels_.size());
      return;
    }
    pixels_.assign(static_cast<size_t>(width) * height * 3 / 2, 0);
    sc.scene.RenderNv21(SensorCamera(*frame_, width, height), frame_->frameId, pixels_.data());
  });
}

int32_t AImage::PlaneData(int32_t plane, uint8_t** data, int32_t* length) const {
  // Checked before drawing, so a rejected call costs no render and leaves the outputs untouched.
  if (plane < 0 || plane >= NumPlanes() || data == nullptr) return kMediaErrorInvalidParameter;
  Render();
  uint8_t* base = pixels_.data();
  const int32_t luma = width * height;
  int32_t size = 0;
  if (kind == Kind::Depth) {
    *data = base;
    size = kDepthRowStrideBytes * height;
  } else if (plane == 0) {
    *data = base;
    size = luma;
  } else {
    // NV21 keeps V first: V at the block's even bytes, U at the odd ones.
    *data = base + luma + (plane == 1 ? 1 : 0);
    // U starts one byte into the block, so a full half would overrun the buffer. At 640x480 it
    // runs from byte 307201 for 153599 bytes, ending exactly at 460800.
    size = luma / 2 - 1;
  }
  if (length != nullptr) *length = size;
  return kMediaOk;
}

int32_t AImage::PlanePixelStride(int32_t plane, int32_t* stride) const {
  if (plane < 0 || plane >= NumPlanes() || stride == nullptr) return kMediaErrorInvalidParameter;
  *stride = (kind == Kind::Depth || plane > 0) ? 2 : 1;
  return kMediaOk;
}

int32_t AImage::PlaneRowStride(int32_t plane, int32_t* stride) const {
  if (plane < 0 || plane >= NumPlanes() || stride == nullptr) return kMediaErrorInvalidParameter;
  *stride = kind == Kind::Depth ? kDepthRowStrideBytes : width;
  return kMediaOk;
}

// T must agree with the type code, as nothing checks it. The count is in values, not bytes: three
// doubles give count 3 and 24 bytes.
template <class T>
void ACameraMetadata::Add(uint32_t tag, int32_t type, std::initializer_list<T> values) {
  Entry entry{tag, type, static_cast<int32_t>(values.size()), {}};
  entry.bytes.resize(sizeof(T) * values.size());
  std::memcpy(entry.bytes.data(), values.begin(), entry.bytes.size());
  entries_.push_back(std::move(entry));
  tags_.push_back(tag);
}

ACameraMetadata::ACameraMetadata(const FrameData& frame) {
  // Ascending tag order, as the NDK lists them.
  Add<NdkCameraMetadataRational>(kTagColorCorrectionTransform, Rational,
                                 {{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}});
  const TrevaneScenario& sc = *frame.scenario;
  Add<double>(kTagJpegGpsCoordinates, Double, {sc.siteLatitude, sc.siteLongitude, sc.siteAltitude});
  Add<float>(kTagLensAperture, Float, {1.8f});
  Add<int64_t>(kTagSensorExposureTime, Int64, {10'000'000});
  Add<int32_t>(kTagSensorSensitivity, Int32, {100});
  Add<int64_t>(kTagSensorTimestamp, Int64, {frame.timestampNs});
}

bool ACameraMetadata::IsLive(const ACameraMetadata* metadata, const std::source_location& where) {
  return metadata != nullptr &&
         Live(kFamilyImageMetadata, static_cast<const VxArImageMetadata*>(metadata), where) != nullptr;
}

int32_t ACameraMetadata::GetConstEntry(uint32_t tag, NdkCameraMetadata* out) const {
  // An injected status comes before the argument check and leaves the output unwritten.
  if (auto injected = EngineState::Get().TakeInjected("ACameraMetadata_getConstEntry")) return *injected;
  if (out == nullptr) return ErrorInvalidParameter;
  for (const Entry& e : entries_) {
    if (e.tag != tag) continue;
    // Like the NDK, the padding after the type byte is not cleared: it holds whatever was there.
    *out = NdkCameraMetadata{static_cast<int32_t>(e.tag),
                             static_cast<uint8_t>(e.type),
                             {0xA5, 0x5A, 0xC3},
                             e.count,
                             0,
                             e.bytes.data()};
    return Ok;
  }
  return ErrorMetadataNotFound;
}

int32_t ACameraMetadata::GetAllTags(int32_t* count, const uint32_t** tags) const {
  if (auto injected = EngineState::Get().TakeInjected("ACameraMetadata_getAllTags")) return *injected;
  // The list returned stays owned by the metadata; callers must not free it.
  if (count == nullptr || tags == nullptr) return ErrorInvalidParameter;
  *count = static_cast<int32_t>(tags_.size());
  *tags = tags_.data();
  return Ok;
}
