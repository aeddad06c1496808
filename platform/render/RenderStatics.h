// RenderStatics: the owner of the render layer's state of an app run: the scene-wide render settings (sky
// and ambient light), the immediate-mode labels, the active render texture and the shaders' global
// properties, all of which a run sets and a new run starts without. The shaders themselves, the texture ids
// and the pools are the process's, as a phone's GPU names and keeps them, and say so beside them. Called by
// the app's reset (AppStatics::ResetAll) between runs.
#pragma once

namespace platform::render {

class RenderStatics {
 public:
  // Main thread, between app runs.
  static void ResetAll();
};

}  // namespace platform::render
