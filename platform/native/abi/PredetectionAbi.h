// C ABI of the on-device pre-detection library "predetection": the init parameter block, the input
// and output records of one frame check, and the three calls. Shared by the system's binding and by
// the stand-in. Records are little-endian with natural alignment; booleans are 32-bit 0 or 1 and
// reserved fields are alignment gaps written as 0.
//
// Conventions:
// - Every call checks the sizes it is given (block sizes, frame size and stride) and answers an
//   error (negative) rather than reading or writing past them.
// - predetectionProcess answers 1 when the frame passes; then the JPEG of the frame is in imgJpg
//   (imgJpgSize bytes) and the label mask in imgMask (maskSize bytes), each at most
//   width * height bytes, the size of the two blocks the caller provides. Any other non-negative
//   answer is a rejection with a tip code 1..10 in quorErrorRet.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque handle of an initialised pre-detector.
typedef void* PredetectionHandle;

struct PredetectionInitParams {
  const char* skylineCodeFilePath;  // NUL-terminated 8-bit path
  const char* clPath;               // NUL-terminated 8-bit path of the model file
};

// The thresholds of one check.
struct PredetectionGlobalVpsData {
  int32_t lbsEmv;
  int32_t reserved0;
  double pitchThre;  // degrees
  double rollThre;   // degrees
  double distanceThre;
  double peopleThre;  // shares 0..1 from here on
  double plantThre;
  double buildThre;
  double edgeThre;
  double peoplePlantThre;
  double grayRatioThre;
  int32_t judgeMeanDepthFromSlam;  // bool32: the SLAM points were far enough and numerous enough
  int32_t reserved1;
};

// One camera frame: width * height * 3 / 2 bytes of NV21 (Y plane, then interleaved V/U).
struct PredetectionFrame {
  uint8_t* yuvdata;
  int32_t width;
  int32_t height;
  int32_t stride;  // = width
  int32_t frameIdx;
};

struct LodVpsPreProInput {
  int32_t serverMode;
  int32_t reserved0;
  PredetectionGlobalVpsData qUorData;
  int32_t triggleReLoc;
  int32_t reserved1;
  uint64_t timestamp;  // frame time stamp, ns
  uint64_t timestampms;
  PredetectionFrame inputFrame;
  int32_t imageAngle;
  int32_t reserved2;
  double cameraFx, cameraFy, cameraCx, cameraCy;  // pixels
  int32_t gpsValid;                               // bool32
  int32_t reserved3;
  uint64_t gpsTimestamp;
  double gpsLon, gpsLat, gpsAlt, gpsAcc;  // degrees, degrees, metres, metres
  int32_t isIndoor;
  int32_t indoorScore;
  double sensorQx, sensorQy, sensorQz, sensorQw;
  double sensorAcc;
  double sensorGravityX, sensorGravityY, sensorGravityZ;  // m/s^2, device frame
  double sensorMagX, sensorMagY, sensorMagZ;
  int32_t arValid;    // bool32
  int32_t arPosInit;  // bool32
  int32_t arMode;
  int32_t arIndex;
  double arX, arY, arZ;                    // SLAM camera position, metres
  double arQx, arQy, arQz, arQw;           // SLAM camera rotation
  double arGlobalX, arGlobalY, arGlobalZ;  // UTM position while tracking, else 0
  double arGlobalZone;
  double arGlobalQx, arGlobalQy, arGlobalQz, arGlobalQw;
};

struct LodVpsPreProOutput {
  uint64_t timestamp;
  int32_t requestCode;
  int32_t positionCode;
  int32_t steadyCode;
  int32_t pitchCode;
  int32_t headingCode;
  int32_t resultSubCode;
  int32_t quorErrorRet;  // tip code 1..10 of a rejected frame
  int32_t reserved0;
  uint8_t* imgJpg;  // caller's block of width * height bytes
  int32_t imgJpgSize;
  int32_t reserved1;
  uint8_t* imgMask;  // caller's block of width * height bytes
  int32_t maskSize;
  int32_t reserved2;
};

// 0 on success; writes the handle.
int32_t predetectionInit(PredetectionHandle* handle, const PredetectionInitParams* params,
                         int32_t paramsSize);
int32_t predetectionProcess(PredetectionHandle handle, LodVpsPreProInput* input, int32_t inputSize,
                            LodVpsPreProOutput* output, int32_t outputSize, int32_t processMode);
int32_t predetectionDestory();
}

static_assert(sizeof(void*) == 8, "the pre-detection records are laid out for 64-bit pointers");
static_assert(sizeof(PredetectionInitParams) == 16);
static_assert(offsetof(PredetectionInitParams, clPath) == 8);
static_assert(sizeof(PredetectionGlobalVpsData) == 88);
static_assert(offsetof(PredetectionGlobalVpsData, pitchThre) == 8);
static_assert(offsetof(PredetectionGlobalVpsData, grayRatioThre) == 72);
static_assert(offsetof(PredetectionGlobalVpsData, judgeMeanDepthFromSlam) == 80);
static_assert(sizeof(PredetectionFrame) == 24);
static_assert(offsetof(PredetectionFrame, width) == 8);
static_assert(offsetof(PredetectionFrame, frameIdx) == 20);
static_assert(sizeof(LodVpsPreProInput) == 464);
static_assert(offsetof(LodVpsPreProInput, qUorData) == 8);
static_assert(offsetof(LodVpsPreProInput, triggleReLoc) == 96);
static_assert(offsetof(LodVpsPreProInput, timestamp) == 104);
static_assert(offsetof(LodVpsPreProInput, timestampms) == 112);
static_assert(offsetof(LodVpsPreProInput, inputFrame) == 120);
static_assert(offsetof(LodVpsPreProInput, imageAngle) == 144);
static_assert(offsetof(LodVpsPreProInput, cameraFx) == 152);
static_assert(offsetof(LodVpsPreProInput, cameraCy) == 176);
static_assert(offsetof(LodVpsPreProInput, gpsValid) == 184);
static_assert(offsetof(LodVpsPreProInput, gpsTimestamp) == 192);
static_assert(offsetof(LodVpsPreProInput, gpsAcc) == 224);
static_assert(offsetof(LodVpsPreProInput, isIndoor) == 232);
static_assert(offsetof(LodVpsPreProInput, indoorScore) == 236);
static_assert(offsetof(LodVpsPreProInput, sensorQx) == 240);
static_assert(offsetof(LodVpsPreProInput, sensorAcc) == 272);
static_assert(offsetof(LodVpsPreProInput, sensorGravityX) == 280);
static_assert(offsetof(LodVpsPreProInput, sensorMagX) == 304);
static_assert(offsetof(LodVpsPreProInput, arValid) == 328);
static_assert(offsetof(LodVpsPreProInput, arPosInit) == 332);
static_assert(offsetof(LodVpsPreProInput, arMode) == 336);
static_assert(offsetof(LodVpsPreProInput, arIndex) == 340);
static_assert(offsetof(LodVpsPreProInput, arX) == 344);
static_assert(offsetof(LodVpsPreProInput, arQx) == 368);
static_assert(offsetof(LodVpsPreProInput, arGlobalX) == 400);
static_assert(offsetof(LodVpsPreProInput, arGlobalZone) == 424);
static_assert(offsetof(LodVpsPreProInput, arGlobalQx) == 432);
static_assert(sizeof(LodVpsPreProOutput) == 72);
static_assert(offsetof(LodVpsPreProOutput, requestCode) == 8);
static_assert(offsetof(LodVpsPreProOutput, resultSubCode) == 28);
static_assert(offsetof(LodVpsPreProOutput, quorErrorRet) == 32);
static_assert(offsetof(LodVpsPreProOutput, imgJpg) == 40);
static_assert(offsetof(LodVpsPreProOutput, imgJpgSize) == 48);
static_assert(offsetof(LodVpsPreProOutput, imgMask) == 56);
static_assert(offsetof(LodVpsPreProOutput, maskSize) == 64);

namespace platform::native {
inline constexpr const char* kPredetectionLibrary = "predetection";
inline constexpr int32_t kPredetectionInitParamsSize = 16;
inline constexpr int32_t kPredetectionInputSize = 464;
inline constexpr int32_t kPredetectionOutputSize = 72;
// Answer of predetectionProcess for a frame that passed.
inline constexpr int32_t kPredetectionPassed = 1;
// Error answers of the library (negative): a bad or missing handle, a size that does not match,
// an output that would not fit its block.
inline constexpr int32_t kPredetectionBadHandle = -1;
inline constexpr int32_t kPredetectionBadSize = -2;
inline constexpr int32_t kPredetectionNoRoom = -3;
}  // namespace platform::native
