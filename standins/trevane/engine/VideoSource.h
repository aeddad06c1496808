// The stand-in engine's video source: the player state the VxArVideoSource_* calls drive, the path they
// were given and the calls it refused (a path buffer without its NUL, a config or session that is not live).
// Process-wide, thread-safe; read by the control API.
#pragma once

#include <cstdint>
#include <string>

namespace standin::trevane::video {

struct State {
  int32_t playerState = 0;  // VxStandinVideoState
  std::string path;
  int64_t refusedCalls = 0;
  int64_t calls = 0;
};

State Snapshot();
void Reset();

}  // namespace standin::trevane::video
