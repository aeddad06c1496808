// The panorama viewer against the content server: showing by name and by address, the held picture kept
// with its address, pre-downloads, closing while loading, the back button, the sky swap, the states, the
// host messages and the camera's roll per screen orientation.
#include <filesystem>
#include <fstream>

#include "WorldFixture.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "ui/UIButtons.h"
#include "world/PanoramaControl.h"

namespace worldtest {
namespace {

using platform::engine::ScreenOrientation;
using platform::render::RenderSettings;
using State = PanoramaControl::State;

// Runs the viewer against real downloads from the test server. Two static flags are watched
// throughout: isShow says that a panorama is asked for, isActive that its picture is on the sky.
// Between the two lies the Loading state, and most tests here check what may happen during it.
class PanoramaTest : public WorldFixture {
 protected:
  // The base set-up comes first, since the steps below use its server. The scene's sky must be in
  // place before the first Viewer() call, because the viewer remembers it as the material to
  // restore.
  void SetUp() override {
    WorldFixture::SetUp();
    StartHost();
    VireSwitch::switchData().cloudService = 2;
    ResourceManager::m_GameConfig = ConfigFor(server_);
    sceneSky_ = std::make_shared<platform::render::Material>("Skybox/Procedural");
    RenderSettings::SetSkybox(sceneSky_);
    // Three plain colours, so that SkyColour() can tell which address the shown picture came from.
    server_.Put("pano/red.jpg", JpegBytes({1, 0, 0, 1}));
    server_.Put("pano/green.jpg", JpegBytes({0, 1, 0, 1}));
    server_.Put("pano/blue.jpg", JpegBytes({0, 0, 1, 1}));
  }
  // RenderSettings is reached through static calls, so without the reset a sky set here would
  // still be there for the next test.
  void TearDown() override {
    RenderSettings::Reset();
    WorldFixture::TearDown();
  }

  // Fills a 64 by 32 picture with one colour and encodes it. JPEG is lossy, so the decoded colour
  // may be slightly off, which is why SkyColour() works with thresholds.
  static std::string JpegBytes(platform::engine::Color color) {
    platform::render::Texture2D texture(64, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        texture.SetPixel(x, y, color);
    auto bytes = texture.EncodeToJPG(90);
    return std::string(bytes.begin(), bytes.end());
  }

  // The first call in a test also makes the viewer read its table. Anything that changes the
  // resource root must therefore come before it.
  PanoramaControl& Viewer() {
    PanoramaControl* viewer = PanoramaControl::Instance();
    EXPECT_NE(viewer, nullptr);
    return *viewer;
  }
  std::string Url(const char* name) { return server_.Url(std::string("pano/") + name + ".jpg"); }
  // Takes the same short name as Url() but counts by server path, so the base address must not be
  // part of it.
  std::size_t Requests(const char* name) {
    return server_.RequestCount(std::string("pano/") + name + ".jpg");
  }
  // Waits until the loader has nothing left to do.
  void Settle() {
    // The wait is bounded and its result is not looked at, so a load that hangs shows up in the
    // checks that follow. The two extra frames leave room for work that runs after the loader is
    // done.
    RunUntil([&] { return !Loader().IsloadingResource(); }, 400);
    Frames(2);
  }
  // The colour of the picture on the sky ("" when the sky is not the viewer's material).
  std::string SkyColour() {
    auto sky = RenderSettings::skybox();
    // Compared by identity: another material, such as the scene's sky, gives "" whatever texture
    // it carries.
    if (!sky || sky != Viewer().material) return "";
    auto texture = std::dynamic_pointer_cast<platform::render::Texture2D>(sky->mainTexture());
    if (!texture) return "none";
    // Samples the middle of the 64 by 32 picture. A channel above 0.8 beside one below 0.2 names
    // the colour, so pure red (1, 0, 0) reads as "red" even after JPEG rounding.
    const auto c = texture->GetPixel(32, 16);
    if (c.r > 0.8f && c.g < 0.2f) return "red";
    if (c.g > 0.8f && c.r < 0.2f) return "green";
    if (c.b > 0.8f && c.r < 0.2f) return "blue";
    return "other";
  }
  // Counts since the host messages were last cleared, so the numbers add up over the steps of a
  // test.
  std::size_t Sent(const char* method) const { return host_->MessagesOf(method).size(); }
  // A button that is gone counts as not shown. activeSelf looks at the button's own switch, not at
  // those of its parents.
  bool BackShown() {
    auto* back = UIButtons::Instance()->m_BackBtn.get();
    return back && back->gameObject().activeSelf();
  }

  // Kept so that the tests can check by identity that hiding puts back this very material.
  std::shared_ptr<platform::render::Material> sceneSky_;
};

// Uses the shipped table and template unchanged, so it fails if an entry, the sky material or the
// camera is removed from them.
TEST_F(PanoramaTest, TheBuiltInTableAndTemplateMakeTheViewer) {
  PanoramaControl& viewer = Viewer();
  EXPECT_EQ(viewer.gameObject().name(), "Panorama");
  EXPECT_FALSE(viewer.gameObject().activeSelf()) << "the viewer starts hidden";
  ASSERT_TRUE(viewer.material) << "the template's panoramic sky material";
  EXPECT_EQ(viewer.material->shaderName(), "Skybox/Panoramic");
  ASSERT_TRUE(viewer.m_Camera) << "the template's camera";
  EXPECT_EQ(viewer.defaultMat, sceneSky_) << "the scene's sky is remembered";
  for (const char* name : {"gugong2", "beta", "mgk2"})
    EXPECT_EQ(viewer.m_PanoramaInfoDataDic.count(name), 1u) << name << " is in the built-in table";
  EXPECT_EQ(viewer.state(), State::Hidden);
}

TEST_F(PanoramaTest, AnUnreadableTableKeepsTheEntriesReadBeforeTheFailure) {
  // The process id in the folder name keeps test processes running at the same time apart.
  const auto root = std::filesystem::temp_directory_path() / ("vessa-pano-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Json");
  // Read in order: the first "a" is stored, the second is ignored as a duplicate, and the numbers
  // 7 and 8 become the texts "7" and "8". The entry without a type then ends the reading, so "c"
  // is never reached and two entries remain.
  std::ofstream(root / "Json" / "Panorama.json")
      << R"({"data": [{"type": "a", "url": "http://127.0.0.1:1/a.jpg"}, {"type": "a", "url": "second"},)"
      << R"( {"type": 7, "url": 8}, {"url": "no name"}, {"type": "c", "url": "never"}]})";
  // Must come before Viewer(), which reads the table from whatever root is set at that moment.
  engine_.resources().SetRoot(root);
  PanoramaControl& viewer = Viewer();
  EXPECT_TRUE(LoggedStartingWith("全景图json读取失败: ")) << "the failure is logged";
  ASSERT_EQ(viewer.m_PanoramaInfoDataDic.size(), 2u) << "entries before the failure stay";
  EXPECT_EQ(viewer.m_PanoramaInfoDataDic.at("a").url, "http://127.0.0.1:1/a.jpg") << "the first entry wins";
  EXPECT_EQ(viewer.m_PanoramaInfoDataDic.at("7").url, "8") << "values are taken as their JSON text";
  viewer.showPanorama(true, "c");
  EXPECT_EQ(Sent("closePanoramic"), 0u) << "a name after the failure does nothing";
  std::filesystem::remove_all(root);
}

// Follows one named panorama through Hidden, Loading and Shown, back to Hidden, and then to Shown
// again without a second download.
TEST_F(PanoramaTest, ANamedPanoramaLoadsThenShowsAndIsReusedForItsAddress) {
  PanoramaControl& viewer = Viewer();
  // Points the built-in name at the test server, so the lookup by name is still exercised but no
  // outside address is fetched.
  viewer.m_PanoramaInfoDataDic["gugong2"] = {"gugong2", Url("red")};
  viewer.showPanorama(true, "gugong2");
  EXPECT_EQ(Sent("closePanoramic"), 1u) << "closePanoramic(0) goes out at once";
  EXPECT_EQ(host_->MessagesOf("closePanoramic").at(0).args.at(0).asInt(), 0);
  EXPECT_EQ(Sent("startPanorama"), 0u) << "a named panorama sends closePanoramic, not startPanorama";
  // In these lists 0 marks the start of the loading animation and 1 its end. The checks up to the
  // wait run before any further frame, so they describe the viewer right after the call.
  EXPECT_EQ(AniMessages(), std::vector<int>{0}) << "the loading animation starts";
  EXPECT_EQ(viewer.state(), State::Loading);
  EXPECT_FALSE(BackShown()) << "the back button is not visible while loading";
  EXPECT_EQ(RenderSettings::skybox(), sceneSky_);

  ASSERT_TRUE(RunUntil([] { return PanoramaControl::isActive; }, 400));
  EXPECT_EQ(viewer.state(), State::Shown);
  EXPECT_EQ(SkyColour(), "red") << "the picture becomes the sky";
  EXPECT_TRUE(viewer.gameObject().activeSelf());
  EXPECT_TRUE(BackShown()) << "the back button comes with the picture";
  EXPECT_EQ(AniMessages(), (std::vector<int>{0, 1})) << "the loading animation ends when the picture arrives";
  EXPECT_EQ(viewer.panoramaTextureUrl, Url("red"));

  viewer.showPanorama(false, " ");
  EXPECT_EQ(viewer.state(), State::Hidden);
  EXPECT_EQ(RenderSettings::skybox(), sceneSky_) << "hiding restores the scene's sky";
  viewer.showPanorama(true, "gugong2");
  EXPECT_EQ(viewer.state(), State::Shown) << "the held picture of that address shows at once";
  EXPECT_EQ(AniMessages(), (std::vector<int>{0, 1})) << "without a loading animation";
  // Settling before the count matters: a second download started by mistake would otherwise not
  // have reached the server yet.
  Settle();
  EXPECT_EQ(Requests("red"), 1u);
}

// The held picture is matched by address, not by name or by mere presence. Each step asks for an
// address other than the one held and must go through Loading.
TEST_F(PanoramaTest, TheHeldPictureIsOnlyReusedForTheAddressItCameFrom) {
  PanoramaControl& viewer = Viewer();
  // Nothing is shown at this point. The pre-download just fills panoramaTexture, which the next
  // call must not take for the green picture.
  viewer.downPanoramatexture(Url("red"));
  Settle();
  ASSERT_TRUE(viewer.panoramaTexture) << "a pre-download is held";

  // Pre-download of A, then an experience of B: B is loaded and shown, not A.
  viewer.showPanoramaNew(true, "b", Url("green"));
  EXPECT_EQ(Sent("startPanorama"), 1u);
  EXPECT_EQ(viewer.state(), State::Loading) << "another address does not show the held picture";
  ASSERT_TRUE(RunUntil([] { return PanoramaControl::isActive; }, 400));
  EXPECT_EQ(SkyColour(), "green");

  // After a status-0 hide a new address loads its own picture as well.
  viewer.showPanoramaNew(false, "b", Url("green"));
  EXPECT_EQ(viewer.state(), State::Hidden);
  viewer.showPanoramaNew(true, "c", Url("blue"));
  // Loading here also shows that the hide has taken effect. If isActive were still set from the
  // green picture, the wait below could not tell the two apart.
  EXPECT_EQ(viewer.state(), State::Loading);
  ASSERT_TRUE(RunUntil([] { return PanoramaControl::isActive; }, 400));
  EXPECT_EQ(SkyColour(), "blue");
}

TEST_F(PanoramaTest, APreDownloadedPictureShowsAtOnceWithoutALoadingAnimation) {
  PanoramaControl& viewer = Viewer();
  viewer.downPanoramatexture(Url("red"));
  Settle();
  // Taken after the pre-download, so the later comparison covers the show alone, whatever the
  // download itself has sent.
  const auto animations = AniMessages();
  viewer.showPanoramaNew(true, "pano-1", Url("red"));
  EXPECT_EQ(viewer.state(), State::Shown) << "shown at once from the held picture";
  EXPECT_EQ(SkyColour(), "red");
  EXPECT_EQ(Sent("startPanorama"), 1u);
  EXPECT_EQ(AniMessages(), animations) << "no loading animation";
  EXPECT_TRUE(BackShown());

  // The back button: hidden, the picture dropped, closePanoramic(0) to the host.
  UIButtons::Instance()->m_BackBtn->Press();
  EXPECT_EQ(viewer.state(), State::Hidden);
  EXPECT_FALSE(PanoramaControl::isShow);
  // This differs from hiding through showPanorama(false, ...), after which the held picture can
  // still be shown again at once.
  EXPECT_FALSE(viewer.panoramaTexture) << "closing drops the held picture";
  EXPECT_FALSE(BackShown());
  EXPECT_EQ(RenderSettings::skybox(), sceneSky_);
  EXPECT_EQ(Sent("closePanoramic"), 1u);
}

TEST_F(PanoramaTest, ACloseWhileLoadingDropsThePicture) {
  PanoramaControl& viewer = Viewer();
  // Closed before the download starts and after it is in flight: no picture is shown or held.
  for (int framesBeforeClose : {0, 1}) {
    SCOPED_TRACE(framesBeforeClose);
    // A round that kept the picture would let the next one show it at once, so the checks below
    // also keep each round starting with a real load.
    viewer.showPanoramaNew(true, "pano-1", Url("red"));
    Frames(framesBeforeClose);
    viewer.closePanorama(false);
    EXPECT_EQ(viewer.state(), State::Hidden);
    // Lets a late picture arrive first. The checks then prove that it is discarded, not merely
    // that it has yet to come.
    Settle();
    EXPECT_FALSE(PanoramaControl::isActive) << "a picture that still arrives is not shown";
    EXPECT_FALSE(viewer.panoramaTexture) << "and not kept";
    EXPECT_FALSE(BackShown());
    EXPECT_NE(RenderSettings::skybox(), viewer.material);
  }
  EXPECT_FALSE(Loader().IsloadingResource());
}

// Shows how isShow gates pre-downloads: closePanorama(true) clears isActive but leaves isShow set,
// and a pre-download finished in that state is thrown away.
TEST_F(PanoramaTest, AHostCloseWithStatusOneKeepsTheRequestAndRefusesPreDownloads) {
  PanoramaControl& viewer = Viewer();
  viewer.downPanoramatexture(Url("red"));
  Settle();
  viewer.closePanorama(true);
  EXPECT_TRUE(PanoramaControl::isShow) << "closePanorama(true) keeps isShow";
  EXPECT_FALSE(PanoramaControl::isActive);
  EXPECT_FALSE(viewer.panoramaTexture) << "and drops the held picture";
  viewer.downPanoramatexture(Url("green"));
  Settle();
  EXPECT_FALSE(viewer.panoramaTexture) << "a pre-download is not stored while isShow is set";

  // The tag false clears isShow, which is what lets the same pre-download of green be stored on
  // the second try.
  viewer.showPanorama(false, " ");
  viewer.downPanoramatexture(Url("green"));
  Settle();
  EXPECT_TRUE(viewer.panoramaTexture) << "after a request with tag false it is stored again";
  EXPECT_EQ(viewer.panoramaTextureUrl, Url("green"));
  viewer.releasePanoramaTexture();
  EXPECT_FALSE(viewer.panoramaTexture) << "release drops it";
  EXPECT_TRUE(Logged("releasePanoramaTexture."));
}

TEST_F(PanoramaTest, AnUnknownNameSendsNothing) {
  PanoramaControl& viewer = Viewer();
  viewer.showPanorama(true, "nowhere");
  // Gives anything queued by mistake time to reach the host or the loader before the checks.
  Frames(2);
  EXPECT_TRUE(PanoramaControl::isShow) << "the shown flag is set all the same";
  EXPECT_FALSE(PanoramaControl::isActive);
  // Counts cannot be negative, so a sum of zero means that neither message was sent.
  EXPECT_EQ(Sent("closePanoramic") + Sent("startPanorama"), 0u) << "nothing goes to the host";
  EXPECT_TRUE(AniMessages().empty()) << "no loading animation";
  EXPECT_FALSE(Loader().IsloadingResource()) << "nothing is loaded";
}

TEST_F(PanoramaTest, TheCameraRollsPerOrientationAndStaysStillWithoutTracking) {
  // Both portrait directions share 90 degrees, and the values that name no fixed direction fall
  // back to 0 like LandscapeLeft.
  const std::pair<ScreenOrientation, float> rolls[] = {
      {ScreenOrientation::Portrait, 90.0f},     {ScreenOrientation::PortraitUpsideDown, 90.0f},
      {ScreenOrientation::LandscapeLeft, 0.0f}, {ScreenOrientation::LandscapeRight, 180.0f},
      {ScreenOrientation::AutoRotation, 0.0f},  {ScreenOrientation::Unknown, 0.0f},
  };
  // The roll is a static function of the orientation, so it can be checked without a viewer or a
  // device turn.
  for (const auto& [orientation, roll] : rolls)
    EXPECT_EQ(PanoramaControl::RollFor(orientation), roll) << static_cast<int>(orientation);

  PanoramaControl& viewer = Viewer();
  ASSERT_TRUE(viewer.m_Camera);
  const auto before = viewer.m_Camera->transform().rotation();
  OrvaneARSDK::Pose pose;
  // Clearly turned in two axes, so a camera that followed the pose would be expected to end up
  // with another rotation.
  pose.rotation = platform::engine::Quaternion::Euler(10, 40, 0);
  viewer.refreshPanorama(pose);
  EXPECT_EQ(viewer.m_Camera->transform().rotation(), before) << "without SLAM tracking the camera stays";
}

}  // namespace
}  // namespace worldtest
