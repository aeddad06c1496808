// Every function of the tracking engine's C ABI (or, built with VX_NULL_PLUGIN, of its render-thread
// plugin), answering at once: success, zero, or nothing written. Weak, so that NullEngine.cpp's and
// NullPlugin.cpp's own answers (handles, a pose, a frame) replace those a running session needs.
#include "platform/native/abi/TrevanePrototypes.h"

#include <type_traits>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {
// The answer of a function that does nothing: none for void, else zero (a null handle, success).
template <class T>
T Zero() {
  if constexpr (!std::is_void_v<T>) return T{};
}
}  // namespace

#ifdef VX_NULL_PLUGIN
#define VX_ENGINE_ONLY_ENGINE(...)
#define VX_ENGINE_ONLY_PLUGIN(...) __VA_ARGS__
#else
#define VX_ENGINE_ONLY_ENGINE(...) __VA_ARGS__
#define VX_ENGINE_ONLY_PLUGIN(...)
#endif
#define VX_ENGINE_ONLY_CAMERA(...)
#define VX_ENGINE_ONLY_MEDIA(...)
#define VX_FUNCTION(library, ret, name, params)                                    \
  VX_ENGINE_ONLY_##library(extern "C" __attribute__((weak, visibility("default"))) \
                           ret name params { return Zero<ret>(); })
#include "platform/native/abi/TrevaneFunctionList.h"
#undef VX_FUNCTION
