// One step of a progress report: where the user stands on the route and how far the straight run ahead
// reaches. Scene frame, metres.
#pragma once

#include "platform/engine/Vector3.h"

struct NaviInfo {
  platform::engine::Vector3 cur_position;  // the user's scene position
  int start_index = 0;                     // the route point the user heads for
  float dist = 0.0f;   // metres from the user to that point plus the straight run beyond it
  int stop_index = 0;  // first point at or after start_index whose status is not STRAIGHT, or the last point
};
