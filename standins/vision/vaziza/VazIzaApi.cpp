// The occlusion stand-in, library "VazIza": from the frame's depth image, the person mask and the colour
// frames it makes what the compositor reads, all at the normal colour image's size: the depth (half
// floats, tens of metres, 0 where nothing was measured) seen through the colour camera, the same depth
// dilated so that near edges cover their rim, the person mask blurred at radius 15 and at radius 3, and
// the HD colour frame as 1440 x 1080 RGBA. Every record and size is checked before anything is read or
// written. Instances are independent; the set of live handles sits under one lock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/native/abi/RgbdOcclusionAbi.h"
#include "standins/vision/VxVisionStandin.h"
#include "standins/vision/common/SceneImage.h"

namespace {

using namespace platform::native;

constexpr int kWideBlur = 15;
constexpr int kNarrowBlur = 3;
constexpr int kDilateRadius = 2;
constexpr int kMaxDepthSide = 4096;

struct Instance {
  VxRgbdInitParameters para{};
  // Scratch of the current call, kept to avoid a per-frame allocation.
  std::vector<float> depth, mask, scratch;
  std::mutex mutex;
};

std::mutex g_mutex;
// Process-wide: the instances alive, each made and released by its caller.
std::set<Instance*> g_live;

// IEEE binary16 of a value in [0, 65504]; the outputs are never negative.
uint16_t Half(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 65504.0f) return 0x7bff;
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
  uint32_t mantissa = bits & 0x7fffff;
  if (exponent <= 0) {
    // Subnormal half: shift in the implicit bit.
    if (exponent < -10) return 0;
    mantissa |= 0x800000;
    const int shift = 14 - exponent;
    uint32_t half = mantissa >> shift;
    if ((mantissa >> (shift - 1)) & 1) ++half;
    return static_cast<uint16_t>(half);
  }
  uint32_t half = (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
  if (mantissa & 0x1000) ++half;  // round half up; a carry into the exponent is still right
  return static_cast<uint16_t>(half);
}

bool ImageOk(const VxRgbdOccImage* image) {
  return image != nullptr && image->data != nullptr && image->width > 0 && image->height > 0;
}

bool Holds(const VxRgbdOccImage* image, uint64_t bytes) {
  return ImageOk(image) && image->bufferSize >= bytes;
}

bool SameSize(const VxRgbdOccImage* image, uint32_t width, uint32_t height) {
  return image->width == width && image->height == height;
}

bool ParaOk(const VxRgbdInitParameters* para) {
  if (para == nullptr || para->imagesegmentationPath == nullptr) return false;
  const VxRgbdOccCameraIntrinsic& c = para->camera;
  if (!standin::vision::ValidFrameSize(c.colorImageWidth, c.colorImageHeight)) return false;
  if (c.depthImageWidth <= 0 || c.depthImageHeight <= 0 || c.depthImageWidth > kMaxDepthSide ||
      c.depthImageHeight > kMaxDepthSide)
    return false;
  if (!(c.color_fx > 0 && c.color_fy > 0 && c.depth_fx > 0 && c.depth_fy > 0)) return false;
  if (!std::isfinite(c.color_cx + c.color_cy + c.depth_cx + c.depth_cy)) return false;
  if (para->cloudPointType < 0 || para->cloudPointType > 2) return false;
  if (para->depthRangeType < 0 || para->depthRangeType > 1) return false;
  return true;
}

// Box blur of radius r along rows then columns (running sums), edges clamped.
void BoxBlur(std::vector<float>& plane, std::vector<float>& scratch, int width, int height, int r) {
  scratch.resize(plane.size());
  const float norm = 1.0f / static_cast<float>(2 * r + 1);
  for (int y = 0; y < height; ++y) {
    const float* row = plane.data() + static_cast<size_t>(y) * width;
    float* out = scratch.data() + static_cast<size_t>(y) * width;
    float sum = 0;
    for (int k = -r; k <= r; ++k)
      sum += row[std::clamp(k, 0, width - 1)];
    for (int x = 0; x < width; ++x) {
      out[x] = sum * norm;
      sum += row[std::min(x + r + 1, width - 1)] - row[std::max(x - r, 0)];
    }
  }
  for (int x = 0; x < width; ++x) {
    float sum = 0;
    for (int k = -r; k <= r; ++k)
      sum += scratch[static_cast<size_t>(std::clamp(k, 0, height - 1)) * width + x];
    for (int y = 0; y < height; ++y) {
      plane[static_cast<size_t>(y) * width + x] = sum * norm;
      sum += scratch[static_cast<size_t>(std::min(y + r + 1, height - 1)) * width + x] -
             scratch[static_cast<size_t>(std::max(y - r, 0)) * width + x];
    }
  }
}

// The outputs are uploaded as textures, whose first row is the bottom of the picture (v = 0): image row y
// (counted from the top, as the camera's images are) is written as output row height - 1 - y.
void WriteHalves(const float* values, uint32_t width, uint32_t height, uint8_t* out) {
  for (uint32_t y = 0; y < height; ++y) {
    const float* row = values + static_cast<size_t>(y) * width;
    uint8_t* target = out + static_cast<size_t>(height - 1 - y) * width * 2;
    for (uint32_t x = 0; x < width; ++x) {
      const uint16_t h = Half(row[x]);
      target[2 * x] = static_cast<uint8_t>(h & 0xff);
      target[2 * x + 1] = static_cast<uint8_t>(h >> 8);
    }
  }
}

uint8_t Clamp8(int value) {
  return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The HD NV21 frame resampled (nearest) to the RGBA output, BT.601 full range, bottom row first as the
// other outputs.
void ColourOut(const VxRgbdOccImage& hd, VxRgbdOccImage& out) {
  const int w = static_cast<int>(hd.width), h = static_cast<int>(hd.height);
  const uint8_t* luma = hd.data;
  const uint8_t* chroma = hd.data + static_cast<size_t>(w) * h;
  std::vector<int> columns(out.width);
  for (uint32_t ox = 0; ox < out.width; ++ox)
    columns[ox] = static_cast<int>(ox * static_cast<uint64_t>(w) / out.width);
  for (uint32_t oy = 0; oy < out.height; ++oy) {
    const int y = static_cast<int>(oy * static_cast<uint64_t>(h) / out.height);
    uint8_t* row = out.data + static_cast<size_t>(out.height - 1 - oy) * out.width * 4;
    for (uint32_t ox = 0; ox < out.width; ++ox) {
      const int x = columns[ox];
      const int yy = luma[static_cast<size_t>(y) * w + x];
      const size_t c = static_cast<size_t>(y / 2) * w + (x & ~1);
      const int v = chroma[c] - 128, u = chroma[c + 1] - 128;
      row[4 * ox] = Clamp8(yy + ((359 * v) >> 8));
      row[4 * ox + 1] = Clamp8(yy - ((88 * u + 183 * v) >> 8));
      row[4 * ox + 2] = Clamp8(yy + ((454 * u) >> 8));
      row[4 * ox + 3] = 255;
    }
  }
}

}  // namespace

extern "C" {

int32_t VxRgbdOccCreate(void** pHandle, const VxRgbdInitParameters* para) {
  const standin::vision::WorkScope work;
  if (pHandle == nullptr) return kRgbdBadArgument;
  *pHandle = nullptr;
  if (!ParaOk(para)) return kRgbdBadArgument;
  auto instance = std::make_unique<Instance>();
  instance->para = *para;
  instance->para.imagesegmentationPath = nullptr;  // the caller frees its text after the call
  std::lock_guard lock(g_mutex);
  *pHandle = instance.get();
  g_live.insert(instance.release());
  return 0;
}

int32_t VxRgbdOccDestroy(void** pHandle) {
  if (pHandle == nullptr) return kRgbdBadArgument;
  std::lock_guard lock(g_mutex);
  auto* instance = static_cast<Instance*>(*pHandle);
  if (g_live.erase(instance) == 0) return kRgbdNoInstance;
  delete instance;
  *pHandle = nullptr;
  return 0;
}

int32_t VxRgbdOccProcess(void* handle, const VxRgbdOccImage* yuvColor, const VxRgbdOccImage* yuvHDColor,
                         const VxRgbdOccImage* depth, const VxRgbdOccImage* person, const float* cloud_point,
                         int32_t point_num, const VxRgbdOccPose6DOF* pose, VxRgbdOccImage* depthbuf,
                         int32_t rotation, VxRgbdOccImage* mask1fSrc, VxRgbdOccImage* mask1fDst,
                         VxRgbdOccImage* dilatedDepth, VxRgbdOccImage* colorbuf) {
  const standin::vision::WorkScope work;
  Instance* instance = nullptr;
  {
    std::lock_guard lock(g_mutex);
    if (g_live.count(static_cast<Instance*>(handle)) == 0) return kRgbdNoInstance;
    instance = static_cast<Instance*>(handle);
  }
  std::lock_guard lock(instance->mutex);
  const VxRgbdOccCameraIntrinsic& cam = instance->para.camera;
  const auto w = static_cast<uint32_t>(cam.colorImageWidth), h = static_cast<uint32_t>(cam.colorImageHeight);
  const auto dw = static_cast<uint32_t>(cam.depthImageWidth),
             dh = static_cast<uint32_t>(cam.depthImageHeight);
  const uint64_t pixels = static_cast<uint64_t>(w) * h;
  // Inputs.
  if (!Holds(yuvColor, pixels * 3 / 2) || !SameSize(yuvColor, w, h)) return kRgbdBadArgument;
  if (!ImageOk(yuvHDColor) ||
      !standin::vision::ValidFrameSize(static_cast<int>(yuvHDColor->width),
                                       static_cast<int>(yuvHDColor->height)) ||
      !Holds(yuvHDColor, static_cast<uint64_t>(yuvHDColor->width) * yuvHDColor->height * 3 / 2))
    return kRgbdBadArgument;
  if (!Holds(depth, static_cast<uint64_t>(dw) * dh * 2) || !SameSize(depth, dw, dh)) return kRgbdBadArgument;
  const uint32_t depthStride = depth->bufferSize / dh;  // bytes per row
  if (depthStride < dw * 2 || depthStride % 2 != 0) return kRgbdBadArgument;
  if (!Holds(person, static_cast<uint64_t>(person->width) * person->height) || person->width > 8192 ||
      person->height > 8192)
    return kRgbdBadArgument;
  if (point_num < 0 || (point_num > 0 && cloud_point == nullptr) || pose == nullptr) return kRgbdBadArgument;
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return kRgbdBadArgument;
  // Outputs.
  for (const VxRgbdOccImage* out : {depthbuf, mask1fSrc, mask1fDst, dilatedDepth})
    if (!Holds(out, pixels * 2) || !SameSize(out, w, h)) return kRgbdBadArgument;
  if (!Holds(colorbuf, static_cast<uint64_t>(kRgbdColorWidth) * kRgbdColorHeight * 4) ||
      !SameSize(colorbuf, kRgbdColorWidth, kRgbdColorHeight))
    return kRgbdBadArgument;

  // Depth through the colour camera: each colour pixel's ray meets the depth image where the depth camera's
  // intrinsics put it (both cameras share the pose).
  std::vector<float>& d = instance->depth;
  d.assign(pixels, 0.0f);
  const float unit = 1.0f / (1000.0f * kRgbdDepthUnitMetres);  // millimetres to tens of metres
  std::vector<int> columns(w);
  for (uint32_t x = 0; x < w; ++x) {
    const double ray = (x + 0.5 - cam.color_cx) / cam.color_fx;
    columns[x] = static_cast<int>(std::floor(ray * cam.depth_fx + cam.depth_cx));
  }
  for (uint32_t y = 0; y < h; ++y) {
    const double ray = (y + 0.5 - cam.color_cy) / cam.color_fy;
    const int dy = static_cast<int>(std::floor(ray * cam.depth_fy + cam.depth_cy));
    if (dy < 0 || dy >= static_cast<int>(dh)) continue;
    const uint8_t* row = depth->data + static_cast<size_t>(dy) * depthStride;
    float* out = d.data() + static_cast<size_t>(y) * w;
    for (uint32_t x = 0; x < w; ++x) {
      const int dx = columns[x];
      if (dx < 0 || dx >= static_cast<int>(dw)) continue;
      const uint16_t mm = static_cast<uint16_t>(row[2 * dx] | (row[2 * dx + 1] << 8));
      out[x] = mm * unit;
    }
  }
  WriteHalves(d.data(), w, h, depthbuf->data);

  // Dilated: each pixel takes the nearest measured depth around it.
  std::vector<float>& s = instance->scratch;
  s.assign(pixels, 0.0f);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      float nearest = 0;
      for (int k = -kDilateRadius; k <= kDilateRadius; ++k) {
        const int xx = std::clamp(static_cast<int>(x) + k, 0, static_cast<int>(w) - 1);
        const float v = d[static_cast<size_t>(y) * w + xx];
        if (v > 0 && (nearest == 0 || v < nearest)) nearest = v;
      }
      s[static_cast<size_t>(y) * w + x] = nearest;
    }
  }
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      float nearest = 0;
      for (int k = -kDilateRadius; k <= kDilateRadius; ++k) {
        const int yy = std::clamp(static_cast<int>(y) + k, 0, static_cast<int>(h) - 1);
        const float v = s[static_cast<size_t>(yy) * w + x];
        if (v > 0 && (nearest == 0 || v < nearest)) nearest = v;
      }
      d[static_cast<size_t>(y) * w + x] = nearest;
    }
  }
  WriteHalves(d.data(), w, h, dilatedDepth->data);

  // Person masks: the model's mask covers the whole frame in its own orientation.
  std::vector<float>& m = instance->mask;
  m.assign(pixels, 0.0f);
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t my = static_cast<uint32_t>((y + 0.5) * person->height / h);
    const uint8_t* row = person->data + static_cast<size_t>(my) * person->width;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t mx = static_cast<uint32_t>((x + 0.5) * person->width / w);
      m[static_cast<size_t>(y) * w + x] = row[mx] / 255.0f;
    }
  }
  std::vector<float> wide = m;
  BoxBlur(wide, s, static_cast<int>(w), static_cast<int>(h), kWideBlur);
  WriteHalves(wide.data(), w, h, mask1fSrc->data);
  BoxBlur(m, s, static_cast<int>(w), static_cast<int>(h), kNarrowBlur);
  WriteHalves(m.data(), w, h, mask1fDst->data);

  ColourOut(*yuvHDColor, *colorbuf);
  return 0;
}
}
