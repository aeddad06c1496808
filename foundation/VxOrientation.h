// The device orientation as the host's sensor service reports it: azimuth, pitch and roll in degrees.
#pragma once

namespace Virelia::VxApi {

struct VxOrientation {
  double x = 0.0;  // azimuth, degrees
  double y = 0.0;  // pitch, degrees
  double z = 0.0;  // roll, degrees
};

}  // namespace Virelia::VxApi
