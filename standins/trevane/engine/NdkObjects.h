// The Android NDK objects the stand-in engine hands out: AImage (camera, preview and depth images,
// rendered from the synthetic scene on first access to their pixels) and ACameraMetadata (a small
// set of capture-result tags). Defined by the engine library; the mediandk and camera2ndk stand-ins
// call these members. VxArImage / VxArImageMetadata are the engine handles that own them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <vector>

#include "platform/native/abi/TrevaneAbi.h"
#include "standins/trevane/engine/FrameData.h"

struct AImage {
  enum class Kind { Camera, Preview, Depth };

  AImage(Kind kind, std::shared_ptr<const standin::trevane::FrameData> frame);

  // True for an image of a live VxArImage handle; the image of a released or unknown one is a caller fault.
  static bool IsLive(const AImage* image,
                     const std::source_location& where = std::source_location::current());

  Kind kind;
  int32_t width = 0, height = 0, format = 0;

  // NV21: plane 0 is Y (row stride = width, pixel stride 1); plane 1 is U and plane 2 is V, both
  // inside the interleaved V/U block after Y (row stride = width, pixel stride 2). Depth: one plane of
  // 16-bit millimetres, row stride 512 bytes, pixel stride 2. Statuses are media statuses.
  int32_t NumPlanes() const { return kind == Kind::Depth ? 1 : 3; }
  int32_t PlaneData(int32_t plane, uint8_t** data, int32_t* length) const;
  int32_t PlanePixelStride(int32_t plane, int32_t* stride) const;
  int32_t PlaneRowStride(int32_t plane, int32_t* stride) const;

  static constexpr int32_t kDepthRowStrideBytes = 512;

 private:
  void Render() const;

  std::shared_ptr<const standin::trevane::FrameData> frame_;
  mutable std::once_flag rendered_;
  mutable std::vector<uint8_t> pixels_;
};

struct ACameraMetadata {
  struct Entry {
    uint32_t tag;
    int32_t type;  // NdkCameraMetadataType
    int32_t count;
    std::vector<uint8_t> bytes;
  };

  explicit ACameraMetadata(const standin::trevane::FrameData& frame);

  // True for the metadata of a live VxArImageMetadata handle; that of a released or unknown one is a caller
  // fault.
  static bool IsLive(const ACameraMetadata* metadata,
                     const std::source_location& where = std::source_location::current());
  int32_t GetConstEntry(uint32_t tag, platform::native::NdkCameraMetadata* out) const;
  int32_t GetAllTags(int32_t* count, const uint32_t** tags) const;

 private:
  template <class T>
  void Add(uint32_t tag, int32_t type, std::initializer_list<T> values);

  std::vector<Entry> entries_;
  std::vector<uint32_t> tags_;
};
