// C ABI of the on-device segmentation library "segmentationmask": the model parameter and model
// input records of the segmentation runs, the input and output records of the side judgement, and
// the calls. Shared by the system's bindings and by the stand-in. Records are little-endian with
// natural alignment and are passed by value where the calls say so.
//
// Conventions:
// - Every call checks the sizes it is given and answers a negative status rather than reading or
//   writing past them.
// - SegSyncProcess stores the address of an outW x outH label mask that the library owns and keeps
//   valid until its next call.
// - SideEndJudgementProcess writes at most width * height bytes to outMask and at most
//   width * height * 3 bytes to outImg (the caller's blocks) and reports the lengths.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VxSlamDdkModelPara {
  int32_t modelDescriptionFrequency;
  int32_t modelDescriptionFramework;
  int32_t modelDescriptionModelType;
  int32_t modelDescriptionDeviceType;
  int32_t tensorImageFormat;
  int32_t isAIPP;  // bool32
};

struct VxSlamSegModelInput {
  const uint8_t* image;  // NV21, width * height * 3 / 2 bytes
  int32_t width;
  int32_t height;
  int32_t channel;       // 3
  int32_t rotation;      // degrees: 0, 90, 180, 270
  int32_t dataBuffSize;  // bytes readable at image
  int32_t modelType;     // SegModelType
};

struct InputSegResult {
  int32_t width;
  int32_t height;
  const uint8_t* img;  // NV21, width * height * 3 / 2 bytes
  int32_t mask_width;
  int32_t mask_height;
  const uint8_t* mask;  // mask_width * mask_height label bytes
};

struct OutputSegResult {
  double nPeopleRatio;
  double nEdgeRatio;
  double nTreeRatio;
  double nBuildingRatio;
  uint8_t* outMask;  // caller's block of width * height bytes
  double nCarRatio;
  uint8_t* outImg;  // caller's block of width * height * 3 bytes
  int32_t dataLength;
  int32_t reserved0;
  double grayRatio;
  int32_t maskLength;
  int32_t reserved1;
  void* outMaskBytes;  // the caller's slots, zero on the call
  void* outImgBytes;
};

int32_t SegSyncCreate(VxSlamDdkModelPara para, const char* modelFolder);
int32_t SegSyncProcess(VxSlamSegModelInput input, int32_t outWidth, int32_t outHeight, uint8_t** mask);
int32_t SegSyncDestroy();
int32_t SideEndJudgementProcess(InputSegResult input, OutputSegResult* output);
}

static_assert(sizeof(void*) == 8, "the segmentation records are laid out for 64-bit pointers");
static_assert(sizeof(VxSlamDdkModelPara) == 24);
static_assert(offsetof(VxSlamDdkModelPara, isAIPP) == 20);
static_assert(sizeof(VxSlamSegModelInput) == 32);
static_assert(offsetof(VxSlamSegModelInput, width) == 8);
static_assert(offsetof(VxSlamSegModelInput, rotation) == 20);
static_assert(offsetof(VxSlamSegModelInput, dataBuffSize) == 24);
static_assert(offsetof(VxSlamSegModelInput, modelType) == 28);
static_assert(sizeof(InputSegResult) == 32);
static_assert(offsetof(InputSegResult, img) == 8);
static_assert(offsetof(InputSegResult, mask_width) == 16);
static_assert(offsetof(InputSegResult, mask) == 24);
static_assert(sizeof(OutputSegResult) == 96);
static_assert(offsetof(OutputSegResult, outMask) == 32);
static_assert(offsetof(OutputSegResult, nCarRatio) == 40);
static_assert(offsetof(OutputSegResult, outImg) == 48);
static_assert(offsetof(OutputSegResult, dataLength) == 56);
static_assert(offsetof(OutputSegResult, grayRatio) == 64);
static_assert(offsetof(OutputSegResult, maskLength) == 72);
static_assert(offsetof(OutputSegResult, outMaskBytes) == 80);
static_assert(offsetof(OutputSegResult, outImgBytes) == 88);

namespace platform::native {
inline constexpr const char* kSegmentationLibrary = "segmentationmask";
// The label-mask size of both models.
inline constexpr int32_t kSegMaskSize = 288;
enum class SegModelType : int32_t { Person1C = 0, QUORMC = 1 };
// Model files the library opens in its model folder.
inline constexpr const char* kSegPersonModelFile = "pc_seg_model.om";
inline constexpr const char* kSegMultiClassModelFile = "mc_seg_model.om";
// Labels of the QUORMC mask (the Person1C mask is 255 on people, 0 elsewhere).
enum SegLabel : uint8_t {
  kSegLabelSky = 0,
  kSegLabelBuilding = 1,
  kSegLabelTree = 2,
  kSegLabelPerson = 3,
  kSegLabelGround = 4,
  kSegLabelCar = 5,
  kSegLabelOther = 6,
};
// Negative statuses of the library.
inline constexpr int32_t kSegNoModel = -1;
inline constexpr int32_t kSegBadSize = -2;
inline constexpr int32_t kSegNoRoom = -3;
}  // namespace platform::native
