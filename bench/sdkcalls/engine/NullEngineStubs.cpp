// Every function of the tracking engine's C ABI, answering at once: success, zero, or nothing written.
// Weak, so that NullEngine.cpp's own answers (handles, a pose, a picture) replace those it needs.
#include "platform/native/abi/TrevanePrototypes.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define VX_ENGINE_ONLY_ENGINE(...) __VA_ARGS__
#define VX_ENGINE_ONLY_PLUGIN(...)
#define VX_ENGINE_ONLY_CAMERA(...)
#define VX_ENGINE_ONLY_MEDIA(...)
#define VX_FUNCTION(library, ret, name, params)                                    \
  VX_ENGINE_ONLY_##library(extern "C" __attribute__((weak, visibility("default"))) \
                           ret name params { return ret(); })
#include "platform/native/abi/TrevaneFunctionList.h"
#undef VX_FUNCTION
