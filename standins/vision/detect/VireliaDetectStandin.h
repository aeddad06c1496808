// The detector stand-in's control call, used only by tests (found with dlsym in libVireliaDetect.so): makes
// every later detection report `count` results whatever it found (the boxes it found stay as written), the
// misbehaviour of a broken library that the system must refuse. enabled 0 goes back to honest counts.
#pragma once

#include <cstdint>

extern "C" {
void VireliaDetectStandin_ForceResultCount(int32_t count, int32_t enabled);
}
