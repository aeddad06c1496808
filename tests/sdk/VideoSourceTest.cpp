// ARVideoSource against the tracking-engine stand-in: the path reaches the engine as a C string (the buffer
// carries its NUL), the player follows the calls, and resuming after a reconfigure hands the engine the
// session's live config instead of the released one.
#include <gtest/gtest.h>

#include <string>

#include "platform/native/TrevaneBindings.h"
#include "sdk/ARVideoSource.h"
#include "sdk/NDKSession.h"
#include "tests/sdk/SdkFixture.h"

namespace sdk_test {
namespace {

using OrvaneARSDK::ARVideoSource;

class VideoSourceTest : public SdkFixture {
 protected:
  static VxStandinVideoSource Video() {
    VxStandinVideoSource video{};
    EXPECT_GE(VxStandin_GetVideoSource(&video), 0);
    return video;
  }
};

TEST_F(VideoSourceTest, PathAndPlayerStateGoThroughTheEngine) {
  BringTo(ARSessionStatus::INIT);
  ARSession::Config(config_);
  ARVideoSource source("/sdcard/body/walk.mp4", Native());
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_CONSTRUCTED);
  EXPECT_STREQ(Video().path, "/sdcard/body/walk.mp4");
  EXPECT_EQ(source.GetVideoWidth(), 0) << "no size before the player is initialised";

  source.InitVideoPlayer();
  EXPECT_EQ(source.GetVideoWidth(), 1280);
  EXPECT_EQ(source.GetVideoHeight(), 720);
  source.StartPlayVideo();
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_PLAYING);
  source.PauseVideoPlay();
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_PAUSED);
  source.ResumeVideoPlay();
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_PLAYING);
  source.StopVideoPlay();
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_STOPPED);
  source.VideoPlayerRelease();
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_RELEASED);
  EXPECT_EQ(Video().refusedCalls, 0) << "every call was one the engine could take";
}

TEST_F(VideoSourceTest, SetVideoPathHandsTheEngineANulTerminatedText) {
  BringTo(ARSessionStatus::INIT);
  ARVideoSource source("/sdcard/first.mp4", Native());
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"plain", "/sdcard/second.mp4"},
      {"non-ASCII UTF-8", "/sdcard/\xE8\xA7\x86\xE9\xA2\x91/\xC3\xA9t\xC3\xA9.mp4"},
      {"one byte", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source.SetVideoPath(c.path);
    const VxStandinVideoSource video = Video();
    EXPECT_EQ(video.refusedCalls, 0) << "the engine finds the NUL inside the buffer it was given";
    EXPECT_EQ(std::string(video.path), c.path) << "the engine reads exactly the path, nothing after it";
    EXPECT_EQ(source.VideoPath(), c.path);
  }
  // The engine refuses a buffer without its NUL (what the SDK must never send).
  static const uint8_t unterminated[] = {'/', 'a', 'b'};
  int env = 0;
  platform::native::TrevaneBindings::Get().VxArVideoSource_SetVideoPath(&env, &env, unterminated, 3);
  EXPECT_EQ(Video().refusedCalls, 1);
  EXPECT_EQ(std::string(Video().path), "x");
}

TEST_F(VideoSourceTest, ResumeAfterAReconfigureUsesTheSessionsLiveConfig) {
  BringTo(ARSessionStatus::INIT);
  ARSession::Config(config_);
  ARVideoSource source("/sdcard/walk.mp4", Native());
  source.InitVideoPlayer();
  source.StartPlayVideo();
  source.PauseVideoPlay();
  ARSession::Config(config_);  // releases the config the source was made with
  EXPECT_EQ(VxStandin_CountLiveHandles("Config"), 1);
  source.ResumeVideoPlay();
  EXPECT_EQ(Video().refusedCalls, 0) << "a released config must never reach the engine";
  EXPECT_EQ(Video().playerState, VXSTANDIN_VIDEO_PLAYING);
}

}  // namespace
}  // namespace sdk_test
