// Universal Transverse Mercator on the WGS84 ellipsoid: GPS degrees to UTM metres of a zone and back (the
// usual series to the sixth order, good to millimetres within a zone). The visit's drawing puts GPS areas
// and UTM paths in one frame with it, and the site tool turns the site's UTM areas into GPS cover boxes.
//
// Threads: any (pure functions).
#pragma once

namespace vessa::tools {

class UtmProjection {
 public:
  struct Utm {
    double easting = 0;   // metres, false easting 500000 included
    double northing = 0;  // metres; southern zones add 10000000
  };
  struct Gps {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
  };

  // The zone (1 to 60) whose strip holds the longitude.
  static int ZoneOf(double longitude);
  static Utm ToUtm(Gps gps, int zone);
  static Gps ToGps(Utm utm, int zone, bool north = true);
};

}  // namespace vessa::tools
