// The 2D detector stand-in, library "VireliaDetect": finds the synthetic scene's colour-coded objects in an
// NV21 frame. Its model file (our own text format, VireliaDetectAbi.h) gives each class's colour; a frame is
// read on a grid of cells, cells of a class's colour are joined into 4-connected boxes, and the largest
// boxes (at most 20) are turned and scaled to the output size. A box keeps the track id of the box of its
// class in the previous frame whose centre lies nearest within its size, otherwise it gets a new id, so ids
// are stable while an object stays in view. Every size handed in is checked; a wrong one is refused and named
// on stderr. Thread-safe (one lock).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native/abi/VireliaDetectAbi.h"
#include "standins/vision/VxVisionStandin.h"
#include "standins/vision/common/SceneImage.h"
#include "standins/vision/detect/VireliaDetectStandin.h"

namespace {

using namespace platform::native;

// Colour distance (sum of the three channels) within which a cell counts as a class's.
constexpr int kColourTolerance = 4;
// Cells a box needs: fewer are specks, not objects.
constexpr int kMinCells = 2;
constexpr int kMaxClasses = 4096;
constexpr int kMaxOutputSide = 16384;

struct ClassColour {
  int32_t id;
  int y, u, v;
};

struct Box {
  int32_t classId;
  int x0, y0, x1, y1;  // image pixels, x1/y1 exclusive
  int cells;
  int32_t trackId = 0;
};

struct Detector {
  bool instance = false;
  bool loaded = false;
  int32_t classes = 0;
  std::vector<ClassColour> colours;
  // The box around every class colour, widened by the tolerance: a cell outside it is no class's.
  int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
  int32_t outW = 0, outH = 0;
  std::vector<Box> previous;
  int32_t nextTrackId = 1;
};

// A count forced by the control call (tests), kept across instances.
// Process-wide: a test's control, released by the test that forces a count.
bool g_forceCount = false;
int32_t g_forcedCount = 0;

std::mutex g_mutex;
// Process-wide: the library's one detector, as the real library's: getModInstance makes it and
// destroyModInstance ends it, as the app does around each use.
Detector g_detector;

int32_t Refuse(int32_t status, const std::string& what) {
  std::fprintf(stderr, "VireliaDetect: %s\n", what.c_str());
  return status;
}

// The class colours of a model file, or an empty list (with the reason) when it is not one.
std::vector<ClassColour> ReadModel(const char* path, int32_t* classes, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = std::string("cannot read the model ") + path;
    return {};
  }
  std::string line;
  if (!std::getline(in, line) || line != "VIRELIA-DETECT-MODEL 1") {
    *why = std::string("not a model file: ") + path;
    return {};
  }
  std::vector<ClassColour> colours;
  *classes = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream items(line);
    std::string key;
    items >> key;
    if (key == "classes") {
      if (!(items >> *classes) || *classes < 1 || *classes > kMaxClasses) {
        *why = "bad class count in " + std::string(path);
        return {};
      }
    } else if (key == "class") {
      ClassColour c{};
      if (!(items >> c.id >> c.y >> c.u >> c.v) || c.id < 0 || c.id >= *classes || c.y < 0 || c.y > 255 ||
          c.u < 0 || c.u > 255 || c.v < 0 || c.v > 255) {
        *why = "bad class line \"" + line + "\" in " + path;
        return {};
      }
      colours.push_back(c);
    } else {
      *why = "unknown line \"" + line + "\" in " + path;
      return {};
    }
  }
  if (*classes == 0 || colours.empty()) *why = std::string("a model without classes: ") + path;
  return *classes == 0 ? std::vector<ClassColour>{} : colours;
}

// Class of the cell whose centre pixel is (u, v), -1 for none.
int32_t CellClass(const Detector& d, const uint8_t* nv21, int width, int height, int u, int v) {
  const int y = nv21[static_cast<size_t>(v) * width + u];
  const uint8_t* vu =
      nv21 + static_cast<size_t>(width) * height + static_cast<size_t>(v / 2) * width + (u & ~1);
  const int cv = vu[0], cu = vu[1];
  if (y < d.lo[0] || y > d.hi[0] || cu < d.lo[1] || cu > d.hi[1] || cv < d.lo[2] || cv > d.hi[2]) return -1;
  for (const ClassColour& c : d.colours)
    if (std::abs(c.y - y) + std::abs(c.u - cu) + std::abs(c.v - cv) <= kColourTolerance) return c.id;
  return -1;
}

std::vector<Box> FindBoxes(const Detector& d, const uint8_t* nv21, int width, int height) {
  const int cell = std::max(4, width / 180);
  const int cw = width / cell, ch = height / cell;
  std::vector<int32_t> label(static_cast<size_t>(cw) * ch, -1);
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i)
      label[static_cast<size_t>(j) * cw + i] =
          CellClass(d, nv21, width, height, i * cell + cell / 2, j * cell + cell / 2);
  std::vector<Box> boxes;
  std::vector<char> seen(label.size(), 0);
  std::vector<int> stack;
  for (int start = 0; start < cw * ch; ++start) {
    if (seen[static_cast<size_t>(start)] || label[static_cast<size_t>(start)] < 0) continue;
    const int32_t cls = label[static_cast<size_t>(start)];
    Box b{cls, width, height, 0, 0, 0};
    stack.assign(1, start);
    seen[static_cast<size_t>(start)] = 1;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int i = at % cw, j = at / cw;
      ++b.cells;
      b.x0 = std::min(b.x0, i * cell);
      b.y0 = std::min(b.y0, j * cell);
      b.x1 = std::max(b.x1, (i + 1) * cell);
      b.y1 = std::max(b.y1, (j + 1) * cell);
      const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= cw || n[1] >= ch) continue;
        const int k = n[1] * cw + n[0];
        if (seen[static_cast<size_t>(k)] || label[static_cast<size_t>(k)] != cls) continue;
        seen[static_cast<size_t>(k)] = 1;
        stack.push_back(k);
      }
    }
    if (b.cells >= kMinCells) boxes.push_back(b);
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.cells > b.cells; });
  if (boxes.size() > static_cast<size_t>(kVireliaDetectMaxResults)) boxes.resize(kVireliaDetectMaxResults);
  return boxes;
}

void AssignTracks(Detector& d, std::vector<Box>& boxes) {
  std::vector<char> taken(d.previous.size(), 0);
  for (Box& b : boxes) {
    const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
    const double reach = std::max(b.x1 - b.x0, b.y1 - b.y0);
    int best = -1;
    double bestDistance = reach;
    for (size_t k = 0; k < d.previous.size(); ++k) {
      const Box& p = d.previous[k];
      if (taken[k] || p.classId != b.classId) continue;
      const double dist = std::hypot((p.x0 + p.x1) / 2.0 - cx, (p.y0 + p.y1) / 2.0 - cy);
      if (dist <= bestDistance) {
        bestDistance = dist;
        best = static_cast<int>(k);
      }
    }
    if (best >= 0) {
      taken[static_cast<size_t>(best)] = 1;
      b.trackId = d.previous[static_cast<size_t>(best)].trackId;
    } else {
      b.trackId = d.nextTrackId++;
    }
  }
  d.previous = boxes;
}

// The box turned by `quarter` quarter turns counter-clockwise and scaled into the output space: a camera
// rolled that way about its view axis sees the scene turned the other way, and the display turns it back.
OBJ_RECT ToOutput(const Detector& d, const Box& b, int width, int height, int quarter) {
  double x = b.x0, y = b.y0, w = b.x1 - b.x0, h = b.y1 - b.y0;
  double rw = width, rh = height;
  switch (quarter) {
    case 1:  // (x, y) -> (y, W - x): the image's right edge at the top
      x = b.y0, y = width - b.x1, std::swap(w, h), rw = height, rh = width;
      break;
    case 2:
      x = width - b.x1, y = height - b.y1;
      break;
    case 3:  // (x, y) -> (H - y, x): the image's right edge at the bottom
      x = height - b.y1, y = b.x0, std::swap(w, h), rw = height, rh = width;
      break;
    default:
      break;
  }
  const double sx = d.outW / rw, sy = d.outH / rh;
  return {static_cast<int32_t>(std::lround(x * sx)), static_cast<int32_t>(std::lround(y * sy)),
          static_cast<int32_t>(std::lround(w * sx)), static_cast<int32_t>(std::lround(h * sy))};
}

int32_t Detect(INPUT_IMAGE_DATA* in, MultiObjectResult* results, int32_t* resultsNum, int32_t detectMode) {
  const standin::vision::WorkScope work;
  std::lock_guard lock(g_mutex);
  Detector& d = g_detector;
  if (!d.instance || !d.loaded) return Refuse(kVireliaDetectNotLoaded, "detection without a loaded model");
  if (in == nullptr || results == nullptr || resultsNum == nullptr)
    return Refuse(kVireliaDetectBadSize, "a missing record");
  if (detectMode != 0 && detectMode != 1)
    return Refuse(kVireliaDetectBadSize, "detect mode " + std::to_string(detectMode) + " is not 0 or 1");
  if (*resultsNum < 0 || *resultsNum > kVireliaDetectMaxResults)
    return Refuse(kVireliaDetectBadSize, "a result count of " + std::to_string(*resultsNum) + " handed in");
  if (in->data == nullptr || !standin::vision::ValidFrameSize(in->width, in->height))
    return Refuse(kVireliaDetectBadSize,
                  "a frame of " + std::to_string(in->width) + "x" + std::to_string(in->height));
  const int64_t expected = static_cast<int64_t>(in->width) * in->height * 3 / 2;
  if (in->length != expected)
    return Refuse(kVireliaDetectBadSize, "an image length of " + std::to_string(in->length) + " for " +
                                             std::to_string(expected) + " bytes of NV21");
  if (d.outW <= 0 || d.outH <= 0) return Refuse(kVireliaDetectBadSize, "no output size set");
  const int quarter = ((static_cast<int>(std::lround(in->orientation / 90.0)) % 4) + 4) % 4;

  std::vector<Box> boxes = FindBoxes(d, in->data, in->width, in->height);
  AssignTracks(d, boxes);
  *results = MultiObjectResult{};
  for (size_t i = 0; i < boxes.size(); ++i) {
    results->objRects[i] = ToOutput(d, boxes[i], in->width, in->height, quarter);
    results->trackID[i] = boxes[i].trackId;
    results->classID[i] = boxes[i].classId;
  }
  *resultsNum = g_forceCount ? g_forcedCount : static_cast<int32_t>(boxes.size());
  return 0;
}

}  // namespace

extern "C" {

void VireliaDetectStandin_ForceResultCount(int32_t count, int32_t enabled) {
  std::lock_guard lock(g_mutex);
  g_forceCount = enabled != 0;
  g_forcedCount = count;
}

int32_t getModInstance() {
  std::lock_guard lock(g_mutex);
  g_detector.instance = true;
  return 0;
}

void destroyModInstance() {
  std::lock_guard lock(g_mutex);
  g_detector = Detector{};
}

int32_t loadCambricon(const char* model_path, int32_t detectMode, int32_t modelClasses) {
  const standin::vision::WorkScope work;
  std::lock_guard lock(g_mutex);
  Detector& d = g_detector;
  if (!d.instance) return Refuse(kVireliaDetectNotLoaded, "loadCambricon without an instance");
  if (model_path == nullptr) return Refuse(kVireliaDetectBadModel, "no model path");
  if (detectMode != 0 && detectMode != 1)
    return Refuse(kVireliaDetectBadSize, "detect mode " + std::to_string(detectMode) + " is not 0 or 1");
  std::string why;
  int32_t classes = 0;
  std::vector<ClassColour> colours = ReadModel(model_path, &classes, &why);
  if (colours.empty()) return Refuse(kVireliaDetectBadModel, why);
  if (modelClasses != classes)
    return Refuse(kVireliaDetectBadSize,
                  std::to_string(modelClasses) + " classes asked of a model of " + std::to_string(classes));
  d.classes = classes;
  d.colours = std::move(colours);
  for (int k = 0; k < 3; ++k) {
    d.lo[k] = 255;
    d.hi[k] = 0;
  }
  for (const ClassColour& c : d.colours) {
    const int yuv[3] = {c.y, c.u, c.v};
    for (int k = 0; k < 3; ++k) {
      d.lo[k] = std::min(d.lo[k], yuv[k] - kColourTolerance);
      d.hi[k] = std::max(d.hi[k], yuv[k] + kColourTolerance);
    }
  }
  d.loaded = true;
  d.previous.clear();
  return 0;
}

void unloadCambricon() {
  std::lock_guard lock(g_mutex);
  g_detector.loaded = false;
  g_detector.colours.clear();
  g_detector.previous.clear();
}

void setOutputSize(int32_t w, int32_t h) {
  std::lock_guard lock(g_mutex);
  if (w <= 0 || h <= 0 || w > kMaxOutputSide || h > kMaxOutputSide) {
    Refuse(kVireliaDetectBadSize, "an output size of " + std::to_string(w) + "x" + std::to_string(h));
    g_detector.outW = g_detector.outH = 0;
    return;
  }
  g_detector.outW = w;
  g_detector.outH = h;
}

int32_t multiObjectsDetectNV21(INPUT_IMAGE_DATA* inputImageData, MultiObjectResult* results,
                               int32_t* resultsNum, int32_t detectMode) {
  return Detect(inputImageData, results, resultsNum, detectMode);
}

int32_t multiObjectsDetect(INPUT_IMAGE_DATA* inputImageData, MultiObjectResult* results, int32_t* resultsNum,
                           int32_t detectMode) {
  // Only NV21 frames are read: the other layouts are refused by the same checks.
  return Detect(inputImageData, results, resultsNum, detectMode);
}
}
