// C ABI of the on-device RGB-depth occlusion library "VazIza": the image, pose, camera and start-up
// records, their enumerations and the three calls. Shared by the system's wrapper and by the stand-in.
// Records are little-endian with natural alignment and passed by pointer.
//
// Conventions:
// - Every call returns 0 on success and a negative status otherwise; the library checks every record
//   and size it is given and answers kRgbdBadArgument rather than reading or writing past a buffer.
// - The outputs of VxRgbdOccProcess are the caller's buffers: depthbuf, mask1fSrc, mask1fDst and
//   dilatedDepth hold one half float per colour-image pixel (width x height x 2 bytes), colorbuf holds
//   1440 x 1080 RGBA bytes. Depth values are in units of kRgbdDepthUnitMetres; 0 means nothing measured.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct VxRgbdOccImage {
  uint32_t width;       // pixels
  uint32_t height;      // pixels
  uint8_t* data;        // first byte of the pixels
  uint32_t bufferSize;  // bytes at data
  uint32_t reserved;
};

struct VxRgbdOccPose6DOF {
  double timestampS;  // the frame time stamp in nanoseconds, as floating point
  int32_t poseState;  // 0
  float qw, qx, qy, qz;
  float x, y, z;
};

struct VxRgbdOccCameraIntrinsic {
  int32_t colorImageWidth;
  int32_t colorImageHeight;
  int32_t depthImageWidth;
  int32_t depthImageHeight;
  double color_fx, color_fy, color_cx, color_cy;
  double depth_fx, depth_fy, depth_cx, depth_cy;
  double D[5];  // distortion coefficients
};

struct VxRgbdInitParameters {
  VxRgbdOccCameraIntrinsic camera;
  int32_t cloudPointType;  // VxRgbdCloudPointType
  int32_t depthRangeType;  // VxRgbdDepthRange
  int32_t SAVE_INPUT;      // bool32
  int32_t SAVE_OUTPUT;     // bool32
  const char* imagesegmentationPath;
};

int32_t VxRgbdOccCreate(void** pHandle, const VxRgbdInitParameters* para);
int32_t VxRgbdOccDestroy(void** pHandle);
int32_t VxRgbdOccProcess(void* handle, const VxRgbdOccImage* yuvColor, const VxRgbdOccImage* yuvHDColor,
                         const VxRgbdOccImage* depth, const VxRgbdOccImage* person, const float* cloud_point,
                         int32_t point_num, const VxRgbdOccPose6DOF* pose, VxRgbdOccImage* depthbuf,
                         int32_t rotation, VxRgbdOccImage* mask1fSrc, VxRgbdOccImage* mask1fDst,
                         VxRgbdOccImage* dilatedDepth, VxRgbdOccImage* colorbuf);
}

static_assert(sizeof(void*) == 8, "the occlusion records are laid out for 64-bit pointers");
static_assert(sizeof(VxRgbdOccImage) == 24);
static_assert(offsetof(VxRgbdOccImage, height) == 4);
static_assert(offsetof(VxRgbdOccImage, data) == 8);
static_assert(offsetof(VxRgbdOccImage, bufferSize) == 16);
static_assert(sizeof(VxRgbdOccPose6DOF) == 40);
static_assert(offsetof(VxRgbdOccPose6DOF, poseState) == 8);
static_assert(offsetof(VxRgbdOccPose6DOF, qw) == 12);
static_assert(offsetof(VxRgbdOccPose6DOF, qx) == 16);
static_assert(offsetof(VxRgbdOccPose6DOF, qy) == 20);
static_assert(offsetof(VxRgbdOccPose6DOF, qz) == 24);
static_assert(offsetof(VxRgbdOccPose6DOF, x) == 28);
static_assert(offsetof(VxRgbdOccPose6DOF, y) == 32);
static_assert(offsetof(VxRgbdOccPose6DOF, z) == 36);
static_assert(sizeof(VxRgbdOccCameraIntrinsic) == 120);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, depthImageHeight) == 12);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, color_fx) == 16);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, color_cy) == 40);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, depth_fx) == 48);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, depth_cy) == 72);
static_assert(offsetof(VxRgbdOccCameraIntrinsic, D) == 80);
static_assert(sizeof(VxRgbdInitParameters) == 144);
static_assert(offsetof(VxRgbdInitParameters, cloudPointType) == 120);
static_assert(offsetof(VxRgbdInitParameters, depthRangeType) == 124);
static_assert(offsetof(VxRgbdInitParameters, SAVE_INPUT) == 128);
static_assert(offsetof(VxRgbdInitParameters, SAVE_OUTPUT) == 132);
static_assert(offsetof(VxRgbdInitParameters, imagesegmentationPath) == 136);

namespace platform::native {
inline constexpr const char* kRgbdOcclusionLibrary = "VazIza";
// Size of the RGBA colour output.
inline constexpr uint32_t kRgbdColorWidth = 1440;
inline constexpr uint32_t kRgbdColorHeight = 1080;
// Depth outputs count in tens of metres: 1.0 is 10 m.
inline constexpr float kRgbdDepthUnitMetres = 10.0f;
// Negative statuses of the library.
inline constexpr int32_t kRgbdBadArgument = -1;
inline constexpr int32_t kRgbdNoInstance = -2;
}  // namespace platform::native
