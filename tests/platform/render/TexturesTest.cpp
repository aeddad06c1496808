// 2D textures, external textures, render textures and their temporary pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/render/ExternalTextureRegistry.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Texture2D.h"
#include "tests/platform/io/ClaimedPictureSize.h"
#include "tests/platform/io/PngOfOneColour.h"

namespace platform::render {
namespace {

using platform::engine::Color;

// The temporary pool and the active render target belong to the whole process. Several tests leave
// textures in the pool or a target active, so both are cleared after each test to keep the next
// one independent.
class TexturesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RenderTexturePool::Instance().Clear();
    RenderTexture::SetActive(nullptr);
  }
};

TEST_F(TexturesTest, RawDataIsSeenByShadersOnlyAfterApply) {
  Texture2D texture(2, 2, TextureFormat::RGBA32, false);
  // 2 x 2 RGBA32 pixels take 16 bytes, so this fills the texture exactly, and byte 200 reads back
  // as 200 / 255.
  std::vector<std::uint8_t> raw(16, 200);
  texture.LoadRawTextureData(raw);
  EXPECT_EQ(texture.GetPixel(1, 1).r, 200 / 255.0f) << "raw data goes to the readable pixels at once";
  // The uploaded pixels already exist before the first Apply, but as zeros, so the pointer may be
  // followed here.
  EXPECT_EQ(texture.gpuPixels()->Read(1, 1)[0], 0.0f) << "shaders must not see pixels before Apply";
  texture.Apply();
  EXPECT_EQ(texture.gpuPixels()->Read(1, 1)[0], 200 / 255.0f) << "Apply uploads the pixels";
  EXPECT_EQ(texture.applyCount(), 1u);

  // Four bytes too many: the first 16 are taken and the rest dropped. The opposite case below, one
  // byte short, throws.
  std::vector<std::uint8_t> longer(20, 7);
  texture.LoadRawTextureData(longer);
  EXPECT_EQ(texture.GetRawTextureData(), std::vector<std::uint8_t>(16, 7)) << "extra bytes are ignored";
  EXPECT_THROW(texture.LoadRawTextureData(std::vector<std::uint8_t>(15)), std::invalid_argument)
      << "too little raw data must be refused, not over-read";
}

TEST_F(TexturesTest, FloatTextureResizedAndFilled) {
  // A mask texture of float pixels, resized to the mask size and filled with width x height x 4 bytes.
  Texture2D mask(1, 1, TextureFormat::RGBAFloat, false);
  // Only the size is passed, so the texture keeps its float format. The raw data below depends on
  // that, as it holds four floats per pixel.
  ASSERT_TRUE(mask.Reinitialize(3, 2));
  EXPECT_EQ(mask.width(), 3);
  EXPECT_EQ(mask.format(), TextureFormat::RGBAFloat);
  std::vector<float> values(3 * 2 * 4, 0.75f);
  // The length is counted in bytes, not floats: 3 * 2 * 4 = 24 floats make 96 bytes.
  mask.LoadRawTextureData(reinterpret_cast<const std::uint8_t*>(values.data()),
                          values.size() * sizeof(float));
  mask.Apply();
  // Alpha of pixel (2, 1) is the last float, index (1 * 3 + 2) * 4 + 3 = 23, so the whole upload
  // must have arrived.
  EXPECT_FLOAT_EQ(mask.gpuPixels()->Read(2, 1)[3], 0.75f);
  EXPECT_FALSE(mask.Reinitialize(-1, 2)) << "a negative size is refused";
}

TEST_F(TexturesTest, LoadImageAndEncodeRoundTrip) {
  Texture2D source(4, 3, TextureFormat::RGBA32);
  // Opposite corners get different colours, so a flip in either direction would move them. The
  // half alpha is stored as 128 / 255, about 0.502, hence the tolerance when it is read back.
  source.SetPixel(0, 0, Color(1, 0, 0, 1));
  source.SetPixel(3, 2, Color(0, 0, 1, 0.5f));
  const auto png = source.EncodeToPNG();

  // The 1 x 1 starting size does not matter: LoadImage takes both size and format from the
  // picture.
  Texture2D loaded(1, 1);
  ASSERT_TRUE(loaded.LoadImage(png));
  EXPECT_EQ(loaded.width(), 4);
  EXPECT_EQ(loaded.height(), 3);
  EXPECT_EQ(loaded.format(), TextureFormat::RGBA32) << "a PNG with alpha loads as RGBA32";
  EXPECT_EQ(loaded.GetPixel(0, 0).r, 1.0f) << "bottom-left pixel keeps its place";
  EXPECT_NEAR(loaded.GetPixel(3, 2).a, 0.5f, 0.01f);
  EXPECT_EQ(loaded.gpuPixels()->Read(0, 0)[0], 1.0f) << "LoadImage uploads";

  const auto jpeg = source.EncodeToJPG(90);
  Texture2D fromJpeg(1, 1);
  ASSERT_TRUE(fromJpeg.LoadImage(jpeg));
  EXPECT_EQ(fromJpeg.format(), TextureFormat::RGB24) << "JPEG loads as RGB24";

  EXPECT_FALSE(loaded.LoadImage(std::vector<std::uint8_t>{1, 2, 3})) << "not a picture";
  EXPECT_EQ(loaded.width(), 4) << "a failed load leaves the texture unchanged";
}

// An encoded picture whose header claims `width` x `height`.
std::vector<std::uint8_t> PictureClaiming(bool png, std::uint32_t width, std::uint32_t height) {
  Texture2D small(4, 4, TextureFormat::RGBA32);
  return tests::ClaimedPictureSize(png ? small.EncodeToPNG() : small.EncodeToJPG(90), png, width, height);
}

TEST_F(TexturesTest, PicturesClaimingMoreThanTheLargestTextureAreRefusedBeforeTheirPixelsAreSized) {
  // A downloaded picture of a few dozen bytes whose header claimed 60000 x 60000 made the decoder size a
  // 14 GB pixel buffer and ran the process out of memory.
  const int side = ImageCodec::kMaxSide;
  // The limit holds for each side on its own: a strip one pixel too wide is refused however few
  // pixels it has, while a strip exactly kMaxSide wide loads. 4294967295 would turn into -1 in a
  // signed 32-bit int, so it must be compared before any narrowing.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"PNG claiming 60000 x 60000", PictureClaiming(true, 60000, 60000), false},
      {"PNG claiming 4 x 4294967295", PictureClaiming(true, 4, 0xFFFFFFFFu), false},
      {"PNG one pixel wider than the largest texture", PictureClaiming(true, side + 1, 1), false},
      {"JPEG claiming 65000 x 65000", PictureClaiming(false, 65000, 65000), false},
      {"JPEG one pixel higher than the largest texture", PictureClaiming(false, 4, side + 1), false},
      {"PNG as wide as the largest texture", Texture2D(side, 1, TextureFormat::RGBA32).EncodeToPNG(), true},
      {"the small picture itself", PictureClaiming(true, 4, 4), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // None of the pictures is 2 wide, so a width of 2 afterwards means the load changed nothing.
    Texture2D texture(2, 2);
    EXPECT_EQ(texture.LoadImage(c.bytes), c.loads)
        << "a picture loads only when its size is one a texture can have";
    if (!c.loads) {
      EXPECT_EQ(texture.width(), 2) << "a refused picture leaves the texture as it was";
    }
  }
}

// A header claiming 16384 x 16384 (a few dozen bytes) made the decoder commit a zero-filled gigabyte before
// the missing pixels failed it, and a valid picture of one colour in 150 kB held 1.6 GB decoded
// (its pixels and their uploaded copy). A picture is refused from its header when it has more pixels than the
// largest texture the content uses, with the reason logged, before any pixel buffer is sized.
TEST_F(TexturesTest, APictureWithMorePixelsThanTheLargestTextureIsRefusedFromItsHeader) {
  // Guards warnings, which the log callback appends to while the test clears and reads it.
  std::mutex mutex;
  std::vector<std::string> warnings;
  auto& log = platform::engine::EngineLog::Global();
  const int subscription = log.Subscribe([&](const std::string& m, const std::string&, engine::LogType type) {
    std::lock_guard lock(mutex);
    if (type == engine::LogType::Warning) warnings.push_back(m);
  });
  // 8192 * 4096 = 33554432. The digits are searched for in the warning text, so the message must
  // print the limit as a plain number.
  const std::string budget =
      std::to_string(8192 * 4096);  // the pixels of the largest texture the content uses
  // The limit is inclusive: 8192 x 4096 loads, while one more row adds 8192 pixels and is refused.
  // 16384 x 16384 is eight times the limit. The valid one-colour pictures show that the pixel
  // count decides, not damaged data.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int width, height;  // what the header claims
    bool loads;
  } cases[] = {
      {"PNG header claiming 16384 x 16384", PictureClaiming(true, 16384, 16384), 16384, 16384, false},
      {"JPEG header claiming 16384 x 16384", PictureClaiming(false, 16384, 16384), 16384, 16384, false},
      {"valid PNG of one colour, 16384 x 16384", tests::PngOfOneColour(16384, 16384), 16384, 16384, false},
      {"valid PNG one row past the largest texture", tests::PngOfOneColour(8192, 4097), 8192, 4097, false},
      {"valid PNG as large as the largest texture", tests::PngOfOneColour(8192, 4096), 8192, 4096, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Held only for the clear. The callback locks the same non-recursive mutex, so holding it
      // across LoadImage would deadlock when the warning is logged on this thread.
      std::lock_guard lock(mutex);
      warnings.clear();
    }
    Texture2D texture(2, 2);
    ASSERT_EQ(texture.LoadImage(c.bytes), c.loads) << "a picture loads only when a texture may be that large";
    std::lock_guard lock(mutex);
    if (c.loads) {
      EXPECT_EQ(texture.width(), c.width);
      EXPECT_EQ(texture.height(), c.height);
      // The message after << is evaluated only when the check fails, which means there is a first
      // warning to print.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      continue;
    }
    EXPECT_EQ(texture.width(), 2) << "a refused picture leaves the texture as it was";
    EXPECT_EQ(warnings.size(), 1u) << "the refusal is logged once";
    // EXPECT does not stop the test, so this keeps the lines below from indexing an empty list.
    if (warnings.empty()) continue;
    const std::string claimed = std::to_string(c.width) + " x " + std::to_string(c.height) + " pixels";
    EXPECT_NE(warnings[0].find(claimed), std::string::npos) << "the log names the size: " << warnings[0];
    EXPECT_NE(warnings[0].find(budget), std::string::npos) << "and the limit: " << warnings[0];
  }
  // The callback refers to the local mutex and list, so it has to leave the global log before they
  // are destroyed.
  log.Unsubscribe(subscription);
}

// The decoded picture serves as the readable and the uploaded pixels until the readable ones change, so a
// picture is held once; a change still reaches the shaders only with Apply.
TEST_F(TexturesTest, ALoadedPictureIsHeldOnceUntilItsReadablePixelsChange) {
  Texture2D source(4, 4, TextureFormat::RGBA32);
  source.SetPixel(1, 1, Color(1, 0, 0, 1));
  Texture2D texture(2, 2);
  ASSERT_TRUE(texture.LoadImage(source.EncodeToPNG()));
  // Reading through a const reference rules out calling a non-const accessor, so looking at the
  // pixels cannot itself part the buffers.
  const Texture2D& readOnly = texture;
  // Addresses are compared, not contents: equal pixels in two buffers would still hold the picture
  // twice.
  EXPECT_EQ(&readOnly.pixels(), texture.gpuPixels()) << "a loaded picture is one buffer, not a copy";

  // The first write gives the readable side its own buffer and leaves the shared one to the
  // shaders. Without that split the change would be visible before Apply.
  texture.SetPixel(1, 1, Color(0, 1, 0, 1));
  EXPECT_NE(&readOnly.pixels(), texture.gpuPixels()) << "a change parts the readable pixels";
  EXPECT_EQ(texture.gpuPixels()->Read(1, 1)[0], 1.0f) << "shaders see the loaded picture until Apply";
  EXPECT_EQ(texture.GetPixel(1, 1).g, 1.0f);
  texture.Apply();
  EXPECT_EQ(texture.gpuPixels()->Read(1, 1)[1], 1.0f) << "Apply uploads the change";
  EXPECT_EQ(&readOnly.pixels(), texture.gpuPixels()) << "and shares the buffer again";
  // 4 * 4 * 4 = 64 bytes replace all readable pixels, yet the uploaded green stays at 1 from the
  // last Apply.
  texture.LoadRawTextureData(std::vector<std::uint8_t>(64, 9));
  EXPECT_EQ(texture.gpuPixels()->Read(1, 1)[1], 1.0f) << "raw data, too, waits for Apply";
}

TEST_F(TexturesTest, PixelArraysAreRowByRowFromTheBottom) {
  Texture2D t(2, 2, TextureFormat::RGB24);
  // Index y * 2 + x picks the pixel: entry 1 (green) is (1, 0), entry 2 (blue) is (0, 1) and entry
  // 3 (white) is (1, 1).
  std::vector<Color> colors = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)};
  t.SetPixels(colors);
  EXPECT_EQ(t.GetPixel(1, 0).g, 1.0f);
  EXPECT_EQ(t.GetPixel(0, 1).b, 1.0f);
  const auto c32 = t.GetPixels32();
  ASSERT_EQ(c32.size(), 4u);
  EXPECT_EQ(c32[3].r, 255);
  EXPECT_EQ(c32[3].a, 255) << "RGB24 reads opaque";
  // Unlike raw data, where a surplus is dropped, this checks a shortage: three colours for four
  // pixels throw and are not partly applied to a missing pixel.
  EXPECT_THROW(t.SetPixels(std::vector<Color>(3)), std::invalid_argument);
}

TEST_F(TexturesTest, ReadPixelsCopiesFromTheActiveRenderTarget) {
  auto target = std::make_shared<RenderTexture>(4, 4);
  target->pixels().Fill({0, 1, 0, 1});
  target->pixels().Write(1, 2, {1, 0, 0, 1});
  RenderTexture::SetActive(target);
  Texture2D picture(2, 2, TextureFormat::RGB24);
  // The rectangle is x, y, width, height in the target, followed by the destination corner. The
  // red pixel at (1, 2) is the region's first, so it must land at (0, 0).
  picture.ReadPixels({1, 2, 2, 2}, 0, 0);
  EXPECT_EQ(picture.GetPixel(0, 0).r, 1.0f) << "region origin (1, 2) lands at (0, 0)";
  EXPECT_EQ(picture.GetPixel(1, 1).g, 1.0f);
  picture.ReadPixels({3, 3, 4, 4}, 1, 1);  // mostly outside both pictures: clipped
  // Only (3, 3) of that region lies in the 4 x 4 target, and only (1, 1) of its destination in the
  // 2 x 2 picture. That one pixel is copied, green onto green.
  EXPECT_EQ(picture.GetPixel(1, 1).g, 1.0f);
}

TEST_F(TexturesTest, ReadPixelsIntoRgbKeepsTheColourBytesOfEveryRegion) {
  auto target = std::make_shared<RenderTexture>(5, 4);
  // Red depends on x, green on y and blue on both, so a copy shifted by a pixel or a row gives
  // different bytes.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      target->pixels().Write(x, y, {x / 4.0f, y / 3.0f, (x + y) / 7.0f, 0.5f});
  RenderTexture::SetActive(target);
  struct Case {
    platform::engine::Rect region;
    int destX, destY;
  };
  // The regions cover a source larger than the picture, an inner part, negative source origins, an
  // overrun past the far edges and negative destinations, so clipping is tried on each side.
  for (const Case& c : {Case{{0, 0, 5, 4}, 0, 0}, Case{{1, 2, 3, 2}, 1, 0}, Case{{-2, -1, 4, 4}, 0, 1},
                        Case{{3, 3, 4, 4}, 2, 2}, Case{{0, 0, 5, 4}, -1, -2}}) {
    // Fresh textures for each case: pixels outside the clipped region are compared too, and
    // leftovers from an earlier read would confuse that.
    Texture2D rgb(4, 3, TextureFormat::RGB24);
    Texture2D rgba(4, 3, TextureFormat::RGBA32);
    rgb.ReadPixels(c.region, c.destX, c.destY);
    rgba.ReadPixels(c.region, c.destX, c.destY);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_EQ(rgb.pixels().data()[(y * 4 + x) * 3 + ch], rgba.pixels().data()[(y * 4 + x) * 4 + ch])
              << "an RGB read holds the target's colour bytes, clipped as any read; region (" << c.region.x
              << ", " << c.region.y << ") to (" << c.destX << ", " << c.destY << "), pixel " << x << ", "
              << y;
  }
  RenderTexture::SetActive(nullptr);
}

TEST_F(TexturesTest, ExternalTextureShowsTheLatestPictureWrittenToItsId) {
  auto& registry = ExternalTextureRegistry::Instance();
  const std::int32_t id = registry.Create();
  auto camera = Texture2D::CreateExternalTexture(2, 2, TextureFormat::RGBA32, false, false, id);
  EXPECT_EQ(camera->GetNativeTextureId(), id);
  // An id alone has no picture, so gpuPixels is null until the first Write and readers must check
  // for it.
  EXPECT_EQ(camera->gpuPixels(), nullptr) << "nothing written yet";

  // The writer runs on its own thread, as a tracking engine's render thread does.
  std::thread writer([&] {
    PixelBuffer frame(2, 2, TextureFormat::RGBA32);
    frame.Fill({0, 0, 1, 1});
    registry.Write(id, std::move(frame));
  });
  // Joining before reading makes the write complete and visible to this thread, so the checks
  // below do not depend on timing.
  writer.join();
  ASSERT_NE(camera->gpuPixels(), nullptr);
  EXPECT_EQ(camera->gpuPixels()->Read(1, 1)[2], 1.0f);
  // The version counts pictures written to the id: one Write, version 1.
  EXPECT_EQ(registry.Version(id), 1u);
  EXPECT_FALSE(registry.Write(0, PixelBuffer(1, 1, TextureFormat::R8))) << "id 0 is never a texture";
  // Ids live in a registry for the whole process that the fixture does not clear, so the test
  // releases its own.
  registry.Release(id);
  EXPECT_FALSE(registry.Contains(id));
}

TEST_F(TexturesTest, ExternalPicturesArriveWholeAndInOrderWhileTheEngineReads) {
  auto& registry = ExternalTextureRegistry::Instance();
  const std::int32_t id = registry.Create();
  auto camera = Texture2D::CreateExternalTexture(16, 16, TextureFormat::R8, false, false, id);
  // Frame numbers are stored in one byte per pixel, so this must stay at 255 or below. Beyond that
  // the numbers would wrap and look like frames going backwards.
  constexpr int kFrames = 200;
  std::atomic<bool> done{false};
  // A render thread publishing frames (each one filled with its number) while the main thread samples.
  std::thread writer([&] {
    for (int k = 1; k <= kFrames; ++k) {
      PixelBuffer frame(16, 16, TextureFormat::R8);
      std::fill(frame.bytes().begin(), frame.bytes().end(), static_cast<std::uint8_t>(k));
      registry.Write(id, std::move(frame));
    }
    // Set after the last Write, so the reader keeps sampling for as long as frames are still being
    // published.
    done = true;
  });
  int torn = 0, backwards = 0;
  std::uint8_t last = 0;
  do {
    // Fetched once per round, and all checks use that one picture. It has to stay intact while the
    // writer publishes newer ones.
    const PixelBuffer* picture = camera->gpuPixels();
    // In a do-while loop, continue jumps to the condition, so an empty start still ends once the
    // writer is done.
    if (!picture) continue;
    const std::uint8_t first = picture->bytes().front();
    // All bytes of a frame are equal, so a byte that differs from the first means two frames were
    // mixed.
    torn += std::any_of(picture->bytes().begin(), picture->bytes().end(), [&](auto b) { return b != first; });
    // Seeing the same frame twice or skipping some is fine, as the threads are not in step; only a
    // lower number than before counts.
    backwards += first < last;
    last = first;
  } while (!done.load());
  writer.join();
  EXPECT_EQ(torn, 0) << "a picture is seen whole, never half written";
  EXPECT_EQ(backwards, 0) << "pictures are seen in the order they were written";
  ASSERT_NE(camera->gpuPixels(), nullptr);
  // Checked after the join, because the loop may end without having sampled frame 200.
  EXPECT_EQ(camera->gpuPixels()->bytes().front(), kFrames) << "the latest picture is the last one written";
  EXPECT_EQ(registry.Version(id), static_cast<std::uint64_t>(kFrames));
  registry.Release(id);
}

TEST_F(TexturesTest, RenderTextureIdIsStableUntilDestroyed) {
  auto rt = std::make_shared<RenderTexture>(8, 4, 24);
  // The id is available before any pixels exist, so asking for it does not create them.
  const std::int32_t id = rt->GetNativeTextureId();
  EXPECT_GT(id, 0);
  EXPECT_FALSE(rt->IsCreated());
  rt->pixels().Fill({1, 1, 1, 1});
  EXPECT_TRUE(rt->IsCreated()) << "first use creates the pixels";
  // Release drops only the pixels; the object and its id remain, and the texture can be created
  // again. Destroy, further down, is final.
  rt->Release();
  EXPECT_FALSE(rt->IsCreated());
  EXPECT_EQ(rt->gpuPixels(), nullptr);
  ASSERT_TRUE(rt->Create());
  EXPECT_EQ(rt->pixels().Read(0, 0)[0], 0.0f) << "created again, zeroed";
  EXPECT_EQ(rt->GetNativeTextureId(), id) << "Release/Create keep the native id";
  EXPECT_EQ(RenderTexture::FindByNativeId(id), rt.get());

  rt->Destroy();
  // rt still points to the object, so a non-null pointer does not mean a usable texture; Exists
  // tells the two apart.
  EXPECT_FALSE(RenderTexture::Exists(rt));
  EXPECT_EQ(RenderTexture::FindByNativeId(id), nullptr) << "a destroyed texture is not found by id";
  EXPECT_FALSE(rt->Create()) << "a destroyed texture cannot be created again";
  EXPECT_NE(std::make_shared<RenderTexture>(8, 4)->GetNativeTextureId(), id) << "ids are never reused";
}

TEST_F(TexturesTest, TemporaryPoolReusesReleasedTexturesOfTheSameDescription) {
  auto& pool = RenderTexturePool::Instance();
  auto a = RenderTexture::GetTemporary(64, 32);
  const std::int32_t id = a->GetNativeTextureId();
  auto b = RenderTexture::GetTemporary(64, 32);
  EXPECT_NE(b, a) << "a texture in use is not handed out twice";
  RenderTexture::ReleaseTemporary(a);
  auto again = RenderTexture::GetTemporary(64, 32);
  EXPECT_EQ(again, a) << "a released texture of the same size is reused";
  EXPECT_EQ(again->GetNativeTextureId(), id) << "and keeps its id";
  // The format is part of what must match, not only the size.
  auto other = RenderTexture::GetTemporary(64, 32, 0, RenderTextureFormat::ARGBFloat);
  EXPECT_NE(other, a) << "another format gets another texture";
  EXPECT_EQ(other->pixels().format(), TextureFormat::RGBAFloat);

  RenderTexture::ReleaseTemporary(again);
  // The pool tells its own textures from others, so only the one released above counts as idle.
  // The textures b and other are still in use.
  RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(64, 32));  // not pooled: ignored
  EXPECT_EQ(pool.idleCount(), 1u);
  // The limit is inclusive: after exactly kMaxIdleFrames frames the texture survives, and one more
  // frame destroys it.
  for (std::uint64_t i = 0; i < RenderTexturePool::kMaxIdleFrames; ++i)
    pool.AdvanceFrame();
  EXPECT_TRUE(RenderTexture::Exists(a)) << "idle textures survive a few frames";
  pool.AdvanceFrame();
  // The pool destroys the texture although this test still holds a pointer to it, so a caller must
  // not keep using a texture after releasing it.
  EXPECT_FALSE(RenderTexture::Exists(a)) << "long-idle textures are destroyed";
  EXPECT_TRUE(RenderTexture::Exists(b)) << "textures in use are kept";
}

TEST_F(TexturesTest, PlainBlitConvertsAndResamples) {
  Texture2D source(2, 2, TextureFormat::RGB24);
  source.pixels().Fill({0.5f, 0.25f, 1.0f, 1.0f});
  source.Apply();
  auto dest = std::make_shared<RenderTexture>(4, 4, 0, RenderTextureFormat::ARGBFloat);
  Graphics::Blit(&source, dest.get());
  // The source stores 0.5 as 128 / 255, about 0.502, and the float target keeps that value, hence
  // the tolerance. The source is one flat colour, so scaling 2 x 2 up to 4 x 4 cannot change it.
  EXPECT_NEAR(dest->pixels().Read(3, 3)[0], 0.5f, 0.01f);
  EXPECT_EQ(dest->writeCount(), 1u);
  auto untouched = std::make_shared<RenderTexture>(2, 2);
  untouched->pixels().Fill({1, 0, 0, 1});
  // Without a material a null source makes the blit do nothing, unlike a blit with a material,
  // which still runs its pass.
  Graphics::Blit(static_cast<const Texture*>(nullptr), untouched.get());
  EXPECT_EQ(untouched->pixels().Read(0, 0)[0], 1.0f) << "blitting nothing leaves the destination";
}

}  // namespace
}  // namespace platform::render
