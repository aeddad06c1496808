// The side-judgement wrapper (see QUORSemanticAPI.h).
#include "session/QUORSemanticAPI.h"

#include <fmt/format.h>
#include <chrono>

#include "foundation/VireLog.h"
#include "platform/native/NativeFunction.h"

namespace {

const platform::native::NativeFunction<decltype(SideEndJudgementProcess)> NativeJudge(
    platform::native::kSegmentationLibrary, "SideEndJudgementProcess");

}  // namespace

// The library writes into two local blocks sized from the frame, and the lengths it reports decide
// how much of each is copied into the result's own arrays. The copy does not depend on the return
// code, so a caller must check that code before using the bytes.
std::int32_t QUORSemanticAPI::QUORSegmentationMaskProcess(std::int32_t Width, std::int32_t Height,
                                                          const std::uint8_t* img, std::int32_t Mask_width,
                                                          std::int32_t Mask_height, const std::uint8_t* mask,
                                                          OutputSegResult& result) {
  VireLog::TestLog("Beginning QUORSegmentationMaskProcess");
  VireLog::TestLog("QUORSegmentationMaskProcess img_width: " + std::to_string(Width) + " img_height " +
                   std::to_string(Height) + " mask_width: " + std::to_string(Mask_width) +
                   " mask_height: " + std::to_string(Mask_height));
  // Tested before the sizes are computed, because a negative dimension would turn into a huge
  // unsigned block size. The result is left untouched on this path.
  if (Width <= 0 || Height <= 0) return platform::native::kSegBadSize;
  // One byte per pixel for the mask and three for the JPEG: 1920 x 1080 gives 2073600 and 6220800
  // bytes. The cast comes first so that the product is formed in size_t and not in 32 bits.
  const std::size_t maskBlock = static_cast<std::size_t>(Width) * Height;
  const std::size_t imgBlock = maskBlock * 3;
  std::vector<std::uint8_t> outMask(maskBlock), outImg(imgBlock);
  ::OutputSegResult native{};
  native.outMask = outMask.data();
  native.outImg = outImg.data();
  VireLog::TestLog("QUORSegmentationMaskProcess outMask size: " + std::to_string(maskBlock));
  const auto start = std::chrono::steady_clock::now();
  // This code stands if the call throws. The zeroed native record then passes the length check
  // with lengths of 0, and both byte arrays end up empty.
  std::int32_t ret = platform::native::kSegNoModel;
  try {
    ret = NativeJudge({Width, Height, img, Mask_width, Mask_height, mask}, &native);
  } catch (const std::exception& e) {
    VireLog::LogError(e.what());
  }
  VireLog::TestLog(fmt::format(
      "QUORSegmentationMaskProcess Elapsed: {0}ms",
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count()));
  // Copied field by field because the native record and the consumers' record are separate types
  // with the same name.
  result.nPeopleRatio = native.nPeopleRatio;
  result.nEdgeRatio = native.nEdgeRatio;
  result.nTreeRatio = native.nTreeRatio;
  result.nBuildingRatio = native.nBuildingRatio;
  result.nCarRatio = native.nCarRatio;
  result.grayRatio = native.grayRatio;
  result.dataLength = native.dataLength;
  result.maskLength = native.maskLength;
  result.outMask = outMask.data();
  result.outImg = outImg.data();
  // The lengths become iterator offsets in the copies below, so a value outside the block would
  // read beyond the vector. A length equal to the block size is still accepted.
  if (native.maskLength < 0 || static_cast<std::size_t>(native.maskLength) > maskBlock ||
      native.dataLength < 0 || static_cast<std::size_t>(native.dataLength) > imgBlock) {
    VireLog::LogError("SideEndJudgementProcess reported lengths outside its blocks: jpeg " +
                      std::to_string(native.dataLength) + ", mask " + std::to_string(native.maskLength));
    result.outMaskBytes.clear();
    result.outImgBytes.clear();
    result.dataLength = result.maskLength = 0;
    // An error code from the library is kept; only a reported success is turned into kSegNoRoom.
    if (ret == 0) ret = platform::native::kSegNoRoom;
  } else {
    VireLog::TestLog("SideEndJudgementProcess jpeg dataLength: " + std::to_string(native.dataLength));
    result.outMaskBytes.assign(outMask.begin(), outMask.begin() + native.maskLength);
    result.outImgBytes.assign(outImg.begin(), outImg.begin() + native.dataLength);
  }
  // The blocks are freed when this returns.
  VireLog::UpdateLog("QUORSegmentationMaskProcess outMask freed");
  VireLog::UpdateLog("QUORSegmentationMaskProcess outImg freed");
  VireLog::TestLog(fmt::format("SegmentationMask_Process ret:{0}", ret));
  return ret;
}

// Nothing has to be released here, since each judgement's blocks are local to its call.
std::int32_t QUORSemanticAPI::QUORSegmentationMaskDestroy() {
  VireLog::TestLog("Beginning QUORSegmentationMaskDestroy");
  return 0;
}
