// Copies of built-in object templates for the one-instance panels of digital content (full-screen video
// player, web-view holder): the template comes from the engine's template registry or, failing that, from
// the built-in resources; a missing template is not an error for these panels, so nothing is logged.
//
// Threads: main thread.
#pragma once

#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class TemplateCopy {
 public:
  // A copy of the template at `path`, or an empty handle when there is no such template.
  static platform::engine::Handle<platform::engine::SceneObject> Make(std::string_view path);
  // The template itself (registered from the built-in resources when needed), to be copied later; an empty
  // handle when there is no such template.
  static platform::engine::Handle<platform::engine::SceneObject> Template(std::string_view path);
};
