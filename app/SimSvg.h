// The top-down drawing of a visit, written by vessa-sim as --out/visit.svg: north up, east right, metres
// of UTM at one scale. It shows the worlds' GPS cover boxes (projected to UTM), the content placed (real-
// world models as the ground their meshes cover, digital objects as dots, each labelled), the ground-truth
// path, the engine's tracked path and the aligned path of the virtual-world camera (broken where the
// camera was not shown), the routes the system drew, the taps (where the walker stood), a scale bar and a
// legend of what is drawn (the start dot among them, the route only when there is one).
//
// Labels sit beside their marks and are moved apart so that none covers another label or a mark (a dot, a
// tap's cross, the route's end, the start) or crosses a cover box's line; a label that finds no free place
// beside its mark is numbered there and written out in a list beside the map.
//
// Threads: any (pure functions of the input).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SimContent.h"
#include "app/SimNavigation.h"
#include "app/SimReport.h"

namespace vessa::app {

struct SimSvgInput {
  std::string title;
  std::vector<SimPathPoint> path;
  std::vector<SimWorldContent> worlds;
  std::vector<SimTapRecord> taps;
  // The routes the system drew (UTM east, north, with their end markers as placed), in the order drawn:
  // the last one solid, the ones it replaced dashed.
  std::vector<SimDrawnRoute> routes;
  int utmZone = 0;  // 0: the zone of the first cover box's longitude
};

// A box on the drawing, in pixels (y down).
struct SimSvgBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const SimSvgBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where the drawing puts its marks and labels.
struct SimSvgLayout {
  struct Label {
    std::string cls;  // "world-name", "digital-name", "tap-label"
    std::string colour;
    std::string text;  // as shown beside the mark ("[3]" when it went to the list, "" when not even that fit)
    double x = 0, baseline = 0;
    SimSvgBox box;
    std::string listed;  // the whole text in the list beside the map ("" when it fitted)
  };
  double mapWidth = 0, mapHeight = 0;  // the map, without the list and the legend
  std::vector<SimSvgBox> marks;
  std::vector<Label> labels;
  double listX = 0;  // where the list beside the map starts (when a label went there)
};

class SimSvg {
 public:
  static constexpr const char* kFile = "visit.svg";
  static constexpr double kWidth = 900;  // pixels of the drawing area

  static std::string Render(const SimSvgInput& input);
  // The marks and labels Render draws.
  static SimSvgLayout Layout(const SimSvgInput& input);
  // Pixels a text takes at the drawing's font size (an estimate a little wide, so that labels apart in it
  // are apart when drawn).
  static double TextWidth(const std::string& text);
  // Writes Render to folder/visit.svg (the folder is made when missing, the file replaced whole). False
  // with the reason in `error`.
  static bool Write(const SimSvgInput& input, const std::filesystem::path& folder, std::string& error);
  // Text made safe inside SVG text and attribute values.
  static std::string Escape(const std::string& text);
};

}  // namespace vessa::app
