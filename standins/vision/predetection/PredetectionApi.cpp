// The pre-detection stand-in, library "predetection": judges a frame of the synthetic scene
// deterministically, one test per tip code in the order of the codes, and for a frame that passes
// writes its JPEG and its label mask into the caller's blocks. Thread-safe; handles are checked
// against the live ones, so a stale or forged handle is refused rather than used.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/native/abi/PredetectionAbi.h"
#include "standins/vision/VxVisionStandin.h"
#include "standins/vision/common/SceneImage.h"

namespace {

using namespace platform::native;
using standin::vision::FrameShares;

struct Detector {
  int32_t checks = 0;
};

std::mutex g_mutex;
// Process-wide: the detectors alive, each made and released by its caller.
std::set<Detector*> g_detectors;

bool ReadableFile(const char* path) {
  struct stat st {};
  return path != nullptr && ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;
// Below this mean luma the frame is too dark to localise.
constexpr double kDarkLuma = 40;
// Above this ground share the camera looks at the floor.
constexpr double kGroundShare = 0.5;

// Tip code of the first test the frame fails, 0 when it passes every test.
int32_t Judge(const LodVpsPreProInput& in, const FrameShares& s) {
  const PredetectionGlobalVpsData& t = in.qUorData;
  if (s.meanLuma < kDarkLuma) return 1;
  if (s.people > t.peopleThre) return 2;
  if (s.tree > t.plantThre) return 3;
  if (s.people + s.tree > t.peoplePlantThre) return 4;
  if (s.edge < t.edgeThre || s.gray > t.grayRatioThre) return 5;
  if (t.judgeMeanDepthFromSlam == 0) return 6;
  const double gx = in.sensorGravityX, gy = in.sensorGravityY, gz = in.sensorGravityZ;
  if (std::sqrt(gx * gx + gy * gy + gz * gz) > 1.0) {
    // Pitch: how far the screen faces up or down; roll: the in-plane tilt from the nearest
    // upright (portrait or landscape) holding.
    const double pitch = std::atan2(gz, std::hypot(gx, gy)) * kDegrees;
    const double inPlane = std::atan2(gx, gy) * kDegrees;
    const double roll = std::fabs(inPlane - 90.0 * std::round(inPlane / 90.0));
    if (std::fabs(pitch) > t.pitchThre || roll > t.rollThre) return 7;
  }
  if (s.building < t.buildThre) return 8;
  if (in.isIndoor == 1) return 9;
  if (s.ground > kGroundShare) return 10;
  return 0;
}

}  // namespace

extern "C" {

int32_t predetectionInit(PredetectionHandle* handle, const PredetectionInitParams* params,
                         int32_t paramsSize) {
  const standin::vision::WorkScope work;
  if (handle == nullptr || params == nullptr || paramsSize != kPredetectionInitParamsSize)
    return kPredetectionBadSize;
  *handle = nullptr;
  // The model file must be there; the skyline code file is optional (it may come later).
  if (!ReadableFile(params->clPath)) return -4;
  auto* detector = new Detector;
  std::lock_guard lock(g_mutex);
  g_detectors.insert(detector);
  *handle = detector;
  return 0;
}

int32_t predetectionProcess(PredetectionHandle handle, LodVpsPreProInput* input, int32_t inputSize,
                            LodVpsPreProOutput* output, int32_t outputSize, int32_t processMode) {
  const standin::vision::WorkScope work;
  {
    std::lock_guard lock(g_mutex);
    if (g_detectors.count(static_cast<Detector*>(handle)) == 0) return kPredetectionBadHandle;
    ++static_cast<Detector*>(handle)->checks;
  }
  if (input == nullptr || output == nullptr || inputSize != kPredetectionInputSize ||
      outputSize != kPredetectionOutputSize || processMode < 0)
    return kPredetectionBadSize;
  const PredetectionFrame& frame = input->inputFrame;
  if (frame.yuvdata == nullptr || !standin::vision::ValidFrameSize(frame.width, frame.height) ||
      frame.stride != frame.width || output->imgJpg == nullptr || output->imgMask == nullptr)
    return kPredetectionBadSize;
  const int w = frame.width, h = frame.height;
  const size_t block = static_cast<size_t>(w) * h;

  const FrameShares shares = standin::vision::MeasureFrame(frame.yuvdata, w, h);
  const int32_t code = Judge(*input, shares);
  output->timestamp = input->timestamp;
  output->positionCode = output->steadyCode = output->pitchCode = output->headingCode = 0;
  if (code != 0) {
    output->requestCode = 1;
    output->resultSubCode = code;
    output->quorErrorRet = code;
    return 0;
  }
  const std::vector<uint8_t> jpeg = standin::vision::Nv21ToJpeg(frame.yuvdata, w, h);
  if (jpeg.empty() || jpeg.size() > block) {
    output->imgJpgSize = 0;
    output->maskSize = 0;
    return kPredetectionNoRoom;
  }
  std::memcpy(output->imgJpg, jpeg.data(), jpeg.size());
  output->imgJpgSize = static_cast<int32_t>(jpeg.size());
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u)
      output->imgMask[static_cast<size_t>(v) * w + u] =
          standin::vision::PixelLabel(frame.yuvdata, w, h, u, v);
  output->maskSize = static_cast<int32_t>(block);
  output->requestCode = 0;
  output->resultSubCode = 0;
  return kPredetectionPassed;
}

int32_t predetectionDestory() {
  std::lock_guard lock(g_mutex);
  for (Detector* d : g_detectors)
    delete d;
  g_detectors.clear();
  return 0;
}
}
