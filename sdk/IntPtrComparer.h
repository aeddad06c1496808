// IntPtrComparer: equality and hash of native handles by their value, for the SDK's wrapper caches (one
// wrapper per native object, keyed by the handle the engine hands out for it).
#pragma once

#include <cstddef>
#include <functional>

namespace OrvaneARInternal {

struct IntPtrComparer {
  bool operator()(const void* a, const void* b) const { return a == b; }
  std::size_t operator()(const void* handle) const { return std::hash<const void*>{}(handle); }
};

}  // namespace OrvaneARInternal
