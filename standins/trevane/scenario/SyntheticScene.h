// The simple outdoor scene the tracking-engine stand-in films: flat ground, sky, building facades
// with a window grid, trees and people as vertical columns, all in UTM metres. Renders the camera's
// NV21 images and depth images as one ray per pixel would see them (each surface is tested only over the
// pixels its bounds cover), and yields 3D points on its surfaces.
// Pure functions of its inputs; safe to use from several threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standins/trevane/scenario/PoseMath.h"

namespace standin::trevane {

class SyntheticScene {
 public:
  // What a pixel shows. Each region has a fixed NV21 colour (RegionColor) so that image heuristics
  // and tests can tell them apart.
  // Object: a recognisable object, drawn in the colour of its 2D class (ObjectClassColour).
  enum Region : uint8_t { Sky = 0, Ground, Facade, Window, Tree, Person, MarkOn, MarkOff, Object };

  struct Yuv {
    uint8_t y, u, v;
  };
  // A vertical wall from (x0, y0) to (x1, y1), from the ground up to height metres.
  struct FacadeWall {
    double x0, y0, x1, y1, height;
  };
  // A vertical cylinder standing on the ground (a tree's canopy and trunk, a person).
  struct Column {
    double x, y, radius, height;
  };
  // A recognisable object: an upright box that the 2D detector can find by its class colour and the engine's
  // object recognition recognises in 3D when its database names it.
  struct Recognisable {
    std::string name;     // its name in the object database
    Vec3 position;        // UTM centre of the box, metres
    Vec3 size{1, 1, 1};   // extents east, north, up, metres
    int32_t class2D = 0;  // 2D class, which gives its colour
    int32_t index3D = 1;  // its index in the object database (the first object is 1)
    double range = 12;    // metres from the camera within which it is recognised in 3D
  };
  // A pinhole camera: UTM pose with axes x right, y down, z forward; pixels.
  struct Camera {
    Rigid utmPose;
    double fx, fy, cx, cy;
    int width, height;
  };
  struct Hit {
    Region region = Sky;
    double distance = 0;  // along the ray, metres; 0 for sky
    Vec3 point;
    int32_t object = -1;  // index in recognisables when region is Object
  };

  static Yuv RegionColor(Region region);

  // The first surface a ray meets (dir need not be unit; distance is in units of |dir|).
  Hit Cast(const Vec3& origin, const Vec3& dir) const;
  // Region at pixel (u, v) (pixel centres at +0.5), including the frame-id mark.
  Region PixelRegion(const Camera& camera, int u, int v, uint32_t frameId) const;

  // NV21: width*height luma bytes, then height/2 rows of interleaved V, U bytes (row stride = width).
  // out must hold width*height*3/2 bytes.
  void RenderNv21(const Camera& camera, uint32_t frameId, uint8_t* out) const;
  // Depth along the optical axis in millimetres (0: nothing within range), rowStrideSamples per row.
  void RenderDepth(const Camera& camera, uint16_t* out, int rowStrideSamples) const;
  // Draws the frame-id mark (below) over the top-left corner of a width x height NV21 picture.
  static void DrawFrameMark(int width, int height, uint32_t frameId, uint8_t* out);
  // Points on the visible surfaces within maxRange metres of the camera (UTM), at most maxPoints.
  std::vector<Vec3> VisiblePoints(const Camera& camera, double maxRange, int maxPoints) const;

  // What a camera sees of recognisable `index`: the share (0..1) of the points of a kViewGrid x kViewGrid
  // grid on each of its faces towards the camera that lie in the picture, in front of the camera, and are not
  // hidden behind another surface; and the distance from the camera to its centre, metres.
  struct View {
    double share = 0;
    double distance = 0;
  };
  View Seen(const Camera& camera, size_t index) const;
  static constexpr int kViewGrid = 6;

  // The frame-id mark: 24 bits in a row of blocks at the image's top left, most significant first;
  // each block is width/80 by height/60 pixels. Decodes it from a luma plane.
  static uint32_t DecodeFrameMark(const uint8_t* luma, int width, int height, int rowStride);
  // The same mark read the way a reader of a picture that went through a lossy codec must: every pixel of
  // each block's middle half must be clearly on or clearly off, and all of a block alike; none when any is
  // not (the mark is covered, cut off or not where it is drawn).
  static std::optional<uint32_t> ReadFrameMark(const uint8_t* luma, int width, int height, int rowStride);
  static constexpr int kMarkBits = 24;

  double groundZ = 0;
  std::vector<FacadeWall> buildings;
  std::vector<Column> trees;
  std::vector<Column> people;
  std::vector<Recognisable> recognisables;

 private:
  Region SceneRegion(const Camera& camera, int u, int v) const;
  template <class Shade>
  void DrawRows(const Camera& camera, int first, int last, Shade&& shade) const;
  template <class Band>
  static void InBands(int h, int bands, Band&& band);
  static int BandsFor(int width, int height);
};

}  // namespace standin::trevane
