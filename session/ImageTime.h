// When a camera frame was taken, as the localisation request and the frame captures carry it: the local
// wall-clock time in milliseconds since 1970 and the frame time stamp in nanoseconds, both as decimal text.
#pragma once

#include <string>
#include <utility>

namespace Virelia::Trevane {

struct ImageTime {
  std::string utcTime;    // milliseconds since 1970-01-01 (local wall clock)
  std::string timeStamp;  // frame time stamp, nanoseconds

  ImageTime() = default;
  ImageTime(std::string utcTime_, std::string timeStamp_)
      : utcTime(std::move(utcTime_)), timeStamp(std::move(timeStamp_)) {}
};

}  // namespace Virelia::Trevane
