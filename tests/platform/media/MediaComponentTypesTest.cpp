// Media components built from data.
#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/media/AudioSource.h"
#include "platform/media/MediaComponentTypes.h"
#include "platform/media/VideoPlayer.h"

namespace {

using platform::engine::ComponentRegistry;
using platform::engine::Engine;
using platform::engine::SceneObject;

// Builds the components by type name and sets their fields through the registry, then reads the
// values back through the typed getters.
TEST(MediaComponentTypesTest, PlayersComeFromData) {
  Engine engine;
  ComponentRegistry registry;
  platform::media::MediaComponentTypes::Register(registry);
  auto object = SceneObject::Create("VideoPlayer");
  auto* video = registry.AddComponent(*object, "VideoPlayer");
  ASSERT_NE(video, nullptr);
  // SetFields returns how many fields it applied, so 3 means that none of the three names was
  // refused.
  EXPECT_EQ(
      registry.SetFields(*video, {{"playOnAwake", false}, {"isLooping", true}, {"url", "http://x/a.mp4"}}),
      3);
  // The registry hands back a base pointer; the typed component comes from the object itself.
  auto* player = object->GetComponent<platform::media::VideoPlayer>();
  EXPECT_FALSE(player->playOnAwake());
  EXPECT_TRUE(player->isLooping());
  EXPECT_EQ(player->url(), "http://x/a.mp4");

  auto* audio = registry.AddComponent(*object, "AudioSource");
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(registry.SetField(*audio, "volume", 0.25));
  // 0.25 has an exact float form, so the double passed in survives narrowing and plain equality
  // holds.
  EXPECT_EQ(object->GetComponent<platform::media::AudioSource>()->volume(), 0.25f);
}

}  // namespace
