// The thin wrapper over the native side judgement of the library "segmentationmask": turns a camera
// frame and its label mask into the shares of people, trees, buildings, cars, edges and grey, with a
// JPEG of the frame and the mask to send, copied into byte arrays that the result owns.
//
// Threads: any (the semantic pre-check calls it on its worker, under the segmentation runner's lock).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/native/abi/SegmentationAbi.h"

class QUORSemanticAPI {
 public:
  // The result that reaches the consumers. outMask and outImg are the addresses of the blocks the
  // library wrote into; they have been freed by the time the result is delivered.
  struct OutputSegResult {
    double nPeopleRatio = 0;
    double nEdgeRatio = 0;
    double nTreeRatio = 0;
    double nBuildingRatio = 0;
    const void* outMask = nullptr;
    double nCarRatio = 0;
    const void* outImg = nullptr;
    std::int32_t dataLength = 0;
    double grayRatio = 0;
    std::int32_t maskLength = 0;
    std::vector<std::uint8_t> outMaskBytes;  // the mask to send
    std::vector<std::uint8_t> outImgBytes;   // the JPEG of the frame
  };

  // One side judgement; 0 on success. Lengths that the library reports beyond its blocks are refused
  // (kSegNoRoom) and nothing is copied.
  std::int32_t QUORSegmentationMaskProcess(std::int32_t Width, std::int32_t Height, const std::uint8_t* img,
                                           std::int32_t Mask_width, std::int32_t Mask_height,
                                           const std::uint8_t* mask, OutputSegResult& result);
  std::int32_t QUORSegmentationMaskDestroy();
};
