/*
 * Looks up copies by the address of their original; RemapInPlace leaves a handle unchanged when
 * Find has no copy for its object.
 */
#include "platform/engine/CloneMap.h"

#include "platform/engine/EngineObject.h"

namespace platform::engine {

EngineObject* CloneMap::Find(const EngineObject* original) const {
  if (!original) return nullptr;
  auto it = map_.find(original);
  return it == map_.end() ? nullptr : it->second;
}

void CloneMap::RemapInPlace(HandleBase& handle) const {
  if (EngineObject* copy = Find(handle.object())) handle.token_ = detail::TokenOf(copy);
}

}  // namespace platform::engine
