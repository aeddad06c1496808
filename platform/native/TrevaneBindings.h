// The SDK's binding slots for every function of the tracking engine, its plugin and the two NDK
// libraries, made from TrevaneFunctionList.h: one NativeFunction member per C function, named after
// it, e.g. TrevaneBindings::Get().VxArSession_create(env, activity, &session). Each resolves on its first
// call; a missing function throws UnsupportedOperationError naming it. Callable from any thread.
#pragma once

#include <vector>

#include "platform/native/NativeFunction.h"
#include "platform/native/abi/TrevaneAbi.h"

namespace platform::native {

typedef int32_t VxArStatus;

class TrevaneBindings {
 public:
  // The process-wide bindings (inline: every engine call of the SDK goes through here).
  static const TrevaneBindings& Get() {
    // Process-wide: the tracking engine's bindings, resolved once for the process.
    static const TrevaneBindings* bindings = new TrevaneBindings();  // kept for the whole process
    return *bindings;
  }

  // Name and library of every function of the list, in list order.
  struct Entry {
    const char* library;
    const char* name;
  };
  static const std::vector<Entry>& AllFunctions();

#define VX_LIBRARY_ENGINE kTrevaneEngineLibrary
#define VX_LIBRARY_PLUGIN kTrevanePluginLibrary
#define VX_LIBRARY_CAMERA kCameraNdkLibrary
#define VX_LIBRARY_MEDIA kMediaNdkLibrary
#define VX_FUNCTION(library, ret, name, params) NativeFunction<ret params> name{VX_LIBRARY_##library, #name};
#define VX_FUNCTION_AS(library, ret, name, params, slot) \
  NativeFunction<ret params> slot{VX_LIBRARY_##library, #name};
#include "platform/native/abi/TrevaneFunctionList.h"
#undef VX_FUNCTION_AS
#undef VX_FUNCTION
};

}  // namespace platform::native
