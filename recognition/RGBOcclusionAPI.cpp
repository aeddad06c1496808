/*
 * Forwards start, frame processing and release to functions of the native occlusion library, tied
 * together by the one handle. Start fills the handle, processing passes it on, and release hands
 * over its address and then clears it. Start and release turn an exception from the binding into a
 * logged message and a status, while processing lets it reach the caller.
 */
#include "recognition/RGBOcclusionAPI.h"

#include <exception>
#include <string>

#include "foundation/VireLog.h"
#include "platform/native/NativeFunction.h"

namespace {

using platform::native::kRgbdOcclusionLibrary;
using platform::native::NativeFunction;

const NativeFunction<decltype(VxRgbdOccCreate)> NativeCreate(kRgbdOcclusionLibrary, "VxRgbdOccCreate");
const NativeFunction<decltype(VxRgbdOccDestroy)> NativeDestroy(kRgbdOcclusionLibrary, "VxRgbdOccDestroy");
const NativeFunction<decltype(VxRgbdOccProcess)> NativeProcess(kRgbdOcclusionLibrary, "VxRgbdOccProcess");

}  // namespace

const char* RGBOcclusionAPI::Name(VxRgbdCloudPointType type) {
  switch (type) {
    case VxRgbdCloudPointType::SLAM_POINT:
      return "SLAM_POINT";
    case VxRgbdCloudPointType::TOF_POINT:
      return "TOF_POINT";
    case VxRgbdCloudPointType::BOTH_SLAM_AND_TOF_POINT:
      return "BOTH_SLAM_AND_TOF_POINT";
  }
  // Reached when the value is none of the enumerators, for example a number cast from outside the
  // range.
  return "";
}

const char* RGBOcclusionAPI::Name(VxRgbdDepthRange range) {
  switch (range) {
    case VxRgbdDepthRange::PERSON_MODE:
      return "PERSON_MODE";
    case VxRgbdDepthRange::SCENE_MODE:
      return "SCENE_MODE";
  }
  return "";
}

std::int32_t RGBOcclusionAPI::RGBOcclusionInit(const VxRgbdInitParameters& para) {
  VireLog::Log("Beginning RGBOcclusionInit!!!!");
  // The old handle is overwritten here, so an earlier instance has to be released before a new
  // start.
  handle = nullptr;
  // This status is what the caller gets when the call throws before the library can answer.
  std::int32_t ret = platform::native::kRgbdNoInstance;
  try {
    ret = NativeCreate(&handle, &para);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
    // The call may have thrown after touching the handle, so it is put back to none.
    handle = nullptr;
  }
  VireLog::Log("End RGBOcclusionInit ret: " + std::to_string(ret) + "!!!!");
  return ret;
}

std::int32_t RGBOcclusionAPI::RGBOcclusionProcessing(
    const VxRgbdOccImage& yuvColor, const VxRgbdOccImage& yuvHDColor, const VxRgbdOccImage& depth,
    const VxRgbdOccImage& person, const float* cloud_point, std::int32_t point_num,
    const VxRgbdOccPose6DOF& pose, VxRgbdOccImage& depthbuf, std::int32_t rotation, VxRgbdOccImage& blurbuf,
    VxRgbdOccImage& blur15buf, VxRgbdOccImage& dilatedDepth, VxRgbdOccImage& colorbuf) {
  // The library names its masks by the blur they come from: the wide one is the source of the narrow one.
  return NativeProcess(handle, &yuvColor, &yuvHDColor, &depth, &person, cloud_point, point_num, &pose,
                       &depthbuf, rotation, &blur15buf, &blurbuf, &dilatedDepth, &colorbuf);
}

void RGBOcclusionAPI::RGBOcclusionDestroy() {
  VireLog::Log("Beginning RGBOcclusionDestroy!!!!");
  std::int32_t ret = platform::native::kRgbdNoInstance;
  try {
    ret = NativeDestroy(&handle);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  // Cleared whatever the status was, so a release that failed or threw still ends with no handle.
  handle = nullptr;
  VireLog::Log("End RGBOcclusionDestroy ret: " + std::to_string(ret) + "!!!!");
}
