// The allocator settings of vessa-sim, in one place so that the benchmarks run with the same ones: what a
// benchmark measures is what the app's frames pay.
//
// A visit frees megabyte buffers (camera frames, localisation images, request bodies) on several threads
// every frame. With glibc's adaptive thresholds each thread's arena keeps what it freed, and the process's
// peak grows with the visit's length (measured: a 600 s visit peaks at 1.8x the 82 s sample visit); a fixed
// trim threshold gives it back (1.1x). Fixing it also fixes the mmap threshold at 128 KiB, so every buffer
// above that is a fresh mapping whose pages fault in as they are first written: hot paths reuse their large
// buffers or size them once rather than let them grow.
#pragma once

#include <malloc.h>

namespace vessa::app {

inline void ApplyAllocatorSettings() {
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
}

}  // namespace vessa::app
