// The binding to the on-device 2D detector library "VireliaDetect" (records in
// platform/native/abi/VireliaDetectAbi.h) and the managed form of its result: up to MAX_TRACKING_NUM boxes
// (rectangles in the detector's output space, track ids and class ids, entry i of the three arrays
// describing one object). Loading sets the detector up for the orchestrator's current region and the
// recognition switch's class mapping; a detection copies the managed record into the native one, runs the
// library on an NV21 frame and copies the native record back into three new arrays.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/native/abi/VireliaDetectAbi.h"

class Recognition2DAPI {
 public:
  static constexpr int MAX_TRACKING_NUM = 20;

  // One box: pixels of the output space set for the detector (x, y its top-left corner).
  struct OBJ_RECT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  // One result: three arrays of MAX_TRACKING_NUM entries; the count of valid entries travels beside it.
  struct MultiObjectResult {
    std::vector<OBJ_RECT> objRects;
    std::vector<std::int32_t> trackID;
    std::vector<std::int32_t> classID;
  };

  // The native input record of one detection.
  using INPUT_IMAGE_DATA = ::INPUT_IMAGE_DATA;

  // 20 zeroed rectangles, 20 track ids 0 and 20 class ids 0.
  static MultiObjectResult InitMultiObjectResult();
  // The first MAX_TRACKING_NUM entries of each array into a native record (a missing or short array
  // leaves the rest of its part zero), and back into three new arrays of MAX_TRACKING_NUM entries.
  static ::MultiObjectResult ToNative(const MultiObjectResult& result);
  static MultiObjectResult FromNative(const ::MultiObjectResult& record);

  // Loads the current region's model (DetectManager::ROOT_DIR + file2D, classNum2D classes) with the output
  // size of the screen and sets the recognition switch up (output space, id tables, class mapping). The
  // arguments are not read. Refusals of the library are logged and loading goes on.
  void Recon2DInit(int width, int height);
  // One detection of the NV21 frame `img` of width x height; answers the library's status (negative when
  // the library or one of its functions is missing, logged).
  int Recon2DDetect(std::uint8_t* img, int width, int height, MultiObjectResult& results, int& resultsNum,
                    int detectMode);
  // Empties the switch's class mapping, unloads the model and destroys the library's instance.
  void Recon2DModelUint();
};
