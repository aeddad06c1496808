// The time a calling thread spends in the engine stand-in's own work: drawing a picture on its first read,
// producing a frame or waiting for the render thread to produce one. A real engine does that work elsewhere
// (the camera, the GPU, its own threads), so the app measures its frames without it
// (VxStandin_GetCallingThreadSeconds). Any thread; each thread counts its own.
#pragma once

#include <chrono>
#include <cstdint>

namespace standin::trevane {

class CallerTime {
 public:
  // Counts its own lifetime to the calling thread (a scope inside another counts once).
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::chrono::steady_clock::time_point start_;
    bool outermost_;
  };

  // Seconds the calling thread has spent in such scopes.
  static double Seconds();
};

}  // namespace standin::trevane
