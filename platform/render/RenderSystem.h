// Attaches the render layer to the current engine's frame: the Render phase renders the enabled cameras (by
// depth), BeforeInput starts a new frame of immediate-mode labels, AfterFrame ages the temporary
// render-texture pool. Attached on first need (a camera wakes, a label is drawn) and again for every new
// engine; the hooks end with the engine. Main thread.
#pragma once

namespace platform::engine {
class Engine;
}

namespace platform::render {

class RenderSystem {
 public:
  // Attaches to Engine::CurrentOrNull() unless already attached to it; nothing without an engine.
  static void EnsureAttached();
  // Renders every enabled camera on an active object, lowest depth first (creation order among equals).
  static void RenderCameras();
};

}  // namespace platform::render
