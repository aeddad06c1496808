// The session manager's frame caches, host error codes, danger alert and SLAM session index, and the
// background renderer's resume notice.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppSceneFixture.h"
#include "platform/engine/StoredSettings.h"
#include "sdk/ARFrame.h"
#include "session/ImageBytes.h"

namespace session_test {
namespace {

const std::string kGoodGps =
    R"("gps": {"tracks": [{"every": 0.2, "accuracy": 5, "until": 60, "points": [{"t": 0, "latitude": 31.2304, "longitude": 121.4737, "altitude": 4}]}]})";
constexpr const char* kTilted =
    R"({"engine": {"trajectory": [{"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5}]}})";

class FrameCacheTest : public AppSceneFixture {};
using ImageCacheOf = const VireSessionManager::ImageCache& (VireSessionManager::*)() const;

TEST_F(FrameCacheTest, SixFramesLeaveTheFiveNewestAndTheOldestIsFreed) {
  StartApp(HostWith(""), kTilted);
  RunFor(0.3);
  std::vector<std::shared_ptr<VireSessionManager::ARCameraImageData>> entries;
  for (int i = 0; i < 6; ++i) {
    AppFrame();
    auto entry = Manager().AcquireCameraHDImageBytes();
    ASSERT_NE(entry, nullptr) << "a tracking frame has an HD image";
    EXPECT_EQ(Manager().AcquireCameraHDImageBytes(), entry) << "one frame, one entry for every consumer";
    entries.push_back(entry);
    if (i == 5) {
      std::vector<std::uint8_t> native(1440 * 1080 * 3 / 2);
      ASSERT_EQ(VxStandin_CopyLastCameraImage(1, native.data(), static_cast<std::int64_t>(native.size())),
                static_cast<std::int64_t>(native.size()));
      ASSERT_TRUE(entry->bytes);
      EXPECT_TRUE(*entry->bytes == native) << "the cached frame holds the engine's NV21 bytes";
      EXPECT_EQ(entry->intPtr(), entry->bytes->data()) << "the unmanaged view is the cached bytes: held once";
    }
  }
  EXPECT_EQ(Manager().ARCameraHDImageDataDic().size(), 6u);
  AppFrame();  // its end of frame trims
  EXPECT_EQ(Manager().ARCameraHDImageDataDic().size(), 5u) << "the end-of-frame trim keeps 5 entries";
  EXPECT_FALSE(entries[0]->bytes) << "the oldest entry is freed";
  EXPECT_EQ(entries[0]->intPtr(), nullptr);
  for (int i = 1; i < 6; ++i) {
    ASSERT_TRUE(entries[i]->bytes);
    EXPECT_EQ(entries[i]->bytes->size(), 1440u * 1080u * 3u / 2u);
    EXPECT_EQ(entries[i]->width, 1440);
  }
  auto normal = Manager().AcquireCameraImageBytes();
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->width, 640);
  EXPECT_EQ(normal->height, 480);
  EXPECT_EQ(Manager().ARCameraImageDataDic().size(), 1u);
}

TEST_F(FrameCacheTest, TheNextFrameIsCopiedIntoStorageAnEarlierFrameHad) {
  // Consumers that let go of each frame's entry in its frame, and consumers that hold every entry until
  // after the trim: either way the next frame's picture goes into storage the cache had, not a new buffer.
  for (const bool holdUntilTrimmed : {false, true}) {
    StartApp(HostWith(""), kTilted);
    RunFor(0.3);
    std::set<const std::uint8_t*> earlierStorage;
    std::vector<std::shared_ptr<VireSessionManager::ARCameraImageData>> holding;
    for (int i = 0; i < 6; ++i) {
      AppFrame();
      auto entry = Manager().AcquireCameraHDImageBytes();
      ASSERT_NE(entry, nullptr) << "a tracking frame has an HD image";
      earlierStorage.insert(entry->bytes->data());
      if (holdUntilTrimmed) holding.push_back(entry);
    }
    AppFrame();  // its end of frame trims the first frame's entry
    holding.clear();
    auto next = Manager().AcquireCameraHDImageBytes();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->bytes);
    EXPECT_EQ(earlierStorage.count(next->bytes->data()), 1u)
        << "a new frame's picture goes into storage an earlier frame had, not into a new 2.3 MB buffer"
        << (holdUntilTrimmed ? " (entries held until the trim)" : " (entries let go in their frame)");
    std::vector<std::uint8_t> native(1440 * 1080 * 3 / 2);
    ASSERT_EQ(VxStandin_CopyLastCameraImage(1, native.data(), static_cast<std::int64_t>(native.size())),
              static_cast<std::int64_t>(native.size()));
    EXPECT_TRUE(*next->bytes == native) << "the reused storage holds this frame's picture, all of it";
    TearDown();
    SetUp();
  }
}

// An NV21 picture as the engine holds it (contiguous planes), every byte depending on `seed`.
struct Nv21Picture {
  std::int32_t width, height;
  std::vector<std::uint8_t> nv21;
  Nv21Picture(std::int32_t w, std::int32_t h, int seed)
      : width(w), height(h), nv21(static_cast<std::size_t>(w) * h * 3 / 2) {
    for (std::size_t i = 0; i < nv21.size(); ++i)
      nv21[i] = static_cast<std::uint8_t>(i * 13 + seed * 71);
  }
  VireSessionManager::Yuv420Planes Planes() const {
    const std::uint8_t* vu = nv21.data() + static_cast<std::size_t>(width) * height;
    return {width, height, nv21.data(), vu + 1, vu, width, 2, width};
  }
};

// A new frame's copy goes into the storage of an earlier frame's entry nobody but the cache holds: it must
// hold the new picture only (no bytes of the frame before, no tail of a larger one), and never land in an
// entry a consumer still holds.
TEST_F(FrameCacheTest, ANewFrameTakesTheStorageOfAnEntryNobodyHoldsAndLeavesHeldEntriesAlone) {
  StartApp(HostWith(""), kTilted);
  RunFor(0.3);
  for (const bool hd : {true, false}) {
    const std::int32_t width = hd ? 1440 : 640;
    const std::int32_t height = hd ? 1080 : 480;
    const Nv21Picture p1(width, height, 1), p2(width, height, 2), p3(width, height, 3), p4(width, height, 4);
    const Nv21Picture smaller(width / 2, height / 2, 5);
    const ImageCacheOf cacheOf =
        hd ? &VireSessionManager::ARCameraHDImageDataDic : &VireSessionManager::ARCameraImageDataDic;
    const std::int64_t base = std::int64_t{1} << 60;  // above any time stamp of the running engine
    auto held = Manager().KeepFrame(hd, base + 1, p1.Planes());
    ASSERT_NE(held, nullptr);
    const std::uint8_t* secondStorage = Manager().KeepFrame(hd, base + 2, p2.Planes())->bytes->data();
    auto third = Manager().KeepFrame(hd, base + 3, p3.Planes());
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(third->bytes);
    EXPECT_EQ(third->bytes->data(), secondStorage) << "the copy reuses the storage of the entry nobody holds";
    EXPECT_TRUE(*third->bytes == p3.nv21) << "the reused storage holds the new frame's picture, all of it";
    ASSERT_TRUE(held->bytes) << "an entry a consumer holds keeps its bytes";
    EXPECT_TRUE(*held->bytes == p1.nv21) << "a held entry's picture is never overwritten by a later frame";
    EXPECT_EQ(held->intPtr(), held->bytes->data());
    const auto& cache = (Manager().*cacheOf)();
    ASSERT_EQ(cache.count(base + 2), 1u) << "the entry stays in the cache until the trim drops it";
    EXPECT_FALSE(cache.at(base + 2)->bytes) << "the entry that gave its storage away has none left";
    EXPECT_EQ(cache.at(base + 2)->intPtr(), nullptr);

    const std::uint8_t* thirdStorage = third->bytes->data();
    third = nullptr;
    auto fourth = Manager().KeepFrame(hd, base + 4, p4.Planes());
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->bytes->data(), thirdStorage) << "the newest entry nobody holds gives its storage";
    EXPECT_TRUE(*fourth->bytes == p4.nv21);
    EXPECT_TRUE(*held->bytes == p1.nv21) << "the held entry is still its own frame's picture";
    fourth = nullptr;
    auto small = Manager().KeepFrame(hd, base + 5, smaller.Planes());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->length(), smaller.nv21.size());
    EXPECT_TRUE(*small->bytes == smaller.nv21) << "a smaller picture in larger storage keeps no old tail";
    EXPECT_TRUE(*held->bytes == p1.nv21);
  }
}

// A frame whose entry gave its storage to a newer frame is read again from the engine when asked for, not
// handed out empty.
TEST_F(FrameCacheTest, AFrameWhoseStorageWentToANewerFrameIsReadAgain) {
  StartApp(HostWith(""), kTilted);
  RunFor(0.3);
  AppFrame();
  const std::int64_t now = OrvaneARSDK::ARFrame::GetTimestampNs();
  ASSERT_NE(Manager().AcquireCameraHDImageBytes(), nullptr);
  const Nv21Picture other(1440, 1080, 9);
  Manager().KeepFrame(true, now + 1, other.Planes());  // takes the storage of this frame's entry
  ASSERT_FALSE(Manager().ARCameraHDImageDataDic().at(now)->bytes);
  auto again = Manager().AcquireCameraHDImageBytes();
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->bytes) << "a frame asked for again after its storage went elsewhere is read again";
  std::vector<std::uint8_t> native(1440 * 1080 * 3 / 2);
  ASSERT_EQ(VxStandin_CopyLastCameraImage(1, native.data(), static_cast<std::int64_t>(native.size())),
            static_cast<std::int64_t>(native.size()));
  EXPECT_TRUE(*again->bytes == native) << "the frame read again is this frame's picture";
  EXPECT_EQ(Manager().ARCameraHDImageDataDic().at(now), again) << "and is the frame's one entry again";
  EXPECT_EQ(Manager().AcquireCameraHDImageBytes(), again);
}

// The HD read a localisation's pre-check hands to its worker: the engine makes the picture where it is read,
// and it must be the picture of the frame it was acquired with, byte for byte, however many frames later and
// on whichever thread it is read.
TEST_F(FrameCacheTest, AnHdImageReadLaterIsItsOwnFramesPictureOnAnyThread) {
  StartApp(HostWith(""), kTilted);
  RunFor(0.3);
  AppFrame();
  std::vector<std::uint8_t> acquiredFrame(1440 * 1080 * 3 / 2);
  ASSERT_EQ(
      VxStandin_CopyLastCameraImage(1, acquiredFrame.data(), static_cast<std::int64_t>(acquiredFrame.size())),
      static_cast<std::int64_t>(acquiredFrame.size()));
  const std::int64_t imagesBefore = VxStandin_CountLiveHandles("Image");
  const std::int64_t faultsBefore = VxStandin_CountCallerFaults();
  auto later = Manager().AcquireCameraHDImageBytesLater();
  ASSERT_TRUE(later) << "a tracking frame hands out an HD read";
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), imagesBefore + 1)
      << "the read holds its frame's engine image";
  // Never read: the engine image goes back with the call.
  auto unread = Manager().AcquireCameraHDImageBytesLater();
  ASSERT_TRUE(unread);
  unread = nullptr;
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), imagesBefore + 1) << "a read never run gives its image back";

  AppFrame();
  AppFrame();
  const std::size_t cachedBefore = Manager().ARCameraHDImageDataDic().size();
  VireSessionManager::HDImageRead read;
  std::thread worker([&] { read = later(); });
  worker.join();
  EXPECT_FALSE(read.sessionEnded);
  ASSERT_NE(read.frame, nullptr);
  ASSERT_TRUE(read.frame->bytes);
  EXPECT_EQ(read.frame->width, 1440);
  EXPECT_EQ(read.frame->height, 1080);
  EXPECT_EQ(read.frame->length(), acquiredFrame.size());
  EXPECT_TRUE(*read.frame->bytes == acquiredFrame)
      << "a read made two frames later on a worker gives the acquired frame's picture, as read at once";
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), imagesBefore) << "the read gives its engine image back";
  EXPECT_EQ(VxStandin_CountCallerFaults(), faultsBefore) << "the read keeps the engine's handle rules";
  EXPECT_EQ(Manager().ARCameraHDImageDataDic().size(), cachedBefore) << "the reader's copy joins no cache";
}

// A frame a consumer already read on the main thread: the cache keeps that frame's one entry, and a later
// read gets its own copy, which outlives the cache dropping the entry (the cache trims on the main thread
// while a worker may still be copying).
TEST_F(FrameCacheTest, ALaterReadOfACachedFrameOutlivesTheCachesTrim) {
  StartApp(HostWith(""), kTilted);
  RunFor(0.3);
  AppFrame();
  auto cached = Manager().AcquireCameraHDImageBytes();
  ASSERT_NE(cached, nullptr);
  ASSERT_TRUE(cached->bytes);
  const std::vector<std::uint8_t> picture = *cached->bytes;
  const std::int64_t imagesBefore = VxStandin_CountLiveHandles("Image");
  auto later = Manager().AcquireCameraHDImageBytesLater();
  ASSERT_TRUE(later);
  EXPECT_EQ(VxStandin_CountLiveHandles("Image"), imagesBefore)
      << "a cached frame asks the engine for nothing";
  EXPECT_EQ(Manager().AcquireCameraHDImageBytes(), cached) << "the frame keeps its one cached entry";
  EXPECT_EQ(cached->intPtr(), cached->bytes->data()) << "whose unmanaged view is its bytes, held once";
  for (int i = 0; i < VireSessionManager::kImageCacheSize + 2; ++i) {
    AppFrame();
    Manager().AcquireCameraHDImageBytes();
  }
  ASSERT_FALSE(cached->bytes) << "the trim dropped the entry";
  const VireSessionManager::HDImageRead read = later();
  ASSERT_NE(read.frame, nullptr);
  ASSERT_TRUE(read.frame->bytes) << "the later read's copy is its own";
  EXPECT_TRUE(*read.frame->bytes == picture) << "the cached frame's picture";
  EXPECT_EQ(read.frame->length(), picture.size());
}

TEST_F(FrameCacheTest, NothingIsCachedWhileSlamIsNotTracking) {
  StartApp(HostWith(""), R"({"engine": {"tracking": [{"from": 0, "state": "STOPPED"}]}})");
  RunFor(0.3);
  EXPECT_EQ(Manager().AcquireCameraHDImageBytes(), nullptr);
  EXPECT_EQ(Manager().AcquireCameraImageBytes(), nullptr);
  EXPECT_FALSE(Manager().AcquireCameraHDImageBytesLater()) << "no HD read to hand out either";
  EXPECT_TRUE(Manager().ARCameraHDImageDataDic().empty());
  EXPECT_TRUE(Manager().ARCameraImageDataDic().empty());
  EXPECT_TRUE(
      LoggedStartingWith("VireSessionManager AcquireCameraHDImageBytes ARFrame.GetTrackingState() != "
                         "ARTrackable.TrackingState.TRACKING",
                         LogType::Error));
}

// Planes of a 4 x 2 image: Y rows and chroma rows padded to `stride`, chroma interleaved V/U (pixel stride 2)
// or planar (pixel stride 1).
struct PaddedImage {
  std::vector<std::uint8_t> y, chroma, u, v;
  VireSessionManager::Yuv420Planes planes;
};

PaddedImage Padded(int pixelStride, int stride) {
  PaddedImage img;
  img.y.assign(static_cast<std::size_t>(stride) * 2, 0xEE);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c)
      img.y[static_cast<std::size_t>(r * stride + c)] = static_cast<std::uint8_t>(10 * r + c);
  img.planes.width = 4;
  img.planes.height = 2;
  img.planes.y = img.y.data();
  img.planes.yRowStride = stride;
  img.planes.uvPixelStride = pixelStride;
  img.planes.uvRowStride = stride;
  if (pixelStride == 2) {
    img.chroma = {100, 200, 101, 201};  // V0 U0 V1 U1
    img.chroma.resize(static_cast<std::size_t>(stride), 0xEE);
    img.planes.v = img.chroma.data();
    img.planes.u = img.chroma.data() + 1;
  } else {
    img.v = {100, 101};
    img.u = {200, 201};
    img.v.resize(static_cast<std::size_t>(stride), 0xEE);
    img.u.resize(static_cast<std::size_t>(stride), 0xEE);
    img.planes.v = img.v.data();
    img.planes.u = img.u.data();
  }
  return img;
}

TEST(FrameCopy, PaddedAndPlanarLayoutsAreCopiedRowByRow) {
  const std::vector<std::uint8_t> expected{0, 1, 2, 3, 10, 11, 12, 13, 100, 200, 101, 201};
  for (auto [pixelStride, stride] : {std::pair{2, 4}, std::pair{2, 16}, std::pair{1, 8}}) {
    PaddedImage img = Padded(pixelStride, stride);
    auto bytes = VireSessionManager::CopyYuv420(img.planes);
    ASSERT_TRUE(bytes) << "pixel stride " << pixelStride << " row stride " << stride;
    EXPECT_EQ(*bytes, expected)
        << "rows are read with their strides into the contiguous NV21 layout (pixel stride " << pixelStride
        << ", row stride " << stride << ")";
  }
}

// The engine's usual block: unpadded rows, the interleaved chroma right after Y. Read as one block, it must
// still give exactly the cache's bytes; a block whose chroma rows after Y are padded must not be read as one.
TEST(FrameCopy, AContiguousBlockIsCopiedAsTheCacheLayout) {
  std::vector<std::uint8_t> y(16);
  for (std::size_t i = 0; i < y.size(); ++i)
    y[i] = static_cast<std::uint8_t>(i);
  const std::vector<std::uint8_t> vu0{100, 200, 101, 201}, vu1{110, 210, 111, 211}, pad(4, 0xEE);
  std::vector<std::uint8_t> expected = y;
  expected.insert(expected.end(), vu0.begin(), vu0.end());
  expected.insert(expected.end(), vu1.begin(), vu1.end());
  for (const int chromaStride : {4, 8}) {
    std::vector<std::uint8_t> block = y;
    block.insert(block.end(), vu0.begin(), vu0.end());
    if (chromaStride == 8) block.insert(block.end(), pad.begin(), pad.end());
    block.insert(block.end(), vu1.begin(), vu1.end());
    block.insert(block.end(), pad.begin(), pad.end());
    const VireSessionManager::Yuv420Planes planes{4, 4, block.data(), block.data() + 17, block.data() + 16,
                                                  4, 2, chromaStride};
    auto bytes = VireSessionManager::CopyYuv420(planes);
    ASSERT_TRUE(bytes) << "chroma row stride " << chromaStride;
    EXPECT_EQ(*bytes, expected)
        << "a block with the chroma right after Y gives the cache layout, no byte more "
           "and no padding (chroma row stride "
        << chromaStride << ")";
  }
}

TEST(FrameCopy, UnreadableLayoutsAreRefused) {
  PaddedImage img = Padded(2, 4);
  auto shortRows = img.planes;
  shortRows.yRowStride = 3;
  auto oddPixels = img.planes;
  oddPixels.uvPixelStride = 3;
  auto noChroma = img.planes;
  noChroma.u = nullptr;
  auto oddWidth = img.planes;
  oddWidth.width = 3;
  for (const auto& planes : {shortRows, oddPixels, noChroma, oddWidth})
    EXPECT_FALSE(VireSessionManager::CopyYuv420(planes)) << "a layout the copy cannot read is no frame";
}

TEST(ImageBytesValue, YuvIsBetweenOneAndTwoBytesAPixel) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(4);
  const int px = 640 * 480;
  EXPECT_TRUE(Virelia::Types::ImageBytes(bytes, 640, 480, px * 3 / 2, 640).IsYUV);
  EXPECT_FALSE(Virelia::Types::ImageBytes(bytes, 640, 480, px * 3, 640).IsYUV);
  EXPECT_FALSE(Virelia::Types::ImageBytes(bytes, 640, 480, px, 640).IsYUV);
  EXPECT_FALSE(Virelia::Types::ImageBytes(bytes, 640, 480, 2 * px, 640).IsYUV);
  Virelia::Types::ImageBytes value(bytes, 640, 480, px * 3 / 2, 640);
  value.Release();
  value.Release();
  EXPECT_EQ(value.ImageHandle(), nullptr);
  EXPECT_TRUE(value.IsAvailable) << "releasing keeps the other fields";
  EXPECT_EQ(value.Width, 640);
  EXPECT_FALSE(Virelia::Types::ImageBytes::Empty().IsAvailable);
}

class HostErrorTest : public AppSceneFixture {
 protected:
  // The app at Ready, with the error codes of the road to Ready forgotten.
  void Ready() {
    StartApp(HostWith(kGoodGps), kTilted);
    RunFor(2.5);
    ASSERT_EQ(Manager().SessionStatus(), VireSessionStatus::Ready);
    ASSERT_TRUE(HostErrors().empty());
  }
};

TEST_F(HostErrorTest, TwoFailuresSendOneErrorClosedFifteenSecondsAfterTheSecond) {
  Ready();
  Manager().SetError1();
  RunFor(1);
  Manager().SetError1();
  RunFor(14.8);
  EXPECT_EQ(HostErrors(), std::vector<int>{1}) << "a raise while error 1 is up sends nothing";
  RunFor(0.4);
  EXPECT_EQ(HostErrors(), (std::vector<int>{1, 11})) << "closed 15 s after the last raise";
}

TEST_F(HostErrorTest, TheCallerChoosesTheCloseDelay) {
  for (float delay : {5.0f, 2.0f}) {
    Ready();
    Manager().SetError1();
    Manager().closeAndroidErrorTime = delay;
    RunFor(delay - 0.2);
    EXPECT_EQ(HostErrors(), std::vector<int>{1}) << "delay " << delay;
    RunFor(0.4);
    EXPECT_EQ(HostErrors(), (std::vector<int>{1, 11})) << "closed " << delay << " s after the raise";
    EXPECT_FLOAT_EQ(Manager().closeAndroidErrorTime, 15.0f) << "the delay falls back to 15 after a close";
    TearDown();
    SetUp();
  }
}

TEST_F(HostErrorTest, ErrorTenAndOneReplaceEachOther) {
  Ready();
  Manager().SetError10();
  RunFor(0.1);
  Manager().SetError1();
  RunFor(0.1);
  EXPECT_EQ(HostErrors(), (std::vector<int>{10, 15, 1})) << "raising 1 first closes 10";
  Manager().CheckAndroidErrorCode(0);
  EXPECT_EQ(HostErrors(), (std::vector<int>{10, 15, 1, 11})) << "delay 0 closes at once";
}

TEST_F(HostErrorTest, WhileTrackingARaiseOnlyClosesTheOtherError) {
  Ready();
  Manager().SetError10();
  RunFor(0.1);
  Manager().setSessionStatus(VireSessionStatus::Tracking);
  Manager().SetError1();
  RunFor(0.1);
  EXPECT_EQ(HostErrors(), (std::vector<int>{10, 15}));
}

TEST_F(HostErrorTest, DangerAlertStaysUpAtLeastTwoSeconds) {
  Ready();
  Manager().OnDangerAreaChecked(true);
  Manager().OnDangerAreaChecked(false);
  RunFor(1.9);
  auto alerts = host_->MessagesOf("alertDangerous");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].args.at(0).asInt(), 0);
  EXPECT_EQ(alerts[0].args.at(1).toString().find("危险区域，请注意安全！") != std::string::npos, true);
  RunFor(0.2);
  alerts = host_->MessagesOf("alertDangerous");
  ASSERT_EQ(alerts.size(), 2u) << "hidden once 2 s have passed";
  EXPECT_EQ(alerts[1].args.at(0).asInt(), 1);
}

TEST_F(HostErrorTest, ANewDangerReportRestartsTheTwoSeconds) {
  Ready();
  Manager().OnDangerAreaChecked(true);
  RunFor(1.5);
  Manager().OnDangerAreaChecked(true);
  Manager().OnDangerAreaChecked(false);
  RunFor(1.8);
  EXPECT_EQ(host_->MessagesOf("alertDangerous").size(), 2u) << "the alert is sent again, not yet hidden";
  RunFor(0.4);
  EXPECT_EQ(host_->MessagesOf("alertDangerous").size(), 3u);
}

class SlamIndexTest : public AppSceneFixture {};

TEST_F(SlamIndexTest, EachStartUsesAndStoresTheNextIndex) {
  const struct {
    const char* stored;  // nullptr: none
    int index;
  } cases[] = {{"41", 42}, {"abc", 1}, {nullptr, 1}, {"7x", 1}};
  for (const auto& c : cases) {
    if (c.stored) engine_->settings().SetString("SlamIndex", c.stored);
    auto& manager = SceneObject::Create("Manager")->AddComponent<VireSessionManager>();
    (void)manager;
    EXPECT_EQ(VireSessionManager::slam_index, c.index) << "stored " << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(engine_->settings().GetString("SlamIndex"), std::to_string(c.index));
    TearDown();
    SetUp();
  }
}

class ResumeNoticeTest : public AppSceneFixture {};

TEST_F(ResumeNoticeTest, VessaResumeAfterTheFirstImageAndAgainAfterAPause) {
  LoadApp(HostWith(""), kTilted);
  RunFor(0.5);
  EXPECT_TRUE(host_->MessagesOf("vessaResume").empty()) << "no image is drawn before the session is enabled";
  Foreground();
  RunFor(0.5);
  EXPECT_EQ(host_->MessagesOf("vessaResume").size(), 1u) << "once after the first camera image";
  EXPECT_FALSE(OrvaneARSDK::VireBackgroundRender::timeFirstGetTexture.empty());
  Background();
  RunFor(0.3);
  EXPECT_EQ(host_->MessagesOf("vessaResume").size(), 1u);
  Foreground();
  RunFor(0.5);
  EXPECT_EQ(host_->MessagesOf("vessaResume").size(), 2u) << "again after the first image after the pause";
}

TEST_F(ResumeNoticeTest, VirtualWorldCameraIsShownOnlyWhileTracking) {
  StartApp(HostWith(kGoodGps), kTilted);
  RunFor(2.5);
  SceneObject* vire = VireSessionManager::m_VireCamera();
  ASSERT_NE(vire, nullptr);
  auto* background = SceneObject::Find("ARCamera")->GetComponent<OrvaneARSDK::VireBackgroundRender>();
  EXPECT_TRUE(background->refreshVireCamera());
  EXPECT_FALSE(vire->activeSelf()) << "hidden while Ready";
  Manager().setSessionStatus(VireSessionStatus::Tracking);
  AppFrame();
  EXPECT_TRUE(vire->activeSelf()) << "shown while Tracking";
  Manager().setSessionStatus(VireSessionStatus::Ready);
  AppFrame();
  EXPECT_FALSE(vire->activeSelf()) << "hidden in the next drawn frame after Tracking ends";
}

}  // namespace
}  // namespace session_test
