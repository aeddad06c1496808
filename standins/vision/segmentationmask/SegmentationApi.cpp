// The segmentation stand-in, library "segmentationmask": two "models" that label frames of the
// synthetic scene by the colours of its regions (Person1C: people 255, the rest 0; QUORMC: one
// label per region kind), and the side judgement that turns a frame and its label mask into the
// shares of people, trees, buildings, cars, edges and grey, a JPEG and the mask to send.
// The model state and both masks sit under one lock; each mask stays valid until the next call.
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/native/abi/SegmentationAbi.h"
#include "standins/vision/VxVisionStandin.h"
#include "standins/vision/common/SceneImage.h"

namespace {

using namespace platform::native;

constexpr size_t kMaskBytes = static_cast<size_t>(kSegMaskSize) * kSegMaskSize;

struct Model {
  std::mutex mutex;
  bool created = false;
  std::array<uint8_t, kMaskBytes> personMask{};
  std::array<uint8_t, kMaskBytes> labelMask{};
};
// Process-wide: the library's one model, made and released by its caller as the real library's.
Model g_model;

bool ReadableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Each field of the parameter record holds a value of its enumeration (the library refuses others).
bool KnownParameters(const VxSlamDdkModelPara& p) {
  const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
  const int32_t format = p.tensorImageFormat;
  return within(p.modelDescriptionFrequency, 1, 3) && within(p.modelDescriptionFramework, 0, 5) &&
         within(p.modelDescriptionModelType, 0, 1) && within(p.modelDescriptionDeviceType, 0, 3) &&
         (within(format, 0, 10) || format == 255) && within(p.isAIPP, 0, 1);
}

}  // namespace

extern "C" {

int32_t SegSyncCreate(VxSlamDdkModelPara para, const char* modelFolder) {
  const standin::vision::WorkScope work;
  if (!KnownParameters(para)) return kSegBadParameter;
  if (modelFolder == nullptr) return kSegNoModel;
  std::string folder = modelFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!ReadableFile(folder + kSegPersonModelFile) || !ReadableFile(folder + kSegMultiClassModelFile))
    return kSegNoModel;
  std::lock_guard lock(g_model.mutex);
  g_model.created = true;
  return 0;
}

int32_t SegSyncProcess(VxSlamSegModelInput input, int32_t outWidth, int32_t outHeight, uint8_t** mask) {
  const standin::vision::WorkScope work;
  if (mask == nullptr) return kSegBadSize;
  *mask = nullptr;
  if (outWidth != kSegMaskSize || outHeight != kSegMaskSize) return kSegBadSize;
  if (input.image == nullptr || !standin::vision::ValidFrameSize(input.width, input.height) ||
      input.channel != 3)
    return kSegBadSize;
  if (input.dataBuffSize < 0 ||
      static_cast<size_t>(input.dataBuffSize) < static_cast<size_t>(input.width) * input.height * 3 / 2)
    return kSegBadSize;
  if (input.rotation != 0 && input.rotation != 90 && input.rotation != 180 && input.rotation != 270)
    return kSegBadSize;
  const bool person = input.modelType == static_cast<int32_t>(SegModelType::Person1C);
  if (!person && input.modelType != static_cast<int32_t>(SegModelType::QUORMC)) return kSegBadSize;

  std::lock_guard lock(g_model.mutex);
  if (!g_model.created) return kSegNoModel;
  uint8_t* out = person ? g_model.personMask.data() : g_model.labelMask.data();
  // Nearest sample at each mask pixel's centre, in the frame's own orientation.
  for (int my = 0; my < kSegMaskSize; ++my) {
    const int v = static_cast<int>((my + 0.5) * input.height / kSegMaskSize);
    for (int mx = 0; mx < kSegMaskSize; ++mx) {
      const int u = static_cast<int>((mx + 0.5) * input.width / kSegMaskSize);
      const SegLabel label = standin::vision::PixelLabel(input.image, input.width, input.height, u, v);
      out[static_cast<size_t>(my) * kSegMaskSize + mx] =
          person ? (label == kSegLabelPerson ? 255 : 0) : static_cast<uint8_t>(label);
    }
  }
  *mask = out;
  return 0;
}

int32_t SegSyncDestroy() {
  std::lock_guard lock(g_model.mutex);
  g_model.created = false;
  return 0;
}

int32_t SideEndJudgementProcess(InputSegResult input, OutputSegResult* output) {
  const standin::vision::WorkScope work;
  if (output == nullptr) return kSegBadSize;
  output->dataLength = 0;
  output->maskLength = 0;
  if (input.img == nullptr || input.mask == nullptr || output->outMask == nullptr ||
      output->outImg == nullptr || !standin::vision::ValidFrameSize(input.width, input.height) ||
      input.mask_width <= 0 || input.mask_height <= 0 || input.mask_width > standin::vision::kMaxFrameSide ||
      input.mask_height > standin::vision::kMaxFrameSide)
    return kSegBadSize;
  const int w = input.width, h = input.height;
  standin::vision::FrameShares shares = standin::vision::MeasureFrame(input.img, w, h);
  standin::vision::MeasureLabels(input.mask, input.mask_width, input.mask_height, shares);
  output->nPeopleRatio = shares.people;
  output->nTreeRatio = shares.tree;
  output->nBuildingRatio = shares.building;
  output->nCarRatio = shares.car;
  output->nEdgeRatio = shares.edge;
  output->grayRatio = shares.gray;

  const std::vector<uint8_t> jpeg = standin::vision::Nv21ToJpeg(input.img, w, h);
  if (jpeg.empty() || jpeg.size() > static_cast<size_t>(w) * h * 3) return kSegNoRoom;
  std::memcpy(output->outImg, jpeg.data(), jpeg.size());
  output->dataLength = static_cast<int32_t>(jpeg.size());
  // The mask to send: the label mask scaled to the frame (nearest), width * height bytes.
  for (int v = 0; v < h; ++v) {
    const size_t my = static_cast<size_t>(v) * input.mask_height / h;
    for (int u = 0; u < w; ++u) {
      const size_t mx = static_cast<size_t>(u) * input.mask_width / w;
      output->outMask[static_cast<size_t>(v) * w + u] = input.mask[my * input.mask_width + mx];
    }
  }
  output->maskLength = w * h;
  return 0;
}
}
