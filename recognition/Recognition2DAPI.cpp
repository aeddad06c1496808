#include "recognition/Recognition2DAPI.h"

Recognition2DAPI::MultiObjectResult Recognition2DAPI::InitMultiObjectResult() {
  MultiObjectResult result;
  result.objRects.assign(MAX_TRACKING_NUM, OBJ_RECT{});
  result.trackID.assign(MAX_TRACKING_NUM, 0);
  result.classID.assign(MAX_TRACKING_NUM, 0);
  return result;
}
