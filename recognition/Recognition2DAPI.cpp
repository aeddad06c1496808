/*
 * Converts between the managed and native result records and runs the detector library through
 * guarded calls. Loading creates the library instance, loads the region's model, sets the output
 * size and then prepares the 2D/3D switch with the same size. A detection passes the caller's
 * results in and writes them back from the native record, and unloading undoes the loading in
 * reverse. The library calls take no handle, so the loaded detector is shared by all users of
 * these functions.
 */
#include "recognition/Recognition2DAPI.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/native/NativeFunction.h"
#include "recognition/DetectManager.h"
#include "recognition/SUInteractiveManager.h"
#include "session/VireSessionManager.h"

namespace {

using platform::native::kVireliaDetectLibrary;
using platform::native::NativeFunction;

const NativeFunction<decltype(getModInstance)> NativeGetModInstance(kVireliaDetectLibrary, "getModInstance");
const NativeFunction<decltype(destroyModInstance)> NativeDestroyModInstance(kVireliaDetectLibrary,
                                                                            "destroyModInstance");
const NativeFunction<decltype(loadCambricon)> NativeLoadCambricon(kVireliaDetectLibrary, "loadCambricon");
const NativeFunction<decltype(unloadCambricon)> NativeUnloadCambricon(kVireliaDetectLibrary,
                                                                      "unloadCambricon");
const NativeFunction<decltype(setOutputSize)> NativeSetOutputSize(kVireliaDetectLibrary, "setOutputSize");
const NativeFunction<decltype(multiObjectsDetectNV21)> NativeDetectNV21(kVireliaDetectLibrary,
                                                                        "multiObjectsDetectNV21");

// Runs one library call; a missing library or function is logged and answers `missing`.
template <class F>
auto Call(const char* what, int missing, F&& call) -> decltype(call()) {
  // The return type is that of the wrapped call, so one helper serves functions with a status and
  // those without.
  try {
    return call();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("Recognition2DAPI ") + what + " error: " + e.what());
    // For a void call this branch is not compiled and `missing` goes unused, which is why such
    // callers may pass 0.
    if constexpr (!std::is_void_v<decltype(call())>) return missing;
  }
}

}  // namespace

Recognition2DAPI::MultiObjectResult Recognition2DAPI::InitMultiObjectResult() {
  MultiObjectResult result;
  result.objRects.assign(MAX_TRACKING_NUM, OBJ_RECT{});
  result.trackID.assign(MAX_TRACKING_NUM, 0);
  result.classID.assign(MAX_TRACKING_NUM, 0);
  return result;
}

::MultiObjectResult Recognition2DAPI::ToNative(const MultiObjectResult& result) {
  ::MultiObjectResult record{};
  // Bounding by both the native capacity and the array's own length keeps a short or overlong
  // managed array from reading or writing past an end.
  const auto n = static_cast<std::size_t>(MAX_TRACKING_NUM);
  for (std::size_t i = 0; i < std::min(n, result.objRects.size()); ++i) {
    const OBJ_RECT& r = result.objRects[i];
    // The managed and native rectangles are separate types, so the fields are copied one by one.
    record.objRects[i] = ::OBJ_RECT{r.x, r.y, r.width, r.height};
  }
  std::copy_n(result.trackID.begin(), std::min(n, result.trackID.size()), record.trackID);
  std::copy_n(result.classID.begin(), std::min(n, result.classID.size()), record.classID);
  return record;
}

Recognition2DAPI::MultiObjectResult Recognition2DAPI::FromNative(const ::MultiObjectResult& record) {
  MultiObjectResult result;
  result.objRects.reserve(MAX_TRACKING_NUM);
  for (const ::OBJ_RECT& r : record.objRects)
    result.objRects.push_back({r.x, r.y, r.width, r.height});
  result.trackID.assign(std::begin(record.trackID), std::end(record.trackID));
  result.classID.assign(std::begin(record.classID), std::end(record.classID));
  return result;
}

void Recognition2DAPI::Recon2DInit(int, int) {
  // A missing function answers -1, which is not 0, so it is logged twice: once by Call with the
  // cause and once here.
  if (Call("getModInstance", -1, [] { return NativeGetModInstance(); }) != 0)
    VireLog::LogError("getModInstance failed!");
  // This is a reference to the live region, so the model path, class count and class mappings
  // below come from the same record.
  const DetectManager::regionInfo& region = DetectManager::Instance()->regionInfoNow;
  const std::string path = DetectManager::ROOT_DIR() + region.file2D;
  VireLog::Log("Recognition2DAPI model " + path);
  if (Call("loadCambricon", -1, [&] { return NativeLoadCambricon(path.c_str(), 0, region.classNum2D); }) != 0)
    VireLog::LogError("loadCambricon failed!");
  const platform::engine::Screen& screen = platform::engine::Engine::Current().screen();
  const int width = screen.width(), height = screen.height();
  Call("setOutputSize", 0, [&] { NativeSetOutputSize(width, height); });
  SUInteractiveManager* sw = SUInteractiveManager::Instance();
  // The switch gets the size just set in the library, so that it reads the boxes in the space they
  // are reported in.
  sw->SUInteractiveInit(width, height);
  sw->InitNum3D();
  sw->initID(region.mapping2D, region.mapping3D);
}

int Recognition2DAPI::Recon2DDetect(std::uint8_t* img, int width, int height, MultiObjectResult& results,
                                    int& resultsNum, int detectMode) {
  // Without a camera object the frame is passed as unrotated.
  float roll = 0;
  if (platform::engine::SceneObject* camera = VireSessionManager::m_ARCamera())
    roll = camera->transform().eulerAngles().z;
  // The input record lives in a block of its own for the call only, as the library expects.
  auto block = std::make_unique<INPUT_IMAGE_DATA>();
  block->data = img;
  // NV21 takes one and a half bytes a pixel: 1280 x 720 gives 1,382,400. The product is formed in
  // 64 bits and narrowed at the end.
  block->length = static_cast<std::int32_t>(static_cast<std::int64_t>(width) * height * 3 / 2);
  block->width = width;
  block->height = height;
  // The fraction is cut towards zero, so a roll of 89.9 becomes 89.
  block->orientation = static_cast<std::int32_t>(std::trunc(roll));
  ::MultiObjectResult record = ToNative(results);
  std::int32_t count = resultsNum;
  // When the function is missing, record and count keep what the caller passed in, so the earlier
  // results come back with status -1.
  const int status = Call("multiObjectsDetectNV21", -1,
                          [&] { return NativeDetectNV21(block.get(), &record, &count, detectMode); });
  block.reset();
  results = FromNative(record);
  resultsNum = count;
  return status;
}

void Recognition2DAPI::Recon2DModelUint() {
  // The switch's mapping goes first, while the model it belongs to is still loaded.
  SUInteractiveManager::Instance()->uInitID();
  // The model is unloaded before the instance that holds it is destroyed.
  Call("unloadCambricon", 0, [] { NativeUnloadCambricon(); });
  Call("destroyModInstance", 0, [] { NativeDestroyModInstance(); });
}
