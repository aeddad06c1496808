// The host's static "YuvToJpeg": NV21 bytes, width, height -> JPEG bytes.
#include <gmock/gmock.h>
#include <turbojpeg.h>

#include "platform/host/HostError.h"
#include "standins/host/Nv21JpegEncoder.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostBytes;
using platform::host::HostNoSuchMethodError;
using platform::host::HostRaisedError;

// A frame whose left half is dark and right half bright, with neutral chroma.
HostBytes Frame(int w, int h) {
  // Everything starts at 128, the neutral chroma value, and the loops then overwrite only the luma
  // plane, the first w * h bytes. Chroma is rounded up for odd sizes: 5 by 3 needs 15 + 2 * 3 * 2
  // = 27 bytes.
  HostBytes nv21(Nv21JpegEncoder::FrameSize(w, h), 128);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      nv21[static_cast<std::size_t>(y * w + x)] = x < w / 2 ? 30 : 220;
  }
  return nv21;
}

TEST_F(HostAppTest, YuvToJpegEncodesAnNv21Frame) {
  StartHost();
  auto cls = HostRegistry::Instance().findClass("com.orvane.vessaandroid.MainActivity");
  const int w = 64, h = 48;
  const HostValue jpeg = cls->callStatic("YuvToJpeg", {Frame(w, h), std::int32_t{w}, std::int32_t{h}});
  const HostBytes& bytes = jpeg.asBytes();
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8) << "a JPEG starts with the SOI marker";

  tjhandle d = tjInitDecompress();
  int jw = 0, jh = 0, sub = 0, cs = 0;
  ASSERT_EQ(tjDecompressHeader3(d, bytes.data(), bytes.size(), &jw, &jh, &sub, &cs), 0);
  EXPECT_EQ(jw, w);
  EXPECT_EQ(jh, h);
  // Gray output takes one byte per pixel, so w serves as the row pitch.
  std::vector<unsigned char> gray(static_cast<std::size_t>(w * h));
  ASSERT_EQ(tjDecompress2(d, bytes.data(), bytes.size(), gray.data(), w, 0, h, TJPF_GRAY, 0), 0);
  tjDestroy(d);
  // JPEG is lossy, hence the tolerance of 6. Columns 5 and 60 of row 10 lie well away from the
  // edge at column 32, where the halves blur into each other.
  EXPECT_NEAR(gray[static_cast<std::size_t>(10 * w + 5)], 30, 6) << "the picture survives the conversion";
  EXPECT_NEAR(gray[static_cast<std::size_t>(10 * w + 60)], 220, 6);
}

TEST_F(HostAppTest, YuvToJpegRefusesBadFrames) {
  StartHost();
  auto cls = HostRegistry::Instance().findClass("com.orvane.vessaandroid.MainActivity");
  // A 64 by 48 frame needs 64 * 48 * 3 / 2 = 4608 bytes, and 100 are given.
  EXPECT_THROW(cls->callStatic("YuvToJpeg", {HostBytes(100), std::int32_t{64}, std::int32_t{48}}),
               HostRaisedError)
      << "too few bytes for the size";
  EXPECT_THROW(cls->callStatic("YuvToJpeg", {Frame(4, 4), std::int32_t{0}, std::int32_t{4}}),
               HostRaisedError);
  // An empty value still reaches the method, which raises its own error; the 64-bit width below
  // matches no signature, so that call fails earlier with the other error type.
  EXPECT_THROW(cls->callStatic("YuvToJpeg", {HostValue(), std::int32_t{4}, std::int32_t{4}}),
               HostRaisedError);
  EXPECT_THROW(cls->callStatic("YuvToJpeg", {Frame(4, 4), std::int64_t{4}, std::int32_t{4}}),
               HostNoSuchMethodError);
  // Odd sizes carry rounded-up chroma.
  EXPECT_NO_THROW(cls->callStatic("YuvToJpeg", {Frame(5, 3), std::int32_t{5}, std::int32_t{3}}));
}

}  // namespace
}  // namespace standins::host::testing
