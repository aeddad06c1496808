// The wrapper of one native instance of the RGB-depth occlusion library "VazIza": start-up, per-frame
// processing and release, with the library's records and enumerations under their wrapper names.
//
// Threads: main thread.
#pragma once

#include <cstdint>

#include "platform/native/abi/RgbdOcclusionAbi.h"

class RGBOcclusionAPI {
 public:
  using VxRgbdOccImage = ::VxRgbdOccImage;
  using VxRgbdOccPose6DOF = ::VxRgbdOccPose6DOF;
  using VxRgbdOccCameraIntrinsic = ::VxRgbdOccCameraIntrinsic;
  using VxRgbdInitParameters = ::VxRgbdInitParameters;
  enum class VxRgbdCloudPointType : std::int32_t {
    SLAM_POINT = 0,
    TOF_POINT = 1,
    BOTH_SLAM_AND_TOF_POINT = 2
  };
  enum class VxRgbdDepthRange : std::int32_t { PERSON_MODE = 0, SCENE_MODE = 1 };
  static const char* Name(VxRgbdCloudPointType type);
  static const char* Name(VxRgbdDepthRange range);

  // The native handle; none (nullptr) before a successful start and after release.
  void* handle = nullptr;

  // Creates the native instance. Returns the library's status (0: created); a library that cannot be
  // loaded counts as a failed start (its message logged).
  std::int32_t RGBOcclusionInit(const VxRgbdInitParameters& para);
  // One frame: the library fills depthbuf, blurbuf (the narrow-blurred mask), blur15buf (the wide-blurred
  // mask), dilatedDepth and colorbuf. Returns its status.
  std::int32_t RGBOcclusionProcessing(const VxRgbdOccImage& yuvColor, const VxRgbdOccImage& yuvHDColor,
                                      const VxRgbdOccImage& depth, const VxRgbdOccImage& person,
                                      const float* cloud_point, std::int32_t point_num,
                                      const VxRgbdOccPose6DOF& pose, VxRgbdOccImage& depthbuf,
                                      std::int32_t rotation, VxRgbdOccImage& blurbuf,
                                      VxRgbdOccImage& blur15buf, VxRgbdOccImage& dilatedDepth,
                                      VxRgbdOccImage& colorbuf);
  // Releases the native instance.
  void RGBOcclusionDestroy();
};
