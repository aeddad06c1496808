/*
 * Maps field names in component data to setter calls on the two media components. Values go
 * through the public setters, so data meets the same clamping and side effects as code: a volume
 * of 1.5 is stored as 1, and a url also selects the URL source.
 */
#include "platform/media/MediaComponentTypes.h"

#include "platform/media/AudioSource.h"
#include "platform/media/VideoPlayer.h"

namespace platform::media {

using Json = engine::ComponentRegistry::Json;

void MediaComponentTypes::Register(engine::ComponentRegistry& registry) {
  registry.Register<VideoPlayer>("VideoPlayer")
      .Field("url", [](VideoPlayer& p, const Json& v) { p.SetUrl(v.get<std::string>()); })
      .Field("playOnAwake", [](VideoPlayer& p, const Json& v) { p.SetPlayOnAwake(v.get<bool>()); })
      .Field("isLooping", [](VideoPlayer& p, const Json& v) { p.SetLooping(v.get<bool>()); })
      .Field("playbackSpeed", [](VideoPlayer& p, const Json& v) { p.SetPlaybackSpeed(v.get<float>()); })
      .Field("renderMode", [](VideoPlayer& p,
                              const Json& v) { p.SetRenderMode(static_cast<VideoRenderMode>(v.get<int>())); })
      .Field("audioOutputMode", [](VideoPlayer& p, const Json& v) {
        // The number is the enumerator's position in its declaration (2 is Direct), so reordering
        // the enumeration changes what stored data means. The same holds for renderMode.
        p.SetAudioOutputMode(static_cast<VideoAudioOutputMode>(v.get<int>()));
      });

  registry.Register<AudioSource>("AudioSource")
      .Field("playOnAwake", [](AudioSource& s, const Json& v) { s.SetPlayOnAwake(v.get<bool>()); })
      .Field("loop", [](AudioSource& s, const Json& v) { s.SetLoop(v.get<bool>()); })
      .Field("volume", [](AudioSource& s, const Json& v) { s.SetVolume(v.get<float>()); })
      .Field("pitch", [](AudioSource& s, const Json& v) { s.SetPitch(v.get<float>()); })
      .Field("mute", [](AudioSource& s, const Json& v) { s.SetMute(v.get<bool>()); });
}

}  // namespace platform::media
