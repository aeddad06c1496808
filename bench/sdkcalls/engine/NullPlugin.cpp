// The render-thread plugin beside the null engine: render events that do nothing, a frame that is always
// there, a thread environment that exists.
#include <cstdint>

#include "platform/native/abi/TrevanePrototypes.h"

namespace {

char frame, environment;

void NoRender(int32_t) {}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) VxRenderEventFunc GetRenderEventFunc() {
  return &NoRender;
}
__attribute__((visibility("default"))) void GetCurrentFrameHandleAndStatus(VxArFrame** outFrame,
                                                                           int32_t* outStatus) {
  *outFrame = reinterpret_cast<VxArFrame*>(&frame);
  *outStatus = 0;
}
__attribute__((visibility("default"))) void* GetJEnv() {
  return &environment;
}

}  // extern "C"
