/*
 * Turns a content path into an object, searching outward from the holder; once found, the object
 * is kept and not looked up again.
 */
#include "world/ContentRef.h"

#include "platform/engine/Transform.h"

bool ContentRef::Resolve(const platform::engine::Component& holder) {
  if (object_) return true;
  if (path.empty()) return false;
  if (path.front() != '/') {
    // Nearest match wins: for a holder at Root/A/B the path is tried below B, then A, then Root.
    for (const platform::engine::Transform* from = &holder.transform(); from; from = from->parent()) {
      if (platform::engine::Transform* found = from->Find(path)) {
        object_ = &found->gameObject();
        return true;
      }
    }
  }
  object_ = platform::engine::SceneObject::Find(path);
  return static_cast<bool>(object_);
}
