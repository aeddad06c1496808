/*
 * Evaluates the transverse Mercator series in both directions for a zone that the caller picks.
 * The two directions share the ellipsoid constants and the zone's central meridian, so a point
 * comes back to its start only if both calls get the same zone. ToUtm takes the hemisphere from
 * the sign of the latitude, while ToGps has to be told it.
 */
#include "tools/projection/UtmProjection.h"

#include <cmath>

namespace vessa::tools {
namespace {

constexpr double kA = 6378137.0;               // semi-major axis, metres
constexpr double kF = 1.0 / 298.257223563;     // flattening
constexpr double kK0 = 0.9996;                 // scale on the central meridian
constexpr double kFalseEasting = 500000.0;     // metres
constexpr double kFalseNorthing = 10000000.0;  // metres, southern zones
constexpr double kPi = 3.14159265358979323846;

constexpr double kE2 = kF * (2.0 - kF);  // first eccentricity squared
// Second eccentricity squared, e2 / (1 - e2), about 0.00674.
constexpr double kEp2 = kE2 / (1.0 - kE2);

double Radians(double degrees) {
  return degrees * kPi / 180.0;
}
double Degrees(double radians) {
  return radians * 180.0 / kPi;
}
// Zone 1 gives -177 degrees, zone 31 gives 3 and zone 60 gives 177, returned in radians.
double CentralMeridian(int zone) {
  return Radians(zone * 6.0 - 183.0);
}
// Length of the meridian arc from the equator to latitude phi (radians).
double MeridianArc(double phi) {
  // The sine terms vanish at the equator and at the poles, so a quarter meridian is the linear
  // term alone, about 10,001,966 m. The arc is negative for southern latitudes.
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  return kA * ((1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
               (3 * kE2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
               (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));
}

}  // namespace

int UtmProjection::ZoneOf(double longitude) {
  // Longitude 3 gives floor(183 / 6) + 1 = 31. Longitude 180 would give 61 and is clamped to 60
  // below.
  int zone = static_cast<int>(std::floor((longitude + 180.0) / 6.0)) + 1;
  if (zone < 1) zone = 1;
  if (zone > 60) zone = 60;
  return zone;
}

UtmProjection::Utm UtmProjection::ToUtm(Gps gps, int zone) {
  const double phi = Radians(gps.latitude);
  const double n = kA / std::sqrt(1 - kE2 * std::sin(phi) * std::sin(phi));
  const double t = std::tan(phi) * std::tan(phi);
  const double c = kEp2 * std::cos(phi) * std::cos(phi);
  // Zero on the central meridian, where the easting is therefore exactly 500000. The difference is
  // not wrapped, so the longitude has to be given in the same turn as the meridian.
  const double a = std::cos(phi) * (Radians(gps.longitude) - CentralMeridian(zone));
  const double m = MeridianArc(phi);
  Utm out;
  out.easting = kFalseEasting + kK0 * n *
                                    (a + (1 - t + c) * std::pow(a, 3) / 6 +
                                     (5 - 18 * t + t * t + 72 * c - 58 * kEp2) * std::pow(a, 5) / 120);
  out.northing = kK0 * (m + n * std::tan(phi) *
                                (a * a / 2 + (5 - t + 9 * c + 4 * c * c) * std::pow(a, 4) / 24 +
                                 (61 - 58 * t + t * t + 600 * c - 330 * kEp2) * std::pow(a, 6) / 720));
  // Latitude 0 counts as north and gets no offset.
  if (gps.latitude < 0) out.northing += kFalseNorthing;
  return out;
}

UtmProjection::Gps UtmProjection::ToGps(Utm utm, int zone, bool north) {
  const double e4 = kE2 * kE2, e6 = e4 * kE2;
  const double x = utm.easting - kFalseEasting;
  const double y = north ? utm.northing : utm.northing - kFalseNorthing;
  // Undoes the linear term of MeridianArc; the sine series below then turns this into the latitude
  // whose arc has the length y / kK0.
  const double mu = (y / kK0) / (kA * (1 - kE2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
  const double e1 = (1 - std::sqrt(1 - kE2)) / (1 + std::sqrt(1 - kE2));
  const double phi1 = mu + (3 * e1 / 2 - 27 * std::pow(e1, 3) / 32) * std::sin(2 * mu) +
                      (21 * e1 * e1 / 16 - 55 * std::pow(e1, 4) / 32) * std::sin(4 * mu) +
                      (151 * std::pow(e1, 3) / 96) * std::sin(6 * mu) +
                      (1097 * std::pow(e1, 4) / 512) * std::sin(8 * mu);
  const double s = std::sin(phi1);
  const double n1 = kA / std::sqrt(1 - kE2 * s * s);
  const double t1 = std::tan(phi1) * std::tan(phi1);
  const double c1 = kEp2 * std::cos(phi1) * std::cos(phi1);
  const double r1 = kA * (1 - kE2) / std::pow(1 - kE2 * s * s, 1.5);
  const double d = x / (n1 * kK0);
  const double phi =
      phi1 - (n1 * std::tan(phi1) / r1) *
                 (d * d / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kEp2) * std::pow(d, 4) / 24 +
                  (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kEp2 - 3 * c1 * c1) * std::pow(d, 6) / 720);
  const double lambda =
      CentralMeridian(zone) +
      (d - (1 + 2 * t1 + c1) * std::pow(d, 3) / 6 +
       (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kEp2 + 24 * t1 * t1) * std::pow(d, 5) / 120) /
          std::cos(phi1);
  return Gps{Degrees(phi), Degrees(lambda)};
}

}  // namespace vessa::tools
