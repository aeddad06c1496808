// RealWallClock: the machine's clock and time zone (system_clock, localtime_r). Any thread.
#pragma once

#include "platform/engine/WallClock.h"

namespace platform::engine {

class RealWallClock : public WallClock {
 public:
  int64_t UtcNowTicks() const override;
  int UtcOffsetMinutesAt(int64_t utcTicks) const override;
  std::string zoneName() const override;
};

}  // namespace platform::engine
