// The top-down drawing of a visit, written by vessa-sim as --out/visit.svg: north up, east right, metres
// of UTM at one scale. It shows the worlds' GPS cover boxes (projected to UTM), the content placed (real-
// world models as the ground their meshes cover, digital objects as dots, each labelled), the ground-truth
// path, the engine's tracked path and the aligned path of the virtual-world camera (broken where the
// camera was not shown), the taps (where the walker stood), a scale bar and a legend.
//
// Threads: any (pure functions of the input).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/SimContent.h"
#include "app/SimReport.h"

namespace vessa::app {

struct SimSvgInput {
  std::string title;
  std::vector<SimPathPoint> path;
  std::vector<SimWorldContent> worlds;
  std::vector<SimTapRecord> taps;
  // The navigation's routes (UTM east, north), in the order answered: the last one drawn solid, the ones
  // it replaced dashed.
  std::vector<std::vector<std::array<double, 2>>> routes;
  int utmZone = 0;  // 0: the zone of the first cover box's longitude
};

class SimSvg {
 public:
  static constexpr const char* kFile = "visit.svg";
  static constexpr double kWidth = 900;  // pixels of the drawing area

  static std::string Render(const SimSvgInput& input);
  // Writes Render to folder/visit.svg (the folder is made when missing, the file replaced whole). False
  // with the reason in `error`.
  static bool Write(const SimSvgInput& input, const std::filesystem::path& folder, std::string& error);
  // Text made safe inside SVG text and attribute values.
  static std::string Escape(const std::string& text);
};

}  // namespace vessa::app
