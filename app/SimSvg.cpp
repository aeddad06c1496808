#include "app/SimSvg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/io/Files.h"
#include "tools/projection/UtmProjection.h"

namespace vessa::app {
using vessa::tools::UtmProjection;

namespace {

using Point = std::array<double, 2>;  // UTM east, north

constexpr double kMargin = 40;  // pixels around the drawing
constexpr double kPad = 8;      // metres around what is drawn
const char* const kWorldColours[] = {"#2f7d46", "#7d2f6e", "#2f5f7d", "#7d5a2f"};

struct Frame {
  double minE = 0, maxE = 1, minN = 0, maxN = 1;
  double scale = 1;  // pixels per metre
  double X(double e) const { return kMargin + (e - minE) * scale; }
  double Y(double n) const { return kMargin + (maxN - n) * scale; }
  double width() const { return 2 * kMargin + (maxE - minE) * scale; }
  double height() const { return 2 * kMargin + (maxN - minN) * scale; }
};

// The UTM corners of a GPS cover box of two corners [min lon, min lat], [max lon, max lat].
std::vector<Point> BoxCorners(const std::vector<std::array<double, 2>>& box, int zone) {
  std::vector<Point> out;
  if (box.size() < 2 || zone <= 0) return out;
  const double lon0 = std::min(box[0][0], box[1][0]), lon1 = std::max(box[0][0], box[1][0]);
  const double lat0 = std::min(box[0][1], box[1][1]), lat1 = std::max(box[0][1], box[1][1]);
  for (auto [lon, lat] :
       {std::pair{lon0, lat0}, std::pair{lon1, lat0}, std::pair{lon1, lat1}, std::pair{lon0, lat1}}) {
    const auto utm = UtmProjection::ToUtm({lat, lon}, zone);
    out.push_back({utm.easting, utm.northing});
  }
  return out;
}

bool Finite(const Point& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]);
}

std::string Polyline(const std::vector<Point>& points, const Frame& f, const char* colour, double width,
                     const char* dash, const char* id) {
  if (points.size() < 2) return "";
  std::string d;
  for (const auto& p : points)
    d += fmt::format("{:.1f},{:.1f} ", f.X(p[0]), f.Y(p[1]));
  d.pop_back();
  return fmt::format(
      "  <polyline class=\"{}\" points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\"{} "
      "stroke-linejoin=\"round\"/>\n",
      id, d, colour, width, *dash ? fmt::format(" stroke-dasharray=\"{}\"", dash) : "");
}

// A metre length for the scale bar: 1, 2 or 5 times a power of ten, about a fifth of the drawing.
double ScaleBarMetres(double span) {
  const double target = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(std::max(target, 1e-3))));
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= target) return step * power;
  return power;
}

}  // namespace

std::string SimSvg::Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
    }
  }
  return out;
}

namespace {

constexpr double kLabelAscent = 9;   // pixels above the baseline a label's letters reach
constexpr double kLabelDescent = 3;  // and below it
constexpr double kLabelGap = 3;      // between a mark and its label
constexpr double kListLine = 14;     // the list beside the map, a line a label

// Everything the drawing is made of, in pixels.
struct Plan {
  int zone = 0;
  std::vector<std::vector<Point>> boxes;  // the worlds' cover boxes (UTM)
  Frame f;
  SimSvgLayout layout;
};

SimSvgBox Around(double x, double y, double r) {
  return {x - r, y - r, x + r, y + r};
}

// Whether the segment from a to b passes through the box (its inside or its edge): the segment clipped to
// the box's slab in x and in y (Liang-Barsky) keeps a part.
bool Crosses(const SimSvgBox& box, const Point& a, const Point& b) {
  double from = 0, to = 1;
  const double d[2] = {b[0] - a[0], b[1] - a[1]};
  const double lo[2] = {box.x0, box.y0}, hi[2] = {box.x1, box.y1};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (a[k] < lo[k] || a[k] > hi[k]) return false;
      continue;
    }
    double t0 = (lo[k] - a[k]) / d[k], t1 = (hi[k] - a[k]) / d[k];
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    if (from > to) return false;
  }
  return true;
}

// Places labels beside their marks, apart from the marks, from one another and from the lines they must
// not cross (the cover boxes' edges, in pixels).
class Labeller {
 public:
  using Segment = std::pair<Point, Point>;
  Labeller(double width, double height, std::vector<SimSvgBox> marks, std::vector<Segment> lines)
      : area_{0, 0, width, height}, taken_(std::move(marks)), lines_(std::move(lines)) {}

  // A place beside `mark` for a label of `text`; none when every place is taken.
  std::optional<SimSvgLayout::Label> Place(const SimSvgBox& mark, const std::string& text) {
    const double w = SimSvg::TextWidth(text);
    const double cx = (mark.x0 + mark.x1) / 2, cy = (mark.y0 + mark.y1) / 2;
    // Beside, then above and below, then further up and down on either side.
    std::vector<std::pair<double, double>> places = {{mark.x1 + kLabelGap, cy + 4},
                                                     {mark.x0 - kLabelGap - w, cy + 4},
                                                     {cx - w / 2, mark.y0 - kLabelGap - kLabelDescent},
                                                     {cx - w / 2, mark.y1 + kLabelGap + kLabelAscent}};
    for (int step = 1; step <= 4; ++step)
      for (double dy : {-12.0 * step, 12.0 * step}) {
        places.push_back({mark.x1 + kLabelGap, cy + 4 + dy});
        places.push_back({mark.x0 - kLabelGap - w, cy + 4 + dy});
      }
    for (const auto& [x, baseline] : places) {
      const SimSvgBox box{x, baseline - kLabelAscent, x + w, baseline + kLabelDescent};
      if (box.x0 < area_.x0 || box.y0 < area_.y0 || box.x1 > area_.x1 || box.y1 > area_.y1) continue;
      if (std::any_of(taken_.begin(), taken_.end(), [&](const SimSvgBox& t) { return t.Overlaps(box); }))
        continue;
      if (std::any_of(lines_.begin(), lines_.end(),
                      [&](const Segment& l) { return Crosses(box, l.first, l.second); }))
        continue;
      taken_.push_back(box);
      SimSvgLayout::Label label;
      label.text = text;
      label.x = x;
      label.baseline = baseline;
      label.box = box;
      return label;
    }
    return std::nullopt;
  }

 private:
  SimSvgBox area_;
  std::vector<SimSvgBox> taken_;
  std::vector<Segment> lines_;
};

std::string TapText(const SimTapRecord& tap) {
  const bool onPanel = !tap.ui.empty() && tap.ui != "Mask";  // a panel in front took the tap
  std::string label = "no content hit";
  if (tap.relayed)
    label = tap.object + " -> " + (tap.handler.empty() ? "no handler" : tap.handler);
  else if (onPanel)
    label = "on " + tap.ui;
  return fmt::format("{:.1f} s: {}", tap.t, label);
}

Plan MakePlan(const SimSvgInput& input) {
  Plan plan;
  int& zone = plan.zone;
  zone = input.utmZone;
  if (zone <= 0)
    for (const auto& w : input.worlds)
      if (!w.gpsCoverBox.empty()) {
        zone = UtmProjection::ZoneOf(w.gpsCoverBox[0][0]);
        break;
      }
  for (const auto& w : input.worlds)
    plan.boxes.push_back(BoxCorners(w.gpsCoverBox, zone));

  // Everything drawn sets the frame.
  double minE = std::numeric_limits<double>::infinity(), maxE = -minE, minN = minE, maxN = -minE;
  auto grow = [&](const Point& p) {
    if (!Finite(p)) return;
    minE = std::min(minE, p[0]), maxE = std::max(maxE, p[0]);
    minN = std::min(minN, p[1]), maxN = std::max(maxN, p[1]);
  };
  for (const auto& p : input.path) {
    grow(p.truth);
    grow(p.tracked);
    if (p.aligned) grow(*p.aligned);
  }
  for (const auto& box : plan.boxes)
    for (const auto& p : box)
      grow(p);
  for (const auto& w : input.worlds) {
    for (const auto& o : w.models) {
      grow({o.utm[0], o.utm[1]});
      if (o.footprint) {
        grow({(*o.footprint)[0], (*o.footprint)[1]});
        grow({(*o.footprint)[2], (*o.footprint)[3]});
      }
    }
    for (const auto& o : w.digital)
      grow({o.utm[0], o.utm[1]});
  }
  for (const auto& tap : input.taps)
    if (tap.at) grow(*tap.at);
  for (const auto& route : input.routes) {
    for (const auto& p : route.points)
      grow(p);
    if (route.end) grow(*route.end);
  }
  Frame& f = plan.f;
  if (std::isfinite(minE)) {
    f.minE = minE - kPad, f.maxE = maxE + kPad, f.minN = minN - kPad, f.maxN = maxN + kPad;
  } else {
    f.minE = 0, f.maxE = 2 * kPad, f.minN = 0, f.maxN = 2 * kPad;  // nothing to draw: an empty frame
  }
  f.scale = SimSvg::kWidth / (f.maxE - f.minE);
  // A long, narrow visit keeps a readable height.
  if ((f.maxN - f.minN) * f.scale > 3 * SimSvg::kWidth) f.scale = 3 * SimSvg::kWidth / (f.maxN - f.minN);

  // The marks: the start, the digital objects' dots, the taps' crosses, the route's end.
  SimSvgLayout& layout = plan.layout;
  layout.mapWidth = f.width();
  layout.mapHeight = f.height();
  std::vector<Point> truth;
  for (const auto& p : input.path)
    if (Finite(p.truth)) truth.push_back(p.truth);
  if (!truth.empty()) layout.marks.push_back(Around(f.X(truth.front()[0]), f.Y(truth.front()[1]), 4));
  std::vector<std::tuple<SimSvgBox, std::string, const char*>> digitalMarks;
  for (std::size_t i = 0; i < input.worlds.size(); ++i)
    for (const auto& o : input.worlds[i].digital) {
      layout.marks.push_back(Around(f.X(o.utm[0]), f.Y(o.utm[1]), 4));
      digitalMarks.emplace_back(layout.marks.back(), o.name, kWorldColours[i % std::size(kWorldColours)]);
    }
  std::vector<std::pair<SimSvgBox, std::string>> tapMarks;
  for (const auto& tap : input.taps) {
    if (!tap.at) continue;
    layout.marks.push_back(Around(f.X((*tap.at)[0]), f.Y((*tap.at)[1]), 6));
    tapMarks.emplace_back(layout.marks.back(), TapText(tap));
  }
  if (!input.routes.empty() && input.routes.back().end)
    layout.marks.push_back(Around(f.X((*input.routes.back().end)[0]), f.Y((*input.routes.back().end)[1]), 6));

  // The labels: the worlds' names inside their boxes' north-west corners, the digital objects' names, the
  // taps' times and what they reached.
  std::vector<Labeller::Segment> edges;
  for (const auto& box : plan.boxes)
    for (std::size_t i = 0; i < box.size(); ++i) {
      const Point& a = box[i];
      const Point& b = box[(i + 1) % box.size()];
      edges.push_back({{f.X(a[0]), f.Y(a[1])}, {f.X(b[0]), f.Y(b[1])}});
    }
  Labeller labeller(layout.mapWidth, layout.mapHeight, layout.marks, std::move(edges));
  int listed = 0;
  auto label = [&](const SimSvgBox& mark, const std::string& text, const char* cls, const char* colour) {
    auto placed = labeller.Place(mark, text);
    if (!placed) {
      const std::string number = fmt::format("[{}]", ++listed);
      placed = labeller.Place(mark, number);
      // Not even its number fits beside the mark: it is in the list alone.
      if (!placed) placed = SimSvgLayout::Label{};
      placed->listed = number + " " + text;
    }
    placed->cls = cls;
    placed->colour = colour;
    layout.labels.push_back(std::move(*placed));
  };
  for (std::size_t i = 0; i < input.worlds.size(); ++i) {
    if (plan.boxes[i].empty()) continue;
    const double x = f.X(plan.boxes[i][3][0]), y = f.Y(plan.boxes[i][3][1]);
    // A point just inside the corner, below the top edge: the name goes beside it, inside the box first.
    label({x, y + 4, x + 1, y + 12}, input.worlds[i].name + (input.worlds[i].current ? " (current)" : ""),
          "world-name", kWorldColours[i % std::size(kWorldColours)]);
  }
  for (const auto& [mark, name, colour] : digitalMarks)
    label(mark, name, "digital-name", colour);
  for (const auto& [mark, text] : tapMarks)
    label(mark, text, "tap-label", "#c21f1f");
  layout.listX = layout.mapWidth + 10;
  return plan;
}

}  // namespace

double SimSvg::TextWidth(const std::string& text) {
  // Advance widths of a wide sans-serif face (DejaVu Sans, in 1/2048 em), so that labels the layout keeps
  // apart stay apart in whichever sans-serif face draws them.
  static constexpr int kLower[26] = {1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,
                                     569,  1186, 569,  1995, 1298, 1253, 1300, 1300, 842,
                                     1067, 803,  1298, 1212, 1675, 1212, 1212, 1075};
  static constexpr int kUpper[26] = {1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,
                                     604,  1343, 1141, 1767, 1532, 1612, 1235, 1612, 1423,
                                     1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403};
  constexpr double kEm = 11.0 / 2048.0;  // pixels per unit at the drawing's font size
  double units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (n >= 3) {
      units += 2048;  // a wide (CJK) letter takes a whole em
    } else if (n == 2) {
      units += 1400;
    } else if (c >= 'a' && c <= 'z') {
      units += kLower[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
      units += kUpper[c - 'A'];
    } else if (c >= '0' && c <= '9') {
      units += 1303;
    } else if (c == ' ' || c == '.' || c == ',') {
      units += 651;
    } else if (c == ':' || c == ';' || c == '/' || c == '|' || c == '!' || c == '\'' || c == 'i') {
      units += 690;
    } else if (c == '(' || c == ')' || c == '[' || c == ']' || c == '-') {
      units += 799;
    } else if (c == '>' || c == '<' || c == '=' || c == '+' || c == '~') {
      units += 1716;
    } else {
      units += 1300;
    }
    i += n;
  }
  return units * kEm * 1.05;
}

SimSvgLayout SimSvg::Layout(const SimSvgInput& input) {
  return MakePlan(input).layout;
}

std::string SimSvg::Render(const SimSvgInput& input) {
  const Plan plan = MakePlan(input);
  const Frame& f = plan.f;
  const int zone = plan.zone;
  const auto& boxes = plan.boxes;
  const SimSvgLayout& layout = plan.layout;
  double listWidth = 0;
  int listLines = 0;
  for (const auto& l : layout.labels)
    if (!l.listed.empty()) {
      listWidth = std::max(listWidth, TextWidth(l.listed) + 20);
      ++listLines;
    }
  // The legend's lines: the paths, the start, the route when there is one, the taps, the areas and marks.
  struct LegendLine {
    const char* colour;
    const char* dash;
    std::string text;
  };
  std::vector<LegendLine> lines = {{"#222222", "", "ground truth"},
                                   {"#e07b1a", "4 3", "tracked (engine)"},
                                   {"#1a62e0", "", "aligned (virtual camera)"}};
  if (!input.routes.empty())
    lines.push_back({"#2a9d3a", "", input.routes.size() > 1 ? "route (dashed: re-planned)" : "route"});
  const bool routeEnd = !input.routes.empty() && input.routes.back().end;
  std::string svg;
  // Scale bar, the lines, the start, the taps and the closing line.
  const double legendHeight = 34 + 18.0 * static_cast<double>(lines.size() + 2) + 20;
  const double width = f.width() + (listLines > 0 ? listWidth + 10 : 0);
  const double height = std::max(f.height(), kMargin + (listLines + 1) * kListLine) + legendHeight;
  svg += fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{1:.0f}\" "
      "viewBox=\"0 0 {0:.0f} {1:.0f}\" font-family=\"sans-serif\" font-size=\"11\">\n"
      "  <title>{2}</title>\n"
      "  <rect width=\"100%\" height=\"100%\" fill=\"#fbfaf6\"/>\n",
      width, height, Escape(input.title.empty() ? "visit" : input.title));

  // Cover boxes.
  for (std::size_t i = 0; i < input.worlds.size(); ++i) {
    if (boxes[i].empty()) continue;
    const char* colour = kWorldColours[i % std::size(kWorldColours)];
    std::string d;
    for (const auto& p : boxes[i])
      d += fmt::format("{:.1f},{:.1f} ", f.X(p[0]), f.Y(p[1]));
    d.pop_back();
    svg += fmt::format(
        "  <polygon class=\"cover-box\" data-world=\"{0}\" points=\"{1}\" fill=\"{2}\" fill-opacity=\"0.08\" "
        "stroke=\"{2}\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\"/>\n",
        Escape(input.worlds[i].name), d, colour);
  }

  // Paths: truth, tracked, aligned (in stretches where the camera was shown).
  std::vector<Point> truth, tracked;
  std::vector<std::vector<Point>> aligned(1);
  for (const auto& p : input.path) {
    if (Finite(p.truth)) truth.push_back(p.truth);
    if (Finite(p.tracked)) tracked.push_back(p.tracked);
    if (p.aligned && Finite(*p.aligned)) {
      aligned.back().push_back(*p.aligned);
    } else if (!aligned.back().empty()) {
      aligned.emplace_back();
    }
  }
  svg += Polyline(truth, f, "#222222", 2.5, "", "path-truth");
  svg += Polyline(tracked, f, "#e07b1a", 1.5, "4 3", "path-tracked");
  for (const auto& stretch : aligned)
    svg += Polyline(stretch, f, "#1a62e0", 2, "", "path-aligned");
  if (!truth.empty())
    svg += fmt::format("  <circle class=\"start\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"#222222\"/>\n",
                       f.X(truth.front()[0]), f.Y(truth.front()[1]));

  // Routes: the ones re-planned away dashed, the last one solid, its end marked.
  for (std::size_t i = 0; i < input.routes.size(); ++i) {
    const bool last = i + 1 == input.routes.size();
    const auto& points = input.routes[i].points;
    svg += Polyline(points, f, "#2a9d3a", last ? 2.5 : 1.5, last ? "" : "5 4",
                    last ? "route" : "route-replanned");
    // The end marker where the system placed it (a route whose marker never showed has none).
    if (last && input.routes[i].end)
      svg += fmt::format(
          "  <circle class=\"route-end\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"5\" fill=\"none\" "
          "stroke=\"#2a9d3a\" "
          "stroke-width=\"2\"/>\n",
          f.X((*input.routes[i].end)[0]), f.Y((*input.routes[i].end)[1]));
  }

  // Content.
  for (std::size_t i = 0; i < input.worlds.size(); ++i) {
    const auto& w = input.worlds[i];
    const char* colour = kWorldColours[i % std::size(kWorldColours)];
    for (const auto& o : w.models) {
      // The ground its meshes cover, else a mark at its origin.
      double x = f.X(o.utm[0]) - 4, y = f.Y(o.utm[1]) - 4, width = 8, height = 8;
      if (o.footprint) {
        x = f.X((*o.footprint)[0]), y = f.Y((*o.footprint)[3]);
        width = std::max(1.0, ((*o.footprint)[2] - (*o.footprint)[0]) * f.scale);
        height = std::max(1.0, ((*o.footprint)[3] - (*o.footprint)[1]) * f.scale);
      }
      const bool low = o.asset.find("low") != std::string::npos;
      svg += fmt::format(
          "  <rect class=\"model\" data-world=\"{0}\" data-asset=\"{6}\" x=\"{1:.1f}\" y=\"{2:.1f}\" "
          "width=\"{9:.1f}\" height=\"{10:.1f}\" fill=\"{3}\" fill-opacity=\"{4}\" stroke=\"{3}\"{11}>"
          "<title>{5} [{6}] E {7:.2f} N {8:.2f}</title></rect>\n",
          Escape(w.name), x, y, colour, o.active ? 0.12 : 0.04, Escape(o.name), Escape(o.asset), o.utm[0],
          o.utm[1], width, height, low ? " stroke-dasharray=\"2 2\"" : "");
    }
    for (const auto& o : w.digital)
      svg += fmt::format(
          "  <circle class=\"digital\" data-world=\"{0}\" cx=\"{1:.1f}\" cy=\"{2:.1f}\" r=\"4\" fill=\"{3}\" "
          "fill-opacity=\"{4}\"><title>{5} E {6:.2f} N {7:.2f}</title></circle>\n",
          Escape(w.name), f.X(o.utm[0]), f.Y(o.utm[1]), colour, o.active ? 0.9 : 0.3, Escape(o.name),
          o.utm[0], o.utm[1]);
  }

  // Taps: a cross centred where the walker stood.
  for (const auto& tap : input.taps) {
    if (!tap.at) continue;
    const double x = f.X((*tap.at)[0]), y = f.Y((*tap.at)[1]);
    svg += fmt::format(
        "  <path class=\"tap\" d=\"M{0:.1f},{1:.1f} l10,10 m0,-10 l-10,10\" stroke=\"#c21f1f\" "
        "stroke-width=\"2\"><title>{2}</title></path>\n",
        x - 5, y - 5, Escape(TapText(tap)));
  }

  // Labels, beside their marks; those that did not fit there listed beside the map.
  double listY = kMargin;
  for (const auto& l : layout.labels) {
    const std::string& colour = l.colour;
    if (!l.text.empty())
      svg += fmt::format("  <text class=\"{}\" x=\"{:.1f}\" y=\"{:.1f}\" fill=\"{}\"{}>{}</text>\n", l.cls,
                         l.x, l.baseline, colour, l.cls == "world-name" ? " font-weight=\"bold\"" : "",
                         Escape(l.text));
    if (l.listed.empty()) continue;
    svg += fmt::format("  <text class=\"{} listed\" x=\"{:.1f}\" y=\"{:.1f}\" fill=\"{}\">{}</text>\n", l.cls,
                       layout.listX, listY, colour, Escape(l.listed));
    listY += kListLine;
  }

  // Scale bar and legend below the drawing.
  const double metres = ScaleBarMetres(f.maxE - f.minE);
  const double top = std::max(f.height(), kMargin + (listLines + 1) * kListLine) + 10;
  svg += fmt::format(
      "  <g class=\"scale\"><line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" "
      "stroke=\"#222\" "
      "stroke-width=\"2\"/><text x=\"{0:.1f}\" y=\"{3:.1f}\">{4:g} m</text>"
      "<text x=\"{5:.1f}\" y=\"{3:.1f}\" text-anchor=\"end\">N up, UTM zone {6}</text></g>\n",
      kMargin, top, kMargin + metres * f.scale, top + 14, metres, f.width() - kMargin, zone);
  double y = top + 34;
  for (const auto& l : lines) {
    svg += fmt::format(
        "  <g class=\"legend\"><line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" "
        "stroke=\"{3}\" "
        "stroke-width=\"2\"{4}/><text x=\"{5:.1f}\" y=\"{6:.1f}\">{7}</text></g>\n",
        kMargin, y, kMargin + 30, l.colour, *l.dash ? fmt::format(" stroke-dasharray=\"{}\"", l.dash) : "",
        kMargin + 38, y + 4, Escape(l.text));
    y += 18;
  }
  svg += fmt::format(
      "  <g class=\"legend\"><circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"#222222\"/><text "
      "x=\"{:.1f}\" "
      "y=\"{:.1f}\">start: where the walk began</text></g>\n",
      kMargin + 15, y, kMargin + 38, y + 4);
  y += 18;
  svg += fmt::format(
      "  <g class=\"legend\"><path d=\"M{0:.1f},{1:.1f} l10,10 m0,-10 l-10,10\" stroke=\"#c21f1f\" "
      "stroke-width=\"2\"/><text x=\"{2:.1f}\" y=\"{3:.1f}\">taps: where the walker stood, with the time and "
      "what "
      "the tap reached{4}</text></g>\n",
      kMargin + 10, y - 5, kMargin + 38, y + 4, listLines > 0 ? " ([n]: listed beside the map)" : "");
  y += 18;
  svg += fmt::format(
      "  <text class=\"legend\" x=\"{:.1f}\" y=\"{:.1f}\">dashed areas: GPS cover boxes; boxes: real-world "
      "models (dotted: low detail); dots: digital objects{}</text>\n",
      kMargin, y + 4, routeEnd ? "; ring: the route's end marker" : "");
  svg += "</svg>\n";
  return svg;
}

bool SimSvg::Write(const SimSvgInput& input, const std::filesystem::path& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make " + folder.string() + ": " + ec.message();
    return false;
  }
  const auto path = folder / kFile;
  if (!platform::io::Files::WriteAtomically(path, Render(input))) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace vessa::app
