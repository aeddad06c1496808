// How the stand-in engine shows its camera picture on the display, shared by the display transform, the
// hit-test ray and the projection matrix so that all three agree: the picture, turned to the display's
// rotation, is scaled to cover the whole display with its aspect kept, and its centre is shown. Without a
// display size the turned picture is stretched over the display.
//
// Display UV: 0..1 from the display's bottom-left corner, u to the right, v up. Texture UV: 0..1 from the
// camera picture's bottom-left corner, u along its columns, v up its rows. The picture is in the sensor's
// landscape orientation (display rotation 1), as a phone's back camera films it; in portrait (rotation 0)
// the picture is turned a quarter clockwise: the display's top shows the picture's left edge and its right
// the picture's top. Any thread (a value).
#pragma once

#include <cstdint>

namespace standin::trevane {

struct FrameData;

class DisplayMap {
 public:
  struct Uv {
    double u = 0, v = 0;
  };
  // Pinhole intrinsics of the camera picture in its pixels (rows counted down from the top).
  struct Intrinsics {
    double fx = 0, fy = 0, cx = 0, cy = 0;
  };

  // rotation: the display rotation (0 portrait, 1 landscape left, 2 portrait upside down, 3 landscape
  // right); display and picture sizes in pixels, the display's in its own orientation (0: not set).
  DisplayMap(int32_t rotation, int32_t displayWidth, int32_t displayHeight, double pictureWidth,
             double pictureHeight);
  // The map of a frame's display geometry over the engine's camera picture.
  static DisplayMap Of(const FrameData& frame);

  Uv ToTexture(Uv display) const;
  Uv ToDisplay(Uv texture) const;

  // The turn about the optical axis, in degrees, that takes the camera upright on the display (x to the
  // display's right, y to its top) to the sensor camera, in camera axes x right, y down, z forward (90 in
  // portrait); in the engine's axes (x right, y up, z back) the same turn has the other sign.
  double UprightTurnDegrees() const { return UprightTurnDegrees(rotation_); }
  static double UprightTurnDegrees(int32_t rotation);

  // Column-major OpenGL-style projection (camera looking along -z) of the camera from which the sensor camera
  // is turned by `turnDegrees` about the optical axis (as UprightTurnDegrees counts it; 0: the sensor camera
  // itself): a point projects to the display position at which the display shows it (NDC x, y = 2 * display
  // UV - 1). With the upright turn it is a plain perspective.
  void Projection(const Intrinsics& k, double turnDegrees, double nearPlane, double farPlane,
                  float* outMatrix16) const;

 private:
  int32_t rotation_;
  double pictureWidth_, pictureHeight_;
  // The shown part of the turned picture: its size as a fraction of the whole, about the centre.
  double shownU_ = 1, shownV_ = 1;
};

}  // namespace standin::trevane
