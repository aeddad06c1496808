// Photos, recordings and the capture hook of the virtual-world camera, driven through the host link as the
// host drives them: "shootPhoto" saves a watermarked JPEG and reports it, "startRecord" sends one frame per
// frame under one texture id, a failed save tells the host nothing, and the photo and the recording keep
// working when the other releases the textures they share.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "CaptureFixture.h"
#include "foundation/PreferenceManager.h"
#include "platform/engine/WallClock.h"
#include "platform/render/Texture2D.h"
#include "session/VireliaUtil.h"

namespace uitest {
namespace {

using platform::engine::EngineObject;

// Adds nothing to CaptureFixture but gives the plain tests a suite of their own, because
// GoogleTest does not let one suite mix TEST_F tests with the parameterized TEST_P tests below.
class CaptureTest : public CaptureFixture {};

// The capture paths: not Tracking, the background camera renders the picture; Tracking, the post-process
// hands its copy of the finished picture; a panorama open while Tracking, the panorama camera draws the
// screen and hands its picture, so the photo shows the panorama the user sees.
struct StatusCase {
  VireSessionStatus status;
  bool panorama;
  const char* path;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StatusCase. With it a failing row prints its path name instead of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.path;
}
// Each TEST_P of this class runs once per StatusCase row. A test calls BuildRow() first, since
// that builds the scene, and then checks its pictures against the colour BuildRow() returned.
class CapturePathTest : public CaptureFixture, public ::testing::WithParamInterface<StatusCase> {
 protected:
  // The capture scene of the row, and what its screen shows.
  Rgba BuildRow() {
    const StatusCase& c = GetParam();
    Build(c.status);
    if (!c.panorama) return kBackground;
    // The panorama is opened on a scene that is already Tracking, and one frame is run so that the
    // panorama is on the screen before a test sends its first command.
    ShowPanorama();
    Frame();
    return kPanorama;
  }
};
// The lambda turns the path into the test name. GoogleTest accepts only letters, digits and
// underscores there and needs the names to be unique, so a new row needs a path that keeps to
// both.
INSTANTIATE_TEST_SUITE_P(Paths, CapturePathTest,
                         ::testing::Values(StatusCase{VireSessionStatus::Ready, false, "BackgroundCamera"},
                                           StatusCase{VireSessionStatus::Tracking, false, "PostProcess"},
                                           StatusCase{VireSessionStatus::Tracking, true,
                                                      "PanoramaOpenWhileTracking"}),
                         [](const auto& info) { return std::string(info.param.path); });

TEST_P(CapturePathTest, ShootPhotoSavesAWatermarkedJpegOnTheNextFrame) {
  {
    const Rgba screen = BuildRow();
    // Photos are counted relative to this number, so the checks below measure only what this
    // command adds.
    const std::size_t before = PhotoPaths().size();
    Command("shootPhoto", 720, 1280);
    // The request takes two frames. This one picks the command up and only raises the
    // DoScreenShot() flag; the next one takes the photo, lowers the flag and reports the path.
    // Merging the two Frame() calls would lose the check that nothing is saved too early.
    Frame();
    EXPECT_TRUE(TakePhoto::DoScreenShot()) << "the request is taken in this frame";
    EXPECT_EQ(PhotoPaths().size(), before) << "a photo asked for in frame n is never taken in frame n";
    Frame();
    EXPECT_FALSE(TakePhoto::DoScreenShot());
    const std::vector<std::string> paths = PhotoPaths();
    ASSERT_EQ(paths.size(), before + 1) << "the photo is saved and reported in the next frame";
    const std::string& path = paths.back();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the result is 0 when the path begins with the folder and npos otherwise.
    EXPECT_EQ(path.rfind(TakePhoto::PhotoFolder(), 0), 0u) << path << " lies in the photo folder";
    // The eight digits are the date and the nine are hours, minutes, seconds and milliseconds, so
    // 14:07:09.042 gives 140709042. PhotoFolder() ends with a slash, which is why the rest of the
    // path is the bare file name.
    EXPECT_TRUE(
        std::regex_match(path.substr(TakePhoto::PhotoFolder().size()), std::regex(R"(img_\d{8}_\d{9}\.jpg)")))
        << path;
    const std::optional<PixelBuffer> picture = DecodeFile(path);
    ASSERT_TRUE(picture) << "the photo is a JPEG: " << path;
    // JPEG is lossy, so the decoded file is compared with 24 where the checks on live texture
    // pixels pass 1.
    ExpectWatermarkedBackground(*picture, 24.0f, path, screen);
    // The test sees the picture only through a weak reference, so it expires as soon as the last
    // owner lets go. A picture still held after the save would show up here.
    EXPECT_TRUE(photo_->lastReadBack().expired()) << "the read-back picture goes with the save";
  }
}

// The month, day, minute, second and millisecond are chosen with leading zeros (3, 5, 7, 9 and 42)
// so that a field written without padding would change the name: 42 ms must become 042.
TEST_F(CaptureTest, PhotoFilesAreNamedByTheLocalTime) {
  const auto time = platform::engine::WallClock::Breakdown(
      platform::engine::WallClock::TicksFromDate(2021, 3, 5, 14, 7, 9, 42));
  EXPECT_EQ(TakePhoto::PhotoFileName(time), "img_20210305_140709042.jpg");
  EXPECT_EQ(TakePhoto::PhotoFolder(), (dir_ / "storage").string() + "/OrvanePalvero/");
  TakePhoto::SetPhotoStorageRoot("");
  EXPECT_EQ(TakePhoto::PhotoFolder(), "/storage/emulated/0/OrvanePalvero/") << "the phone's shared storage";
}

TEST_F(CaptureTest, TheWatermarkRectangleKeepsItsPixelSize) {
  WaterMark mark;
  mark.waterMarkMaterial =
      std::make_shared<platform::render::Material>(platform::render::CpuShaders::kWaterMark);
  auto picture = std::make_shared<RenderTexture>(1080, 2340);
  mark.CreateWaterMark(picture, 1080, 2340);
  const platform::render::Material& m = *mark.waterMarkMaterial;
  // The four positions are fractions of the picture. Left and bottom are fixed fractions, while
  // right and top add a size in pixels: (0.2300 - 0.067) * 1080 is about 176 pixels across and
  // (0.04226 - 0.032) * 2340 is about 24 pixels up. The tolerances amount to roughly a tenth of a
  // pixel or less.
  EXPECT_FLOAT_EQ(m.GetFloat("_LeftPosition"), 0.067f);
  EXPECT_FLOAT_EQ(m.GetFloat("_BottomPosition"), 0.032f);
  EXPECT_NEAR(m.GetFloat("_RightPosition"), 0.2300, 1e-4);
  EXPECT_NEAR(m.GetFloat("_TopPosition"), 0.04226, 1e-5);
  EXPECT_EQ(m.GetTexture("_MainTex").get(), picture.get()) << "one texture is both source and target";
}

TEST_F(CaptureTest, AFailedSaveFreesItsPictureLogsAndTellsTheHostNothing) {
  Build(VireSessionStatus::Ready);
  // A file where the storage folder should be, and a folder the system cannot create.
  std::ofstream(dir_ / "not-a-folder") << "x";
  // The first root fails because a directory cannot be made beneath a regular file. The second
  // lies in /proc, where Linux refuses new directories even to root, so the case does not depend
  // on the rights the tests run with.
  for (const std::string& root : {(dir_ / "not-a-folder").string(), std::string("/proc/vessa-no-storage")}) {
    SCOPED_TRACE(root);
    TakePhoto::SetPhotoStorageRoot(root);
    // Without this the second root could pass on the error line that the first one logged.
    ClearLog();
    Command("shootPhoto", 720, 1280);
    // Two frames serve the request; the third would catch a report that comes late.
    Frames(3);
    EXPECT_TRUE(PhotoPaths().empty()) << "the host is never told of a photo that does not exist";
    EXPECT_FALSE(TakePhoto::DoScreenShot()) << "the request was served";
    EXPECT_TRUE(ErrorLogged("was not saved")) << "the failure is logged";
    EXPECT_TRUE(photo_->lastReadBack().expired()) << "the read-back picture is freed on the failure path too";
  }
  // The same photo tool is used again with a writable root, which shows that a failed save leaves
  // nothing behind that blocks the next. The count is exactly 1 because neither failure was
  // reported.
  TakePhoto::SetPhotoStorageRoot((dir_ / "storage").string());
  Command("shootPhoto", 720, 1280);
  Frames(2);
  EXPECT_EQ(PhotoPaths().size(), 1u) << "the next photo to a writable folder is saved";
}

TEST_F(CaptureTest, TheHostIsToldToSetUpOnceItCanHear) {
  Build(VireSessionStatus::Ready, /*openLink=*/false);
  Frames(3);
  // Guards the test against proving nothing: the camera must really have rendered while the link
  // was closed, otherwise there was no early render that could have used up the message.
  ASSERT_GT(arCamera_->renderCount(), 0u);
  // Leaving the pause is what opens the link here. The message must then come from a later render,
  // and once only, although three frames follow.
  engine_.lifecycle().SimulatePause(false);
  Frames(3);
  EXPECT_EQ(Messages("setupOpenGL").size(), 1u)
      << "renders before the host link opened do not use up the one \"setupOpenGL\"";
}

TEST_F(CaptureTest, AStopWithoutAStartChangesNothing) {
  Build(VireSessionStatus::Tracking);
  // A real stop turns upside-down rotation off, as the recording test below checks. Turning it on
  // first makes a stop that wrongly runs its restore step visible.
  engine_.screen().SetAutorotateToPortraitUpsideDown(true);
  Command("endRecord");
  Frames(3);
  EXPECT_TRUE(Messages("sendTexture").empty());
  EXPECT_TRUE(engine_.screen().autorotateToPortraitUpsideDown()) << "the screen's rotation is left alone";
  EXPECT_FALSE(TestRecord::DoRecord());
}

TEST_P(CapturePathTest, ARecordingSendsOneFramePerFrameUnderOneTextureId) {
  {
    const StatusCase& c = GetParam();
    const std::size_t setupsBefore = 0;
    const Rgba shown = BuildRow();
    // These frames let the first render and its "setupOpenGL" pass, so the count below can show
    // that the message did not wait for a recording.
    Frames(3);
    EXPECT_EQ(Messages("setupOpenGL").size(), setupsBefore + 1)
        << "the host is told once to set up, after the first render, before any recording";
    const std::size_t sentBefore = Messages("sendTexture").size();
    Command("startRecord", 720, 1280);
    Frame();
    EXPECT_FALSE(engine_.screen().autorotateToPortrait()) << "auto-rotation is off while recording";
    const std::size_t sentAtStart = Messages("sendTexture").size();
    EXPECT_EQ(sentAtStart, sentBefore + 1) << "the frame that starts the recording sends its picture";
    // Counted after the starting frame, so that the ten frames below are all plain recording
    // frames and the render counts come out exact.
    const std::uint64_t rendersBefore = arCamera_->renderCount();
    Frames(10);
    const auto sent = Messages("sendTexture");
    ASSERT_EQ(sent.size(), sentAtStart + 10) << "one \"sendTexture\" per frame";
    std::set<std::int32_t> ids;
    // Starts at sentBefore, so the frame that started the recording is included: eleven messages
    // that must collapse to one id in the set.
    for (std::size_t i = sentBefore; i < sent.size(); ++i)
      ids.insert(sent[i].args.at(0).asInt());
    ASSERT_EQ(ids.size(), 1u) << "the texture id stays the same for the whole recording";
    // Only the number crosses the link, so the test looks the texture up by its id and checks the
    // pixels found under it.
    RenderTexture* shared = RenderTexture::FindByNativeId(*ids.begin());
    ASSERT_NE(shared, nullptr) << "the id names a live texture";
    ExpectWatermarkedBackground(shared->pixels(), 1.0f, "the recorded picture", shown);
    // Ten frames cost ten renders for the screen. When not Tracking, the recording needs a render
    // of its own in each frame, which makes 10 + 10 = 20. The panorama row is Tracking too and so
    // expects 10.
    if (c.status == VireSessionStatus::Tracking)
      EXPECT_EQ(arCamera_->renderCount() - rendersBefore, 10u)
          << "while Tracking the background camera is not rendered again for the recording";
    else
      EXPECT_EQ(arCamera_->renderCount() - rendersBefore, 20u)
          << "otherwise the background camera renders once more each frame for the recording";

    Command("endRecord");
    Frame();
    // Taken after the frame that handles the stop, so the test leaves open whether that frame
    // still sends a picture and demands silence only from the next one on.
    const std::size_t sentAtStop = Messages("sendTexture").size();
    Frames(3);
    EXPECT_EQ(Messages("sendTexture").size(), sentAtStop) << "nothing is sent after the stop";
    const auto& screen = engine_.screen();
    EXPECT_TRUE(screen.autorotateToPortrait() && screen.autorotateToLandscapeLeft() &&
                screen.autorotateToLandscapeRight() && !screen.autorotateToPortraitUpsideDown())
        << "auto-rotation comes back after the stop: portrait and both landscapes, not upside down";
    EXPECT_EQ(Messages("setupOpenGL").size(), setupsBefore + 1) << "\"setupOpenGL\" is sent once";
  }
}

TEST_F(CaptureTest, PhotoDuringARecordingAndEitherReleaseKeepBothWorking) {
  Build(VireSessionStatus::Tracking);
  Command("startRecord", 720, 1280);
  Frame();
  Command("shootPhoto", 720, 1280);
  Frames(2);
  ASSERT_EQ(PhotoPaths().size(), 1u) << "a photo is taken while recording";
  ASSERT_TRUE(DecodeFile(PhotoPaths().back()));
  EXPECT_EQ(TakePhoto::renderTexture.get(), TestRecord::renderTexture.get())
      << "photo and recording share the pool's texture of the screen size";

  // The recording's release frees the whole pool, the photo's texture with it.
  EngineObject::DestroyImmediate(record_);
  // TakePhoto still holds its shared pointer here, but the texture behind it is destroyed. A
  // non-null pointer therefore does not mean a usable texture; Exists() has to be asked.
  EXPECT_FALSE(RenderTexture::Exists(TakePhoto::renderTexture));
  Command("shootPhoto", 720, 1280);
  Frames(2);
  ASSERT_EQ(PhotoPaths().size(), 2u) << "the photo takes a new texture when its own is gone";
  const std::optional<PixelBuffer> second = DecodeFile(PhotoPaths().back());
  ASSERT_TRUE(second);
  ExpectWatermarkedBackground(*second, 24.0f, "the photo after the recording's release");

  // A new recording, then the photo tool's release frees the pool under it.
  record_ = &SceneObject::Find("ARCamera")->AddComponent<TestRecord>();
  Command("startRecord", 720, 1280);
  Frames(2);
  EngineObject::DestroyImmediate(photo_);
  // Must hold before going on: if the recording's texture had survived the release, the frames
  // below would not show that it recovers.
  ASSERT_FALSE(RenderTexture::Exists(TestRecord::renderTexture));
  const std::size_t sent = Messages("sendTexture").size();
  Frames(3);
  const auto after = Messages("sendTexture");
  ASSERT_EQ(after.size(), sent + 3) << "the recording goes on after the photo tool's release";
  // Uses the id of the last message, because the recording had to replace its texture and an id
  // from before the release need not name a live one.
  RenderTexture* live = RenderTexture::FindByNativeId(after.back().args.at(0).asInt());
  ASSERT_NE(live, nullptr) << "and names a texture that exists";
  ExpectWatermarkedBackground(live->pixels(), 1.0f, "the recorded picture after the photo tool's release");
}

// --- The after-render step of the virtual-world camera ---

// An occlusion result: the camera colour image in blue, the foreground weight 1 over the picture's top half.
void ComposeUpperHalf() {
  // The picture is one flat blue, so any pixel taken from it is told apart from the background
  // colour at once.
  auto colour = std::make_shared<platform::render::Texture2D>(4, 4);
  colour->pixels().Fill({0.0f, 0.0f, 1.0f, 1.0f});
  colour->Apply();
  auto mask = std::make_shared<platform::render::Texture2D>(4, 4);
  // Rows count from the bottom, so rows 2 and 3 of 4 are the top half. The tests sample at 3/4 of
  // the height, expecting blue, and at 1/4, expecting the unchanged scene.
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      mask->pixels().Write(x, y, {1.0f, 0.0f, 0.0f, 1.0f});
  // Point sampling keeps a hard edge at half height when the 4x4 mask is stretched over the
  // screen; a smoothing filter would mix blue and background there.
  mask->filterMode = platform::render::FilterMode::Point;
  mask->Apply();
  EnableDepthMapAndBlit::SetTexture(colour, mask, mask, 100.0f, mask);
  // Both flags are needed for compositing. With the configuration on but ready still false the
  // picture passes through unchanged, which the next test checks before it calls this.
  PreferenceManager::checkRgbOcclusionConfig = true;
  EnableDepthMapAndBlit::ready = true;
}

TEST_F(CaptureTest, TheHandlersReceiveThePictureAsShown) {
  Build(VireSessionStatus::Tracking);
  std::vector<Rgba> upper, lower;
  std::vector<std::pair<int, int>> sizes;
  // Pixels and size are copied during the call. The step reuses its textures from frame to frame,
  // so a kept pointer would later show a newer picture.
  EnableDepthMapAndBlit::AddPostProcessHander([&](const std::shared_ptr<RenderTexture>& picture) {
    upper.push_back(picture->pixels().Read(picture->width() / 2, picture->height() * 3 / 4));
    lower.push_back(picture->pixels().Read(picture->width() / 2, picture->height() / 4));
    sizes.emplace_back(picture->width(), picture->height());
  });
  Frame();
  EXPECT_TRUE(upper.empty()) << "without a photo or a recording the handlers are not called";

  // Occlusion on but not yet ready: the picture passes unchanged.
  PreferenceManager::checkRgbOcclusionConfig = true;
  Command("startRecord", 720, 1280);
  Frame();
  // The handler runs once per recorded frame, so the vector's size also counts the calls: 1 here
  // and 2 after the composited frame.
  ASSERT_EQ(upper.size(), 1u);
  EXPECT_TRUE(Near(upper.back(), kBackground, 1.0f)) << "not ready: unchanged, found " << Text(upper.back());

  // Composited: the handlers get the composited picture, the one on the screen.
  ComposeUpperHalf();
  Frame();
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_TRUE(Near(upper.back(), {0.0f, 0.0f, 1.0f, 1.0f}, 1.0f)) << Text(upper.back());
  EXPECT_TRUE(Near(lower.back(), kBackground, 1.0f)) << Text(lower.back());
  const PixelBuffer& screen = platform::render::Graphics::screenBuffer().pixels();
  EXPECT_TRUE(Near(screen.Read(kWidth / 2, kHeight * 3 / 4), upper.back(), 1.0f))
      << "the handler's picture is the screen's";

  // A rotation to landscape: the landscape texture made up front, nothing new.
  const std::size_t made = post_->renderCacheList.size();
  EXPECT_EQ(made, 2u) << "both orientations are made once";
  // Swapping width and height stands for turning the device. The step must pick its other texture,
  // so the list still holds two entries afterwards.
  engine_.screen().SetResolution(kHeight, kWidth);
  Frame();
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (std::pair{kHeight, kWidth})) << "after a rotation the handlers get landscape";
  EXPECT_EQ(post_->renderCacheList.size(), made) << "rotating does not allocate";
}

TEST_F(CaptureTest, TheStepLeavesTheCamerasTargetAndOnlyDestroysItsOwnTextures) {
  Build(VireSessionStatus::Tracking);
  ComposeUpperHalf();
  auto target = std::make_shared<RenderTexture>(kWidth, kHeight);
  // The target is set before the recording starts, so each recorded frame has to composite into it
  // without replacing or releasing it.
  vireCam_->SetTargetTexture(target);
  Command("startRecord", 720, 1280);
  Frames(2);
  EXPECT_EQ(vireCam_->targetTexture(), target) << "the camera keeps the target it was given";
  ASSERT_TRUE(RenderTexture::Exists(target)) << "a target the step did not make is not destroyed";
  EXPECT_TRUE(Near(target->pixels().Read(kWidth / 2, kHeight * 3 / 4), {0.0f, 0.0f, 1.0f, 1.0f}, 1.0f))
      << "the composite reaches the camera's target";

  // A copy, not a reference, because the list goes away with the component. The copied pointers
  // keep the handles usable, so that Exists() can still be asked about them after the release.
  const std::vector<std::shared_ptr<RenderTexture>> own = post_->renderCacheList;
  // An empty list would let the loop below pass without checking a texture.
  ASSERT_FALSE(own.empty());
  EngineObject::DestroyImmediate(post_);
  for (const auto& texture : own)
    EXPECT_FALSE(RenderTexture::Exists(texture)) << "the step's capture textures go with it";
  EXPECT_TRUE(RenderTexture::Exists(target));
  // The static instance must be cleared with the component, or later callers would reach a
  // destroyed object.
  EXPECT_EQ(EnableDepthMapAndBlit::instance(), nullptr);
}

}  // namespace
}  // namespace uitest
