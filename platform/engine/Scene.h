// Scene: a value handle to a loaded (or once loaded) scene of the SceneManager. Copies compare equal
// when they name the same scene; a default Scene is invalid. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Handle.h"

namespace platform::engine {

class SceneObject;

class Scene {
 public:
  Scene() = default;
  explicit Scene(int handle) : handle_(handle) {}

  int handle() const { return handle_; }
  // The scene exists in the current engine (loaded, or being loaded).
  bool IsValid() const;
  bool isLoaded() const;
  std::string name() const;  // "" for an invalid scene
  int rootCount() const;
  // Root objects in creation order.
  std::vector<Handle<SceneObject>> GetRootGameObjects() const;

  friend bool operator==(const Scene& a, const Scene& b) { return a.handle_ == b.handle_; }

 private:
  int handle_ = 0;
};

}  // namespace platform::engine
