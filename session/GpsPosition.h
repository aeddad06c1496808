// A GPS position value (degrees, metres). Kept for the positioning records; the system's own GPS values are
// the host's sensor records.
//
// Threads: any (a value).
#pragma once

#include <cstdint>

namespace Virelia::QuorModule {

struct GpsPosition {
  double Latitude = 0.0;
  double Longitude = 0.0;
  double Altitude = 0.0;
  double Height = 0.0;
  float Accuracy = 0.0f;
  std::int64_t Timestamp = 0;
  std::int64_t Provider = 0;
  float Bearing = 0.0f;
  float Speed = 0.0f;

  // Every field 0.
  static GpsPosition Zero() { return GpsPosition{}; }
};

}  // namespace Virelia::QuorModule
