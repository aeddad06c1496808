// The audio source plays clips on the engine clock, with one-shots on top.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"

namespace {

using platform::engine::Engine;
using platform::engine::SceneObject;
using platform::media::AudioClip;
using platform::media::AudioSource;
using platform::media::AudioType;

// The clips differ only in length, which is what the tests time playback against.
std::shared_ptr<const AudioClip> Clip(double seconds) {
  return std::make_shared<AudioClip>("guide", "/tmp/guide.mp3", AudioType::MPEG, 2, 44100, seconds);
}

class AudioSourceTest : public ::testing::Test {
 protected:
  // The members exist before this body runs, so the engine is there when the object is created. It
  // is declared first and so destroyed last, after the handle. Play on awake is turned off so that
  // a test decides itself when playback starts.
  AudioSourceTest() {
    object = SceneObject::Create("audio");
    source = &object->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
  }
  Engine engine;
  platform::engine::Handle<SceneObject> object;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysUntilTheClipEndsOrStops) {
  int warnings = 0;
  engine.log().Subscribe([&](const std::string&, const std::string&, platform::engine::LogType type) {
    // The comparison adds 1 for a warning and 0 for any other log type.
    warnings += type == platform::engine::LogType::Warning;
  });
  source->Play();
  EXPECT_FALSE(source->isPlaying()) << "a source without a clip must not play";
  EXPECT_EQ(warnings, 1) << "playing without a clip must warn";

  source->SetClip(Clip(0.5));
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  engine.RunFrames(10);
  EXPECT_NEAR(source->time(), 10.0 / 30.0, 1e-5) << "time must advance with the engine clock";
  // Frames last 1/30 s, so 10 of them stay inside the 0.5 s clip, while these 6 more bring the
  // total to 0.533 s, past its end.
  engine.RunFrames(6);
  EXPECT_FALSE(source->isPlaying()) << "a clip that does not loop must end at its length";

  source->SetLoop(true);
  source->Play();
  // 20 frames are 0.667 s, longer than the clip, so without the loop it would have ended by now.
  engine.RunFrames(20);
  EXPECT_TRUE(source->isPlaying()) << "a looping clip must go on past its end";
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, OneShotsPlayOnTopAndStopWithTheSource) {
  source->SetClip(Clip(10));
  // The main clip is set but not started, so isPlaying can only be true because of the one-shot.
  // It lasts 0.2 s and the 7 frames below take 0.233 s.
  source->PlayOneShot(Clip(0.2), 0.5f);
  EXPECT_TRUE(source->isPlaying()) << "a one-shot must count as playing";
  EXPECT_EQ(source->clip()->length(), 10) << "a one-shot must not replace the clip";
  engine.RunFrames(7);
  EXPECT_FALSE(source->isPlaying()) << "a one-shot must end after its length";

  source->Play();
  source->PlayOneShot(Clip(5));
  source->PlayOneShot(Clip(5));
  EXPECT_EQ(source->oneShotCount(), 2);
  object->SetActive(false);
  EXPECT_FALSE(source->isPlaying()) << "deactivating the object must stop the clip and its one-shots";
  EXPECT_EQ(source->oneShotCount(), 0);

  // The flag is set while the object is inactive, so the activation that follows is what starts
  // the clip; no Play call is made.
  source->SetPlayOnAwake(true);
  object->SetActive(true);
  EXPECT_TRUE(source->isPlaying()) << "play on awake must start the clip when the object shows again";
}

}  // namespace
