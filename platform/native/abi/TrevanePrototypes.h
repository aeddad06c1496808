// C prototypes of every function of the tracking engine, its plugin and the two NDK libraries,
// made from TrevaneFunctionList.h. Implementations (the stand-ins) include this so that a definition
// whose signature drifts from the list fails to compile; callers use TrevaneBindings instead.
#pragma once

#include "platform/native/abi/TrevaneAbi.h"

typedef int32_t VxArStatus;

extern "C" {
#define VX_FUNCTION(library, ret, name, params) ret name params;
#include "platform/native/abi/TrevaneFunctionList.h"
#undef VX_FUNCTION
}
