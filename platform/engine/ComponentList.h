// The components of one kind (renderers, cameras) of one engine that are enabled on active objects, kept up
// to date as they are enabled and disabled, so that per-frame code reads a short list instead of scanning
// and casting every live component. A kind is a number from NewKind; a component names its kind in its
// constructor (Component::KeepInListWhileEnabled) and is in its engine's list of that kind from its OnEnable
// to its OnDisable. The order is not meaningful. Main thread.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::engine {

class Component;

class ComponentList {
 public:
  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  // A new kind, once per type (at static initialisation, say).
  static int NewKind();

  const std::vector<Component*>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }

 private:
  friend class Engine;
  friend class Component;
  void Add(Component& component);
  void Remove(Component& component);

  std::vector<Component*> items_;
};

}  // namespace platform::engine
