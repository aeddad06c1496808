// The system's one component of type T, as an observer follows it: looked for in the scene until found
// (the system makes it, never the observer), then followed by its handle, which tests false once the
// component is gone (and the search starts again). A search of the scene walks every object and component,
// which costs more than a frame's own work, so an observer does not search every frame for what it found.
//
// Main thread.
#pragma once

#include "platform/engine/EngineObject.h"
#include "platform/engine/Handle.h"

namespace vessa::app {

template <class T>
class SimFound {
 public:
  // The component; `look`: search the scene when it is not followed yet (false: answer nullptr then).
  T* get(bool look = true) {
    if (T* found = handle_.get()) return found;
    if (!look) return nullptr;
    T* found = platform::engine::EngineObject::FindObjectOfType<T>(true);
    if (found != nullptr) handle_ = found;
    return found;
  }

 private:
  platform::engine::Handle<T> handle_;
};

}  // namespace vessa::app
