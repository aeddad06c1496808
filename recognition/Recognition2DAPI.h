// The on-device 2D detector's records: one detection result of up to MAX_TRACKING_NUM boxes (rectangles in
// the detector's output space, track ids and class ids, entry i of the three arrays describing one object).
// The native detector itself is reached by the 2D detection work; here is what the recognition switch keeps
// of a result.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <vector>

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

  // 20 zeroed rectangles, 20 track ids 0 and 20 class ids 0.
  static MultiObjectResult InitMultiObjectResult();
};
