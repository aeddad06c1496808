// The full-screen video panel made from its built-in template: its parts and the 1080 x 1080 picture, the
// audio routing, the layout per screen shape and its switch on rotation, the picture hidden until the
// player plays, the close button and what the host is told.
#include <cmath>
#include <tuple>

#include "WorldFixture.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Transform.h"
#include "platform/media/AudioSource.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "world/VideoPlayController.h"
#include "world/WebController.h"

namespace worldtest {
namespace {

using platform::engine::Vector2;

// Screen shape decides the panel's layout, so the tests below start from the same portrait screen
// with the host already running. The panel is first made inside a test, by its call to Panel().
class FullScreenVideoTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    StartHost();
    // Set before the first call to Panel(), so the panel is created on a portrait screen. The 270
    // degree layout expected right after creation depends on this.
    engine_.screen().SetResolution(1080, 2340);
  }
  // The check is an EXPECT because gtest's ASSERT macros need a function that returns void, and
  // this one returns a reference.
  VideoPlayController& Panel() {
    VideoPlayController* panel = VideoPlayController::Instance();
    EXPECT_NE(panel, nullptr) << "the panel is made from its built-in template";
    return *panel;
  }
  // The layout as (reference width, reference height, match, "Grid" rotation about z in degrees, 0..360).
  std::tuple<float, float, float, float> Layout(VideoPlayController& panel) {
    const Vector2 reference = panel.cs->referenceResolution();
    // Angles read back from a quaternion carry small float errors. Rounding to whole degrees lets
    // the tests compare the tuple exactly, and a turn of -90 reads as 270.
    return {reference.x, reference.y, panel.cs->matchWidthOrHeight(),
            std::round(panel.rect->rotation().eulerAngles().z)};
  }
  // The count covers the whole test so far, so later expectations are running totals, not the
  // messages since the last step.
  std::size_t Sent(const char* method) const { return host_->MessagesOf(method).size(); }
};

TEST_F(FullScreenVideoTest, TheTemplateGivesThePanelItsParts) {
  VideoPlayController& panel = Panel();
  EXPECT_EQ(panel.gameObject().name(), "2DVideo");
  EXPECT_FALSE(panel.gameObject().activeSelf()) << "hidden after creation";
  ASSERT_TRUE(panel.m_rawImage && panel.btn_close && panel.video_player && panel.cs && panel.rect);
  ASSERT_TRUE(panel.texture);
  EXPECT_EQ(panel.texture->width(), 1080);
  EXPECT_EQ(panel.texture->height(), 1080);
  EXPECT_EQ(panel.m_rawImage->GetComponent<platform::ui::RawImage>()->texture(), panel.texture)
      << "the picture shows the player's texture";
  auto& player = *panel.video_player;
  EXPECT_EQ(player.targetTexture(), panel.texture);
  EXPECT_TRUE(player.isLooping());
  EXPECT_FALSE(player.playOnAwake());
  EXPECT_EQ(player.audioOutputMode(), platform::media::VideoAudioOutputMode::AudioSource);
  EXPECT_EQ(player.GetTargetAudioSource(0), player.gameObject().GetComponent<platform::media::AudioSource>())
      << "full screen plays with sound through the audio source beside the player";
  EXPECT_EQ(Layout(panel), std::make_tuple(1080.0f, 2240.0f, 0.0f, 270.0f)) << "portrait when created";
  // The counts are unsigned, so a sum of 0 means that neither message was sent.
  EXPECT_EQ(Sent("startPanorama") + Sent("closePanoramic"), 0u) << "creating tells the host nothing";
}

TEST_F(FullScreenVideoTest, ShowPlaysWithThePictureHiddenUntilThePlayerRuns) {
  VideoPlayController& panel = Panel();
  panel.Show("http://127.0.0.1:1/intro_hd.mp4");
  EXPECT_EQ(Sent("startPanorama"), 1u) << "opening tells the host";
  EXPECT_TRUE(panel.gameObject().activeSelf());
  EXPECT_EQ(panel.video_player->url(), "http://127.0.0.1:1/intro_hd.mp4");
  // No frame has run since Show, so it is Show itself that hides the picture and sets
  // wait_for_play.
  EXPECT_FALSE(panel.m_rawImage->activeSelf()) << "the picture waits for the first frame";
  EXPECT_TRUE(panel.wait_for_play);
  // How many frames the player needs before it runs is not fixed, so the test waits for the
  // picture. The two checks after it hold at that moment: the player is already playing and the
  // flag is cleared.
  ASSERT_TRUE(RunUntil([&] { return panel.m_rawImage->activeSelf(); }, 30));
  EXPECT_TRUE(panel.video_player->isPlaying());
  EXPECT_FALSE(panel.wait_for_play);

  // The close button: closePanoramic(0), then hidden and stopped.
  ASSERT_TRUE(panel.btn_close->Press());
  // An ASSERT, because the next line reads the first message and its first argument.
  ASSERT_EQ(Sent("closePanoramic"), 1u);
  EXPECT_EQ(host_->MessagesOf("closePanoramic").at(0).args.at(0).asInt(), 0);
  EXPECT_FALSE(panel.gameObject().activeSelf());
  EXPECT_FALSE(panel.video_player->isPlaying());

  // Hide alone sends nothing.
  panel.Show("http://127.0.0.1:1/intro_hd.mp4");
  Frames(2);
  panel.Hide();
  EXPECT_EQ(Sent("closePanoramic"), 1u);
  // The second Show adds one to the single message from the first, while closePanoramic stays at
  // the one sent by the button.
  EXPECT_EQ(Sent("startPanorama"), 2u);
  EXPECT_FALSE(panel.video_player->isPlaying());
}

TEST_F(FullScreenVideoTest, TheLayoutFollowsTheScreenInTheNextFrame) {
  VideoPlayController& panel = Panel();
  panel.Show("http://127.0.0.1:1/intro_hd.mp4");
  // Lets the open panel settle in portrait, so that the first row is a real change of shape.
  Frames(1);
  // The rows share one panel and run in order, each starting from the layout the row before left.
  // The square screen follows a landscape one for this reason: it must turn the panel back to 270
  // degrees, not just leave it there.
  const struct {
    int width, height;
    std::tuple<float, float, float, float> layout;
  } rows[] = {
      {2340, 1080, {2240.0f, 1080.0f, 1.0f, 0.0f}},    // turned to landscape
      {1080, 1080, {1080.0f, 2240.0f, 0.0f, 270.0f}},  // square counts as portrait
      {2340, 1080, {2240.0f, 1080.0f, 1.0f, 0.0f}},
      {1080, 2340, {1080.0f, 2240.0f, 0.0f, 270.0f}},  // back to portrait: turned by -90
  };
  for (const auto& row : rows) {
    engine_.screen().SetResolution(row.width, row.height);
    // One frame is the whole allowance: a layout that followed the screen later than that would
    // fail here.
    Frames(1);
    EXPECT_EQ(Layout(panel), row.layout) << row.width << " x " << row.height;
  }
}

TEST_F(FullScreenVideoTest, TheWebViewHolderComesFromItsTemplate) {
  WebController* holder = WebController::Instance();
  ASSERT_NE(holder, nullptr) << "the built-in template \"WebController\"";
  EXPECT_EQ(WebController::Instance(), holder) << "one holder";
  holder->ShowWebView("http://127.0.0.1:1/page");
  // Opening and closing a page are both covered by the check below, as the counts are taken after
  // the pair.
  holder->HideWebView();
  EXPECT_EQ(Sent("startPanorama") + Sent("closePanoramic"), 0u) << "the holder shows nothing";
}

}  // namespace
}  // namespace worldtest
