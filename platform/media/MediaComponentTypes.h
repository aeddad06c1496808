// MediaComponentTypes: registers "VideoPlayer" and "AudioSource" with a component registry, so
// scenes, templates and content bundles can carry them as data (enumerations as their numbers).
// Clips, textures and audio targets are wired by code.
#pragma once

#include "platform/engine/ComponentRegistry.h"

namespace platform::media {

class MediaComponentTypes {
 public:
  // Idempotent (registering again replaces the entries).
  static void Register(engine::ComponentRegistry& registry = engine::ComponentRegistry::Global());
};

}  // namespace platform::media
