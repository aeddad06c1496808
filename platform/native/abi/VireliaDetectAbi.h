// C ABI of the on-device 2D detector library "VireliaDetect": the input image record, the result record of
// up to kVireliaDetectMaxResults boxes, and the calls. Shared by the system's binding and by the stand-in.
// Records are little-endian with natural alignment.
//
// Conventions:
// - A status answer of 0 means success; a negative answer is a refusal that wrote nothing.
// - The library checks every size it is given (the image's length against width * height * 3 / 2, the
//   frame's sides, the output size, the class count, the count it is handed) and refuses a wrong one with
//   kVireliaDetectBadSize, naming it on its error stream.
// - Boxes are given in the output space set by setOutputSize: the image turned by `orientation` degrees
//   (counter-clockwise, a multiple of 90 after rounding: the camera rolled by it sees the scene turned the
//   other way) and scaled to the output size; x, y its top-left corner.
// - multiObjectsDetectNV21 writes at most kVireliaDetectMaxResults entries and their number to resultsNum.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct INPUT_IMAGE_DATA {
  uint8_t* data;        // NV21: the full-resolution Y plane, then the interleaved V/U plane
  int32_t length;       // width * height * 3 / 2
  int32_t width;        // pixels
  int32_t height;       // pixels
  int32_t orientation;  // degrees the image is turned for display (the AR camera's roll, truncated)
};

struct OBJ_RECT {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

struct MultiObjectResult {
  OBJ_RECT objRects[20];
  int32_t trackID[20];
  int32_t classID[20];
};

int32_t getModInstance();
void destroyModInstance();
int32_t loadCambricon(const char* model_path, int32_t detectMode, int32_t modelClasses);
void unloadCambricon();
void setOutputSize(int32_t w, int32_t h);
int32_t multiObjectsDetectNV21(INPUT_IMAGE_DATA* inputImageData, MultiObjectResult* results,
                               int32_t* resultsNum, int32_t detectMode);
int32_t multiObjectsDetect(INPUT_IMAGE_DATA* inputImageData, MultiObjectResult* results, int32_t* resultsNum,
                           int32_t detectMode);
}

static_assert(sizeof(void*) == 8, "the detector's records are laid out for 64-bit pointers");
static_assert(sizeof(INPUT_IMAGE_DATA) == 24);
static_assert(offsetof(INPUT_IMAGE_DATA, data) == 0);
static_assert(offsetof(INPUT_IMAGE_DATA, length) == 8);
static_assert(offsetof(INPUT_IMAGE_DATA, width) == 12);
static_assert(offsetof(INPUT_IMAGE_DATA, height) == 16);
static_assert(offsetof(INPUT_IMAGE_DATA, orientation) == 20);
static_assert(sizeof(OBJ_RECT) == 16);
static_assert(offsetof(OBJ_RECT, y) == 4);
static_assert(offsetof(OBJ_RECT, width) == 8);
static_assert(offsetof(OBJ_RECT, height) == 12);
static_assert(sizeof(MultiObjectResult) == 480);
static_assert(offsetof(MultiObjectResult, objRects) == 0);
static_assert(offsetof(MultiObjectResult, trackID) == 320);
static_assert(offsetof(MultiObjectResult, classID) == 400);

namespace platform::native {
inline constexpr const char* kVireliaDetectLibrary = "VireliaDetect";
inline constexpr int32_t kVireliaDetectMaxResults = 20;
// Refusals of the library (negative).
inline constexpr int32_t kVireliaDetectNotLoaded = -1;  // no instance, or no model loaded
inline constexpr int32_t kVireliaDetectBadSize = -2;    // a size or count that does not match
inline constexpr int32_t kVireliaDetectBadModel = -3;   // a model file that is missing or not a model
// The model file (our own text format), one item a line:
//   "VIRELIA-DETECT-MODEL 1"
//   "classes <n>"                         the number of classes, 1..4096
//   "class <id> <y> <u> <v>"              a class's colour in the frame (0..255 each), id below n
}  // namespace platform::native
