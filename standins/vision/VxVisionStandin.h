// The vision stand-ins' time, for the app that measures its frames (libvessa_vision_work.so, which every
// vision stand-in links): a real phone runs these libraries on its AI accelerator, so the app leaves their
// work out of what its frames cost, as it leaves out the tracking engine stand-in's (VxStandin.h).
// Any thread; each thread counts its own.
#pragma once

#include <cstdint>

extern "C" {
// Wall seconds the calling thread has spent inside the vision stand-ins' calls so far (segmentation, the
// occlusion library, pre-detection, the 2D detector).
double VxVisionStandin_GetCallingThreadSeconds(void);
// For the stand-ins: the calling thread starts and ends a piece of their work (nested pieces count once).
void VxVisionStandin_EnterWork(void);
void VxVisionStandin_LeaveWork(void);
}

namespace standin::vision {

// A stand-in call's work on the calling thread, for its whole scope.
class WorkScope {
 public:
  WorkScope() { VxVisionStandin_EnterWork(); }
  ~WorkScope() { VxVisionStandin_LeaveWork(); }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;
};

}  // namespace standin::vision
