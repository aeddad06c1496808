// CloneMap: during Instantiate, the correspondence between the objects of the original tree and their
// copies (scene objects, transforms and components). Components use it in OnCloned to re-point
// references the engine cannot see (raw pointers); Handle fields are re-pointed automatically.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/engine/Handle.h"

namespace platform::engine {

class CloneMap {
 public:
  // The copy of `original`, or nullptr when it is not part of the cloned tree.
  EngineObject* Find(const EngineObject* original) const;
  template <class T>
  T* Find(const T* original) const {
    return static_cast<T*>(Find(static_cast<const EngineObject*>(original)));
  }
  // A handle to the copy when `h` points into the tree, else `h` itself.
  template <class T>
  Handle<T> Remap(const Handle<T>& h) const {
    if (T* copy = Find(h.get())) return Handle<T>(copy);
    return h;
  }

  void Add(const EngineObject* original, EngineObject* copy) { map_[original] = copy; }
  std::size_t size() const { return map_.size(); }
  // Points a recorded handle at the copy when its object is part of the tree.
  void RemapInPlace(HandleBase& handle) const;

 private:
  std::unordered_map<const EngineObject*, EngineObject*> map_;
};

}  // namespace platform::engine
