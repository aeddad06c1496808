#include "standins/trevane/engine/DisplayMap.h"

#include <cmath>
#include <cstring>

#include "standins/trevane/engine/FrameData.h"

namespace standin::trevane {

namespace {
constexpr double kPictureWidth = 640, kPictureHeight = 480;
}  // namespace

DisplayMap::DisplayMap(int32_t rotation, int32_t displayWidth, int32_t displayHeight, double pictureWidth,
                       double pictureHeight)
    : rotation_(rotation & 3), pictureWidth_(pictureWidth), pictureHeight_(pictureHeight) {
  if (displayWidth <= 0 || displayHeight <= 0 || !(pictureWidth > 0) || !(pictureHeight > 0)) return;
  // The picture's aspect as the display sees it: turned by a quarter in portrait.
  const bool quarter = (rotation_ & 1) == 0;
  const double turnedAspect = quarter ? pictureHeight / pictureWidth : pictureWidth / pictureHeight;
  const double displayAspect = static_cast<double>(displayWidth) / displayHeight;
  // Cover: the side that would overhang the display is cut equally at both ends.
  if (turnedAspect > displayAspect)
    shownU_ = displayAspect / turnedAspect;
  else
    shownV_ = turnedAspect / displayAspect;
}

DisplayMap DisplayMap::Of(const FrameData& frame) {
  return {frame.displayRotation, frame.displayWidth, frame.displayHeight, kPictureWidth, kPictureHeight};
}

DisplayMap::Uv DisplayMap::ToTexture(Uv display) const {
  // Into the turned picture (the shown part about its centre), then turned into the sensor's orientation.
  const double u = 0.5 + (display.u - 0.5) * shownU_, v = 0.5 + (display.v - 0.5) * shownV_;
  switch (rotation_) {
    case 0:
      return {1 - v, u};
    case 2:
      return {v, 1 - u};
    case 3:
      return {1 - u, 1 - v};
    default:
      return {u, v};
  }
}

DisplayMap::Uv DisplayMap::ToDisplay(Uv texture) const {
  Uv turned = texture;
  switch (rotation_) {
    case 0:
      turned = {texture.v, 1 - texture.u};
      break;
    case 2:
      turned = {1 - texture.v, texture.u};
      break;
    case 3:
      turned = {1 - texture.u, 1 - texture.v};
      break;
    default:
      break;
  }
  return {0.5 + (turned.u - 0.5) / shownU_, 0.5 + (turned.v - 0.5) / shownV_};
}

double DisplayMap::UprightTurnDegrees(int32_t rotation) {
  // Rotation 1 is the sensor's own orientation. A phone's back camera is mounted so that its picture needs a
  // quarter turn clockwise to stand upright in portrait: the picture's top is at the display's right, its
  // left edge at the display's top. The sensor is then the upright camera turned a quarter about the optical
  // axis, its x axis (the picture's columns) pointing down the display.
  static constexpr double kDegrees[4] = {90, 0, -90, 180};
  return kDegrees[rotation & 3];
}

void DisplayMap::Projection(const Intrinsics& k, double turnDegrees, double nearPlane, double farPlane,
                            float* outMatrix16) const {
  // Display UV is affine in the sensor camera's normalised coordinates (x, y) = (X, Y) / -Z: pinhole into
  // the picture, then the display map back. Its three values at (0,0), (1,0), (0,1) give the coefficients.
  const auto display = [&](double x, double y) {
    const double column = k.cx + k.fx * x, rowFromTop = k.cy - k.fy * y;
    return ToDisplay({column / pictureWidth_, 1 - rowFromTop / pictureHeight_});
  };
  const Uv o = display(0, 0), ex = display(1, 0), ey = display(0, 1);
  // NDC = 2 * UV - 1 = A (x, y) + b.
  const double a00 = 2 * (ex.u - o.u), a01 = 2 * (ey.u - o.u), b0 = 2 * o.u - 1;
  const double a10 = 2 * (ex.v - o.v), a11 = 2 * (ey.v - o.v), b1 = 2 * o.v - 1;
  // The sensor camera's X, Y from the turned camera's: (X, Y) = R(turn) (Xc, Yc), Z unchanged.
  const double angle = Radians(turnDegrees), c = std::cos(angle), s = std::sin(angle);
  const double n = nearPlane, f = farPlane;
  float m[16] = {};
  // Clip x = NDC x * (-Z): row 0 of the matrix acting on (Xc, Yc, Zc, 1).
  m[0] = static_cast<float>(a00 * c + a01 * s);
  m[4] = static_cast<float>(-a00 * s + a01 * c);
  m[8] = static_cast<float>(-b0);
  m[1] = static_cast<float>(a10 * c + a11 * s);
  m[5] = static_cast<float>(-a10 * s + a11 * c);
  m[9] = static_cast<float>(-b1);
  m[10] = static_cast<float>(-(f + n) / (f - n));
  m[11] = -1;
  m[14] = static_cast<float>(-2 * f * n / (f - n));
  std::memcpy(outMatrix16, m, sizeof m);
}

}  // namespace standin::trevane
