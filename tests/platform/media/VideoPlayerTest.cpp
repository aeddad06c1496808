// The video player prepares, plays on the engine clock, loops and stops with its object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/VideoLibrary.h"
#include "platform/media/VideoPlayer.h"

namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::media::AudioSource;
using platform::media::VideoClip;
using platform::media::VideoLibrary;
using platform::media::VideoPlayer;
using ::testing::ElementsAre;

// Expected times below are frame counts times this value, so it must equal the step by which the
// engine advances its clock in one simulated frame.
constexpr double kFrame = 1.0 / 30.0;  // the simulated frame time
// A lookup key: the fixture registers a clip under this URL, and the player gets its length, frame
// rate and size from there.
const std::string kUrl = "http://127.0.0.1:1/video/intro.mp4";

// Registers a 1 s, 25 frames/s clip before a test and clears the library after it. The library is
// static state, so without the clearing a registration would carry over into the next test.
class VideoPlayerTest : public ::testing::Test {
 protected:
  VideoPlayerTest() {
    VideoClip clip;
    clip.length = 1.0;
    clip.frameRate = 25.0;
    clip.width = 640;
    clip.height = 360;
    VideoLibrary::Register(kUrl, clip);
    object = SceneObject::Create("intro");
  }
  ~VideoPlayerTest() override { VideoLibrary::Clear(); }

  // A player on `object` that records its events.
  VideoPlayer& MakePlayer(bool playOnAwake = false) {
    // The listeners append to `events` in the order they are called, so one list shows both which
    // events came and in what sequence.
    auto& p = object->AddComponent<VideoPlayer>();
    p.SetPlayOnAwake(playOnAwake);
    p.prepareCompleted().AddListener([this](VideoPlayer&) { events.push_back("prepared"); });
    p.started().AddListener([this](VideoPlayer&) { events.push_back("started"); });
    p.loopPointReached().AddListener([this](VideoPlayer&) { events.push_back("loop"); });
    p.errorReceived().AddListener(
        [this](VideoPlayer&, const std::string& e) { events.push_back("error: " + e); });
    return p;
  }

  // Declared before `object`, so the engine is built first and destroyed after the handle.
  Engine engine;
  platform::engine::Handle<SceneObject> object;
  std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, PlaysOnTheEngineClockAndLoops) {
  VideoPlayer& player = MakePlayer();
  player.SetUrl(kUrl);
  player.SetLooping(true);
  // Play on an unprepared player only leaves a request. The next frame completes the preparation
  // and then starts playback, which gives "prepared" before "started".
  player.Play();
  EXPECT_FALSE(player.isPlaying()) << "a player must prepare before it plays";
  EXPECT_FALSE(player.isPrepared());

  engine.RunFrame();
  EXPECT_THAT(events, ElementsAre("prepared", "started")) << "preparation must complete and playback start";
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(player.length(), 1.0);
  // 1.0 s x 25 frames/s = 25 frames.
  EXPECT_EQ(player.frameCount(), 25u);
  EXPECT_EQ(player.width(), 640);
  EXPECT_DOUBLE_EQ(player.time(), 0.0) << "time must start at 0 in the frame playback starts";

  // 15 frames of 1/30 s make 0.5 s. 0.5 x 25 = 12.5, and the frame index drops the fraction,
  // giving 12.
  engine.RunFrames(15);
  EXPECT_NEAR(player.time(), 15 * kFrame, 1e-5) << "time must advance by the engine's frame time";
  EXPECT_EQ(player.frame(), 12) << "the frame must follow time x frame rate";

  engine.RunFrames(16);  // 31 frames: past the 1 s end
  EXPECT_THAT(events, ElementsAre("prepared", "started", "loop")) << "the end must be reported once";
  EXPECT_TRUE(player.isPlaying()) << "a looping player must go on";
  // 31/30 s less the 1 s length leaves about 0.033 s: the overshoot is carried into the next round
  // instead of restarting at exactly 0.
  EXPECT_NEAR(player.time(), 31 * kFrame - 1.0, 1e-5) << "looping must continue from the start";

  player.Pause();
  // Without the pause these three frames would add 0.1 s, far more than the tolerance.
  engine.RunFrames(3);
  EXPECT_TRUE(player.isPaused());
  EXPECT_NEAR(player.time(), 31 * kFrame - 1.0, 1e-5) << "a paused player must hold its time";
  // No frame runs between this call and the check: the player is still prepared, so it resumes
  // within the call.
  player.Play();
  EXPECT_TRUE(player.isPlaying()) << "play after pause must resume at once";
}

TEST_F(VideoPlayerTest, NonLoopingPlayerStopsAtTheEnd) {
  VideoPlayer& player = MakePlayer();
  player.SetUrl(kUrl);
  player.Play();
  // The first frame prepares and starts at time 0; the other 31 bring the clock to 31/30 s, just
  // past the end.
  engine.RunFrames(32);
  EXPECT_THAT(events, ElementsAre("prepared", "started", "loop"));
  EXPECT_FALSE(player.isPlaying()) << "a player that does not loop must stop at the end";
  EXPECT_TRUE(player.isPrepared());
  // Stopping at the end keeps the preparation, so this second Play needs no frame and begins again
  // at 0.
  player.Play();
  EXPECT_TRUE(player.isPlaying()) << "a prepared player must start at once";
  EXPECT_DOUBLE_EQ(player.time(), 0.0);
}

TEST_F(VideoPlayerTest, DeactivatingTheObjectStopsThePlayer) {
  // Play is not called before the first check; only the play-on-awake flag can start this player.
  VideoPlayer& player = MakePlayer(true);
  player.SetUrl(kUrl);
  player.SetLooping(true);
  engine.RunFrames(2);
  ASSERT_TRUE(player.isPlaying()) << "play on awake must start the player";

  object->SetActive(false);
  EXPECT_FALSE(player.isPlaying()) << "deactivating the object must stop the player";
  // Deactivation drops the preparation as well as the playback, which is why "prepared" appears a
  // second time in the list checked at the end.
  EXPECT_FALSE(player.isPrepared());
  EXPECT_DOUBLE_EQ(player.time(), 0.0);
  // This request is ignored while the object is inactive. The final event list shows that too: it
  // has just two prepared/started pairs.
  player.Play();
  engine.RunFrames(2);
  EXPECT_FALSE(player.isPlaying()) << "an inactive player must not play";

  object->SetActive(true);
  engine.RunFrame();
  EXPECT_TRUE(player.isPlaying()) << "with play on awake it must play again when shown";
  EXPECT_THAT(events, ElementsAre("prepared", "started", "prepared", "started"));
}

TEST_F(VideoPlayerTest, UnplayableSourcesReportErrors) {
  // A path in the temporary folder that the test does not create, so reading it has to fail.
  const auto missing = (std::filesystem::temp_directory_path() / "vessa_no_such_video.mp4").string();
  // Makes the library answer this URL with a given failure text, which must turn up in the
  // player's error event.
  VideoLibrary::RegisterUnplayable("http://127.0.0.1:1/broken.mp4", "HTTP 404");
  struct Case {
    const char* what;
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {"empty URL", "", "empty URL"},
      {"missing file", missing, "cannot read file"},
      {"registered failure", "http://127.0.0.1:1/broken.mp4", "HTTP 404"},
  };
  // One player goes through every case, so a failed source must also leave it able to take the
  // next one.
  VideoPlayer& player = MakePlayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is shared by the cases; clearing it lets the size check count this case's events
    // alone.
    events.clear();
    player.SetUrl(c.url);
    player.Play();
    engine.RunFrame();
    // Has to be an ASSERT: the next line reads events[0], which does not exist if nothing was
    // reported.
    ASSERT_EQ(events.size(), 1u) << "an unplayable source must report one error and nothing else";
    // Searches for a part of the message, so the player may put its own words around the cause.
    EXPECT_NE(events[0].find(c.error), std::string::npos) << events[0];
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPrepared());
  }

  // An existing file plays as a default clip; a clip source plays its own numbers.
  const auto file = std::filesystem::temp_directory_path() / "vessa_video_test.mp4";
  // The unnamed stream is closed at the end of this statement, so the file is complete before the
  // player looks for it. Its content does not matter, only that it exists.
  std::ofstream(file) << "not decoded";
  events.clear();
  player.SetUrl("file://" + file.string());
  player.Play();
  engine.RunFrame();
  EXPECT_TRUE(player.isPlaying()) << "an existing local file must play";
  EXPECT_EQ(player.length(), VideoClip{}.length);
  std::filesystem::remove(file);

  auto clip = std::make_shared<VideoClip>();
  clip->length = 2.0;
  // Replaces the source of a playing player. The old preparation is dropped at once, but the wish
  // to play is kept, so the next frame prepares the clip and resumes with no further Play call.
  player.SetClip(clip);
  EXPECT_FALSE(player.isPlaying()) << "a new source must be prepared before it plays";
  engine.RunFrame();
  EXPECT_TRUE(player.isPlaying()) << "a player that was playing must go on with the new source";
  EXPECT_EQ(player.length(), 2.0);
}

TEST_F(VideoPlayerTest, AudioSettingsAndTargetsAreKept) {
  VideoPlayer& player = MakePlayer();
  auto& source = object->AddComponent<AudioSource>();
  // Track 0 is set to zero and track 5 is not set at all. They must read 0 and 1, so a stored zero
  // may not be mistaken for "no value".
  player.SetDirectAudioVolume(0, 0.0f);
  player.SetDirectAudioVolume(1, 1.7f);
  EXPECT_EQ(player.GetDirectAudioVolume(0), 0.0f) << "a silenced track must read 0";
  EXPECT_EQ(player.GetDirectAudioVolume(1), 1.0f) << "volumes must be clamped to 1";
  EXPECT_EQ(player.GetDirectAudioVolume(5), 1.0f) << "an untouched track must read full volume";
  player.SetAudioOutputMode(platform::media::VideoAudioOutputMode::AudioSource);
  // The source sits on the same object as the player, so a clone of the object has a counterpart
  // to which the reference can be redirected.
  player.SetTargetAudioSource(0, &source);
  EXPECT_EQ(player.GetTargetAudioSource(0), &source);
  auto texture = std::make_shared<platform::render::RenderTexture>(256, 256, 24);
  player.SetTargetTexture(texture);
  EXPECT_EQ(player.targetTexture(), texture);

  // Cloning treats three kinds of member differently: a reference to a component inside the object
  // is redirected to the copy's own, the texture pointer is shared, and listeners are left behind.
  auto copy = SceneObject::Instantiate(*object);
  auto* cloned = copy->GetComponent<VideoPlayer>();
  ASSERT_NE(cloned, nullptr);
  EXPECT_EQ(cloned->GetTargetAudioSource(0), copy->GetComponent<AudioSource>())
      << "a clone's audio target must be the cloned source";
  EXPECT_EQ(cloned->targetTexture(), texture) << "textures are shared by clones";
  // MakePlayer put a listener on the original, so a count of 0 shows that it was not copied.
  EXPECT_EQ(cloned->prepareCompleted().listenerCount(), 0)
      << "a clone must not call its original's listeners";
}

}  // namespace
