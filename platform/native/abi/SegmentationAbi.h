// C ABI of the on-device segmentation library "segmentationmask": the model parameter and model
// input records of the segmentation runs, the input and output records of the side judgement, and
// the calls. Shared by the system's bindings and by the stand-in. Records are little-endian with
// natural alignment and are passed by value where the calls say so.
//
// Conventions:
// - Every call checks the sizes it is given and answers a negative status rather than reading or
//   writing past them; SegSyncCreate refuses a parameter record with a value its enumerations lack.
// - SegSyncProcess stores the address of an outW x outH label mask that the library owns and keeps
//   valid until its next call.
// - SideEndJudgementProcess writes at most width * height bytes to outMask and at most
//   width * height * 3 bytes to outImg (the caller's blocks) and reports the lengths.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VxSlamDdkModelPara {
  int32_t modelDescriptionFrequency;   // AiModelDescription_Frequency
  int32_t modelDescriptionFramework;   // AiModelDescription_Framework
  int32_t modelDescriptionModelType;   // AiModelDescription_ModelType
  int32_t modelDescriptionDeviceType;  // AiModelDescription_DeviceType
  int32_t tensorImageFormat;           // AiTensorImage_Format
  int32_t isAIPP;                      // bool32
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
// The values of the model parameter record's fields (VxSlamDdkModelPara), as the library's interface names
// them; every field is 32 bits.
enum class AiModelDescription_Frequency : int32_t {
  AiModelDescription_Frequency_LOW = 1,
  AiModelDescription_Frequency_MEDIUM = 2,
  AiModelDescription_Frequency_HIGH = 3,
};
enum class AiModelDescription_DeviceType : int32_t {
  AiModelDescription_DeviceType_NPU = 0,
  AiModelDescription_DeviceType_IPU = 1,
  AiModelDescription_DeviceType_MLU = 2,
  AiModelDescription_DeviceType_CPU = 3,
};
enum class AiModelDescription_Framework : int32_t {
  NEXU_FRAMEWORK_NONE = 0,
  NEXU_FRAMEWORK_TENSORFLOW = 1,
  NEXU_FRAMEWORK_KALDI = 2,
  NEXU_FRAMEWORK_CAFFE = 3,
  NEXU_FRAMEWORK_TENSORFLOW_8BIT = 4,
  NEXU_FRAMEWORK_CAFFE_8BIT = 5,
};
enum class AiModelDescription_ModelType : int32_t {
  NEXU_MODELTYPE_ONLINE = 0,
  NEXU_MODELTYPE_OFFLINE = 1,
};
enum class AiTensorImage_Format : int32_t {
  AiTensorImage_YUV420SP_U8 = 0,
  AiTensorImage_XRGB8888_U8 = 1,
  AiTensorImage_YUV400_U8 = 2,
  AiTensorImage_ARGB8888_U8 = 3,
  AiTensorImage_YUYV_U8 = 4,
  AiTensorImage_YUV422SP_U8 = 5,
  AiTensorImage_AYUV444_U8 = 6,
  AiTensorImage_RGB888_U8 = 7,
  AiTensorImage_BGR888_U8 = 8,
  AiTensorImage_YUV444SP_U8 = 9,
  AiTensorImage_YVU444SP_U8 = 10,
  AiTensorImage_INVALID = 255,
};
// Declared by the library's interface; no call takes it.
enum class NEXU_DataType : int32_t {
  NEXU_DATATYPE_UINT8 = 0,
  NEXU_DATATYPE_FLOAT32 = 1,
  NEXU_DATATYPE_FLOAT16 = 2,
  NEXU_DATATYPE_INT32 = 3,
  NEXU_DATATYPE_INT8 = 4,
  NEXU_DATATYPE_INT16 = 5,
  NEXU_DATATYPE_BOOL = 6,
  NEXU_DATATYPE_INT64 = 7,
  NEXU_DATATYPE_UINT32 = 8,
  NEXU_DATATYPE_DOUBLE = 9,
};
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
// A model parameter record with a value outside its field's enumeration.
inline constexpr int32_t kSegBadParameter = -4;
}  // namespace platform::native
