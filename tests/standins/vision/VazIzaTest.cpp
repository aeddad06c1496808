// The occlusion stand-in at the C level, loaded as a shared library: instances, the outputs' sizes,
// formats and contents on a known depth image and person mask, and the checks of every record and size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/RgbdOcclusionAbi.h"

namespace standin::vision::test {
namespace {

using namespace platform::native;

// As the handle is an argument of these calls, several instances can exist side by side. Each name
// string must match the function named in its decltype, which the compiler does not check.
const NativeFunction<decltype(VxRgbdOccCreate)> Create(kRgbdOcclusionLibrary, "VxRgbdOccCreate");
const NativeFunction<decltype(VxRgbdOccDestroy)> Destroy(kRgbdOcclusionLibrary, "VxRgbdOccDestroy");
const NativeFunction<decltype(VxRgbdOccProcess)> Process(kRgbdOcclusionLibrary, "VxRgbdOccProcess");

// A depth row holds 240 * 2 = 480 bytes of values in a stride of 512, so 32 bytes of padding
// follow. Code that took the rows as tightly packed would read the wrong pixels from the second
// row on.
constexpr int kW = 640, kH = 480, kDw = 240, kDh = 180, kStride = 512, kMask = 288;
constexpr int kHdW = 1440, kHdH = 1080;

VxRgbdInitParameters Para() {
  VxRgbdInitParameters p{};
  p.camera = {kW, kH, kDw, kDh, 500, 500, 320, 240, 187.5, 187.5, 120, 90, {0, 0, 0, 0, 0}};
  p.cloudPointType = 1;
  p.depthRangeType = 1;
  p.imagesegmentationPath = "";
  return p;
}

// The record points into the vector, which must outlive it and not be resized. No stride is
// passed: for the depth image only the buffer size tells it, 92160 / 180 = 512.
VxRgbdOccImage Of(std::vector<uint8_t>& bytes, uint32_t width, uint32_t height) {
  return {width, height, bytes.data(), static_cast<uint32_t>(bytes.size()), 0};
}

// The value of a non-negative binary16 (the outputs have no sign, infinity or NaN).
float HalfValue(uint16_t bits) {
  // Five exponent bits lie above ten mantissa bits. For example 0x3266 has exponent 12 and
  // mantissa 614, so the value is (1 + 614 / 1024) / 8, about 0.19995.
  const int exponent = (bits >> 10) & 0x1f;
  const float mantissa = static_cast<float>(bits & 0x3ff);
  // Exponent 0 marks zero and the subnormal values, which have no implied leading 1, so the
  // mantissa counts steps of 2 to the power -24.
  if (exponent == 0) return std::ldexp(mantissa, -24);
  return std::ldexp(1.0f + mantissa / 1024.0f, exponent - 15);
}

// Reads two bytes, low byte first, at the colour width of 640. It suits the depth and mask outputs
// only; the depth input and the RGBA output have other row lengths.
float HalfAt(const std::vector<uint8_t>& bytes, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * kW + x) * 2;
  return HalfValue(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
}

// One frame's inputs and outputs: 2 m of depth on the left half of the depth image, nothing measured on the
// right; a person on the left third of the mask; an HD frame of one colour.
struct Frame {
  std::vector<uint8_t> colour = std::vector<uint8_t>(kW * kH * 3 / 2, 128);
  std::vector<uint8_t> hd = std::vector<uint8_t>(kHdW * kHdH * 3 / 2, 128);
  std::vector<uint8_t> depth = std::vector<uint8_t>(kStride * kDh, 0);
  std::vector<uint8_t> person = std::vector<uint8_t>(kMask * kMask, 0);
  // The fill reads as the number 7096 when taken as a half, so a pixel the library left alone
  // cannot pass for 0, 0.2 or 1.
  std::vector<uint8_t> depthOut = std::vector<uint8_t>(kW * kH * 2, 0xee);
  // These copy depthOut, so they must stay declared after it: members are initialised in the order
  // of their declaration.
  std::vector<uint8_t> wide = depthOut, narrow = depthOut, dilated = depthOut;
  std::vector<uint8_t> rgba = std::vector<uint8_t>(kHdW * kHdH * 4, 0);
  // These records point into this object's own vectors. A copied Frame would still write into the
  // original's buffers, so the tests build each one in place.
  VxRgbdOccImage colourImg, hdImg, depthImg, personImg, depthbuf, src, dst, dil, colorbuf;
  float cloud[1] = {0};
  // A pointer of its own, so that a case can pass no cloud while the array stays.
  const float* cloudValues = cloud;
  int32_t points = 1;
  VxRgbdOccPose6DOF pose{1.5e18, 0, 1, 0, 0, 0, 0, 0, 0};
  int32_t rotation = 0;

  Frame() {
    for (int y = 0; y < kDh; ++y)
      for (int x = 0; x < kDw / 2; ++x) {
        // 2000 millimetres is 0x07D0, stored low byte first as D0 07. Rows advance by the stride,
        // and columns 120 to 239 keep their 0, which means nothing measured.
        depth[y * kStride + 2 * x] = 2000 & 0xff;
        depth[y * kStride + 2 * x + 1] = 2000 >> 8;
      }
    for (int y = 0; y < kMask; ++y)
      for (int x = 0; x < kMask / 3; ++x)
        person[y * kMask + x] = 255;
    // Only the brightness plane is set; the colour plane keeps its neutral 128, so red, green and
    // blue all come out as 200.
    std::memset(hd.data(), 200, kHdW * kHdH);  // light grey
    colourImg = Of(colour, kW, kH);
    hdImg = Of(hd, kHdW, kHdH);
    depthImg = Of(depth, kDw, kDh);
    personImg = Of(person, kMask, kMask);
    depthbuf = Of(depthOut, kW, kH);
    src = Of(wide, kW, kH);
    dst = Of(narrow, kW, kH);
    dil = Of(dilated, kW, kH);
    colorbuf = Of(rgba, kHdW, kHdH);
  }
  // Passes the records as they are at the time of the call, so a test can change a field after
  // construction and before Run.
  int32_t Run(void* handle) {
    return Process(handle, &colourImg, &hdImg, &depthImg, &personImg, cloudValues, points, &pose, &depthbuf,
                   rotation, &src, &dst, &dil, &colorbuf);
  }
};

class VazIzaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const VxRgbdInitParameters para = Para();
    ASSERT_EQ(Create(&handle_, &para), 0);
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    // The handle is null when Create failed in SetUp; releasing it then would only add a second
    // failure.
    if (handle_ != nullptr) {
      EXPECT_EQ(Destroy(&handle_), 0);
    }
  }
  void* handle_ = nullptr;
};

TEST_F(VazIzaTest, OutputsAtColourResolution) {
  Frame f;
  ASSERT_EQ(f.Run(handle_), 0);
  // Colour column 100 falls on depth column 37, well inside the measured half, and 2000 mm is 0.2
  // in units of ten metres.
  EXPECT_NEAR(HalfAt(f.depthOut, 100, 240), 0.2f, 0.001f) << "2 m in tens of metres";
  EXPECT_EQ(HalfAt(f.depthOut, 500, 240), 0.0f) << "nothing measured";
  EXPECT_NEAR(HalfAt(f.dilated, 100, 240), 0.2f, 0.001f);
  // The dilation carries the measured side over the edge (colour column 320 is depth column 120).
  EXPECT_NEAR(HalfAt(f.dilated, 321, 240), 0.2f, 0.001f) << "the near side grows over its rim";
  // Column 340 is depth column 127, seven past the last measured one, so the growth has to stop
  // before it.
  EXPECT_EQ(HalfAt(f.dilated, 340, 240), 0.0f);
  // Column 50 is mask column 22, far enough from the edge at 96 that the blur leaves the full
  // value.
  EXPECT_NEAR(HalfAt(f.narrow, 50, 240), 1.0f, 0.001f) << "inside the person";
  EXPECT_EQ(HalfAt(f.narrow, 400, 240), 0.0f);
  // The mask edge at colour column 213: the wide blur reaches further than the narrow one.
  EXPECT_EQ(HalfAt(f.narrow, 222, 240), 0.0f);
  EXPECT_GT(HalfAt(f.wide, 222, 240), 0.05f);
  EXPECT_GT(HalfAt(f.narrow, 213, 240), 0.2f);
  EXPECT_LT(HalfAt(f.narrow, 213, 240), 0.8f) << "a soft edge";
  // Four bytes per pixel: row 540, column 700 starts at (540 * 1440 + 700) * 4 = 3113200.
  const uint8_t* p = f.rgba.data() + (540 * kHdW + 700) * 4;
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 200);
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(p[3], 255) << "HD colour as RGBA";
}

TEST_F(VazIzaTest, RefusesEveryBadRecordAndSize) {
  // Each case spoils one field of a good frame, so the refusal can only come from that field. The
  // short depth buffer is 86398 bytes, two fewer than even tightly packed rows would need.
  const struct {
    const char* name;
    std::function<void(Frame&)> spoil;
  } cases[] = {
      {"colour size", [](Frame& f) { f.colourImg.width = 320; }},
      {"colour buffer short", [](Frame& f) { f.colourImg.bufferSize -= 1; }},
      {"colour data none", [](Frame& f) { f.colourImg.data = nullptr; }},
      {"HD buffer short", [](Frame& f) { f.hdImg.bufferSize = 1000; }},
      {"HD odd size", [](Frame& f) { f.hdImg.width = 1439; }},
      {"depth size", [](Frame& f) { f.depthImg.height = 90; }},
      {"depth stride short", [](Frame& f) { f.depthImg.bufferSize = kDw * 2 * kDh - 2; }},
      {"person buffer short", [](Frame& f) { f.personImg.bufferSize = kMask; }},
      {"person empty", [](Frame& f) { f.personImg.width = 0; }},
      {"no cloud", [](Frame& f) { f.cloudValues = nullptr; }},
      {"negative points", [](Frame& f) { f.points = -1; }},
      {"rotation", [](Frame& f) { f.rotation = 45; }},
      {"depthbuf short", [](Frame& f) { f.depthbuf.bufferSize -= 2; }},
      {"mask1fSrc size", [](Frame& f) { f.src.width = 320; }},
      {"mask1fDst data none", [](Frame& f) { f.dst.data = nullptr; }},
      {"dilated short", [](Frame& f) { f.dil.bufferSize = 16; }},
      {"colour out size", [](Frame& f) { f.colorbuf.width = 1080; }},
      {"colour out short", [](Frame& f) { f.colorbuf.bufferSize -= 4; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Frame for every case keeps one case's damage out of the next.
    Frame f;
    c.spoil(f);
    const std::vector<uint8_t> before = f.dilated;
    EXPECT_EQ(f.Run(handle_), kRgbdBadArgument);
    EXPECT_EQ(f.dilated, before) << "nothing is written on a refusal";
  }
  Frame f;
  // Run passes the addresses of its members and so cannot hand over a null record; these two calls
  // are written out for that reason.
  EXPECT_EQ(Process(handle_, nullptr, &f.hdImg, &f.depthImg, &f.personImg, f.cloud, 1, &f.pose, &f.depthbuf,
                    0, &f.src, &f.dst, &f.dil, &f.colorbuf),
            kRgbdBadArgument);
  EXPECT_EQ(Process(handle_, &f.colourImg, &f.hdImg, &f.depthImg, &f.personImg, f.cloud, 1, nullptr,
                    &f.depthbuf, 0, &f.src, &f.dst, &f.dil, &f.colorbuf),
            kRgbdBadArgument);
  // The address is readable but holds a plain int, so the library has to recognise its handles
  // before it uses what they point to.
  int unknown = 0;
  EXPECT_EQ(f.Run(&unknown), kRgbdNoInstance) << "a handle the library did not make";
}

TEST(VazIzaCreate, ChecksTheStartParametersAndHandles) {
  const struct {
    const char* name;
    std::function<void(VxRgbdInitParameters&)> spoil;
  } cases[] = {
      {"colour size", [](VxRgbdInitParameters& p) { p.camera.colorImageWidth = 0; }},
      {"depth size", [](VxRgbdInitParameters& p) { p.camera.depthImageHeight = -1; }},
      {"focal length", [](VxRgbdInitParameters& p) { p.camera.color_fx = 0; }},
      {"cloud type", [](VxRgbdInitParameters& p) { p.cloudPointType = 3; }},
      {"depth range", [](VxRgbdInitParameters& p) { p.depthRangeType = 2; }},
      {"no path", [](VxRgbdInitParameters& p) { p.imagesegmentationPath = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VxRgbdInitParameters p = Para();
    c.spoil(p);
    // Starts as a non-null value, so the null check shows that the refused call cleared it.
    void* handle = reinterpret_cast<void*>(1);
    EXPECT_EQ(Create(&handle, &p), kRgbdBadArgument);
    EXPECT_EQ(handle, nullptr) << "a refused start leaves no handle";
  }
  EXPECT_EQ(Create(nullptr, nullptr), kRgbdBadArgument);
  const VxRgbdInitParameters p = Para();
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(Create(&a, &p), 0);
  ASSERT_EQ(Create(&b, &p), 0);
  EXPECT_NE(a, b) << "instances are independent";
  // Destroy sets the caller's variable to null, so a copy is needed to offer the released address
  // again. The second instance is still alive then, and its own release must succeed afterwards.
  void* copy = a;
  EXPECT_EQ(Destroy(&a), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(Destroy(&copy), kRgbdNoInstance) << "a second release is refused";
  EXPECT_EQ(Destroy(&b), 0);
  EXPECT_EQ(Destroy(nullptr), kRgbdBadArgument);
}

}  // namespace
}  // namespace standin::vision::test
