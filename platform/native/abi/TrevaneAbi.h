// C ABI of the tracking engine ("orvane_trevane_ndk"), its render-thread plugin
// ("orvane_trevane_vessa_plugin") and the two Android NDK libraries ("camera2ndk", "mediandk"):
// opaque handle types, callback types, status codes and the plain records that cross the boundary.
// Shared by the SDK's bindings (through platform::native::TrevaneBindings) and by the stand-ins.
//
// Conventions of every call:
// - Handles are opaque pointers, nullptr for none. A session call takes the session first, then the
//   object, then inputs, then out parameters. Handles a call creates or acquires belong to the caller,
//   who releases each exactly once with its family's destroy/release call.
// - Buffers handed to the engine stay valid for the duration of the call only.
// - Texts the engine allocates (augmented image name, object name) are NUL-terminated 8-bit strings
//   allocated with malloc(); the caller copies them and frees the buffer with free().
// - Poses are right-handed in the engine's SLAM frame (metres); records are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// Opaque handles of the engine. Every trackable kind (plane, point, augmented image, object, face,
// body, hand) is reached through a VxArTrackable handle.
struct VxArSession;
struct VxArConfig;
struct VxArCameraConfig;
struct VxArFrame;
struct VxArCamera;
struct VxArCameraIntrinsics;
struct VxArPose;
struct VxArAnchor;
struct VxArAnchorList;
struct VxArTrackable;
struct VxArTrackableList;
struct VxArPointCloud;
struct VxArHitResult;
struct VxArHitResultList;
struct VxArLightEstimate;
struct VxArImage;
struct VxArImageMetadata;
struct VxArSegmentMask;
struct VxArFaceGeometry;
struct VxArFaceBlendShapes;
struct VxArAugmentedImageDatabase;
struct VxArSceneMesh;
// Android NDK objects as the engine hands them out (owned by the engine image / image metadata).
struct AImage;
struct ACameraMetadata;

extern "C" {
// Notify function registered with VxArSession_setNotifyDataCallback; called on an engine thread with
// (event id, descriptor size in bytes, data pointer valid for the duration of the call).
typedef void (*VxArNotifyDataCallback)(int32_t eventId, int32_t descSize, const void* data);
// Render event function of the plugin; event id 1 makes the render thread produce the next frame.
typedef void (*VxRenderEventFunc)(int32_t eventId);
}

namespace platform::native {

// Library names as passed to the loader (file lib<name>.so).
inline constexpr const char* kTrevaneEngineLibrary = "orvane_trevane_ndk";
inline constexpr const char* kTrevanePluginLibrary = "orvane_trevane_vessa_plugin";
inline constexpr const char* kCameraNdkLibrary = "camera2ndk";
inline constexpr const char* kMediaNdkLibrary = "mediandk";

// Status of the engine calls that return one.
enum NDKARStatus : int32_t {
  VXAR_SUCCESS = 0,
  VXAR_ERROR_INVALID_ARGUMENT = -1,
  VXAR_ERROR_FATAL = -2,
  VXAR_ERROR_SESSION_PAUSED = -3,
  VXAR_ERROR_SESSION_NOT_PAUSED = -4,
  VXAR_ERROR_NOT_TRACKING = -5,
  VXAR_ERROR_TEXTURE_NOT_SET = -6,
  VXAR_ERROR_MISSING_GL_CONTEXT = -7,
  VXAR_ERROR_UNSUPPORTED_CONFIGURATION = -8,
  VXAR_ERROR_CAMERA_PERMISSION_NOT_GRANTED = -9,
  VXAR_ERROR_DEADLINE_EXCEEDED = -10,
  VXAR_ERROR_RESOURCE_EXHAUSTED = -11,
  VXAR_ERROR_NOT_YET_AVAILABLE = -12,
  VXAR_ERROR_CAMERA_NOT_AVAILABLE = -13,
  VXAR_UNAVAILABLE_AREXECUTOR_NOT_INSTALLED = -100,
  VXAR_UNAVAILABLE_DEVICE_NOT_COMPATIBLE = -101,
  VXAR_UNAVAILABLE_APK_TOO_OLD = -103,
  VXAR_UNAVAILABLE_SDK_TOO_OLD = -104,
  VXAR_UNAVAILABLE_USER_DECLINED_INSTALLATION = -105,
  VXAR_UNAVAILABLE_ZELK_NOT_CAPABLE = -1000,
  VXAR_UNAVAILABLE_CONNECT_SERVER_TIME_OUT = -1001,
};

// Notify event ids.
inline constexpr int32_t kNotifySlamState = 2;         // one int32: the reason to ask for a cloud pose (0..3)
inline constexpr int32_t kNotifyOnlineIntrinsics = 3;  // NDKCameraIntrinsics
inline constexpr int32_t kNotifyMaskInfo = 4;          // NDKSegMaskInfo

// Render event id that produces the next frame.
inline constexpr int32_t kRenderEventUpdateFrame = 1;

// Entity types of VxArSession_loadEntityModel.
inline constexpr int32_t kEntity3DTracking = 0;  // 3D object recognition database
inline constexpr int32_t kEntitySegMask = 1;     // segmentation model
inline constexpr int32_t kEntitySlamVps = 2;     // SlamVpsCouplingRecord (exactly 320 bytes)

// Config enable items (bits of VxArConfig_setEnableItem) and semantic mode.
inline constexpr uint64_t kEnableItemDepth = 1;
inline constexpr uint64_t kEnableItemMask = 2;
inline constexpr uint64_t kEnableItemMesh = 4;
inline constexpr uint64_t kEnableItemHealth = 64;
inline constexpr uint64_t kEnableItemObjectRecognition = 256;
inline constexpr uint64_t kEnableItemVpsScene = 512;
inline constexpr int32_t kSemanticModePlane = 1;

// AR type bits (VxArConfig_setArType).
inline constexpr int32_t kArTypeWorld = 1;
inline constexpr int32_t kArTypeBody = 2;
inline constexpr int32_t kArTypeHand = 4;
inline constexpr int32_t kArTypeFace = 16;
inline constexpr int32_t kArTypeImage = 128;

// Camera tracking states.
inline constexpr int32_t kTrackingStateTracking = 0;
inline constexpr int32_t kTrackingStatePaused = 1;
inline constexpr int32_t kTrackingStateStopped = 2;

// Trackable type codes (filter BaseTrackable lists every type).
inline constexpr int32_t kTrackableInvalid = 0;
inline constexpr int32_t kTrackableBase = 0x41520100;
inline constexpr int32_t kTrackablePlane = 0x41520101;
inline constexpr int32_t kTrackablePoint = 0x41520102;
inline constexpr int32_t kTrackableAugmentedImage = 0x41520104;
inline constexpr int32_t kTrackableHand = 0x50000000;
inline constexpr int32_t kTrackableBody = 0x50000001;
inline constexpr int32_t kTrackableFace = 0x50000002;
inline constexpr int32_t kTrackableObject = 0x50000005;

// Availability, install status and engine selection.
inline constexpr int32_t kEngineOrvaneTrevane = 1;
inline constexpr int32_t kInstallStatusInstalled = 0;
inline constexpr int32_t kInstallStatusRequested = 1;
inline constexpr int32_t kAvailabilityUnknownError = 0;
inline constexpr int32_t kAvailabilitySupportedNotInstalled = 201;
inline constexpr int32_t kAvailabilitySupportedApkTooOld = 202;
inline constexpr int32_t kAvailabilitySupportedInstalled = 203;

// NDK media image formats and statuses.
inline constexpr int32_t kImageFormatYuv420888 = 0x23;
inline constexpr int32_t kImageFormatDepth16 = 0x44363159;
inline constexpr int32_t kMediaOk = 0;
inline constexpr int32_t kMediaErrorInvalidParameter = -10000;

// NDK camera metadata types and statuses.
enum NdkCameraMetadataType : int32_t {
  Byte = 0,
  Int32 = 1,
  Float = 2,
  Int64 = 3,
  Double = 4,
  Rational = 5,
  NumTypes = 6
};
enum NdkCameraStatus : int32_t {
  Ok = 0,
  ErrorBase = -10000,
  ErrorUnknown = -10000,
  ErrorInvalidParameter = -10001,
  ErrorMetadataNotFound = -10004,
};

// Native pose record (28 bytes): rotation quaternion first (w last), then translation.
struct NDKPoseData {
  float Qx, Qy, Qz, Qw;
  float Tx, Ty, Tz;
};
static_assert(sizeof(NDKPoseData) == 28);
static_assert(offsetof(NDKPoseData, Qx) == 0 && offsetof(NDKPoseData, Qw) == 12);
static_assert(offsetof(NDKPoseData, Tx) == 16 && offsetof(NDKPoseData, Tz) == 24);

// Native double pose record (56 bytes): the same seven fields as float64.
struct NDKPoseDoubleData {
  double Qx, Qy, Qz, Qw;
  double Tx, Ty, Tz;
};
static_assert(sizeof(NDKPoseDoubleData) == 56);
static_assert(offsetof(NDKPoseDoubleData, Qw) == 24 && offsetof(NDKPoseDoubleData, Tx) == 32);
static_assert(offsetof(NDKPoseDoubleData, Tz) == 48);

// Online camera intrinsics of notify event 3 (80 bytes); pixels of the CPU camera image.
struct NDKCameraIntrinsics {
  int32_t width;
  int32_t height;
  double fx, fy, cx, cy;
  double distortion[5];
};
static_assert(sizeof(NDKCameraIntrinsics) == 80);
static_assert(offsetof(NDKCameraIntrinsics, height) == 4 && offsetof(NDKCameraIntrinsics, fx) == 8);
static_assert(offsetof(NDKCameraIntrinsics, fy) == 16 && offsetof(NDKCameraIntrinsics, cx) == 24);
static_assert(offsetof(NDKCameraIntrinsics, cy) == 32 && offsetof(NDKCameraIntrinsics, distortion) == 40);

// Segmentation mask description of notify event 4 (20 bytes).
struct NDKSegMaskInfo {
  int32_t width;
  int32_t height;
  int32_t stride;
  int32_t channel;
  int32_t bufferSize;
};
static_assert(sizeof(NDKSegMaskInfo) == 20);
static_assert(offsetof(NDKSegMaskInfo, stride) == 8 && offsetof(NDKSegMaskInfo, bufferSize) == 16);

// Rational value of camera metadata (8 bytes).
struct NdkCameraMetadataRational {
  int32_t Numerator;
  int32_t Denominator;
};
static_assert(sizeof(NdkCameraMetadataRational) == 8);

// Constant metadata entry filled by ACameraMetadata_getConstEntry (24 bytes). Type is the NDK's one-byte
// type (NdkCameraMetadataType); the three bytes after it are padding whose content the NDK leaves undefined,
// so a reader takes the type byte alone. Values lie back to back at Value.
struct NdkCameraMetadata {
  int32_t Tag;
  uint8_t Type;
  uint8_t TypePadding[3];
  int32_t Count;
  int32_t Reserved;
  const void* Value;
};
static_assert(sizeof(NdkCameraMetadata) == 24);
static_assert(offsetof(NdkCameraMetadata, Type) == 4 && offsetof(NdkCameraMetadata, TypePadding) == 5);
static_assert(offsetof(NdkCameraMetadata, Count) == 8 && offsetof(NdkCameraMetadata, Value) == 16);

// Camera metadata tags the stand-in engine answers (Android NDK numbers: section << 16 | index).
inline constexpr uint32_t kTagColorCorrectionTransform = 0x00001;  // rational, 9 values
inline constexpr uint32_t kTagJpegGpsCoordinates = 0x70000;        // double, 3 values
inline constexpr uint32_t kTagLensAperture = 0x80000;              // float
inline constexpr uint32_t kTagSensorExposureTime = 0xE0000;        // int64, ns
inline constexpr uint32_t kTagSensorSensitivity = 0xE0002;         // int32, ISO
inline constexpr uint32_t kTagSensorTimestamp = 0xE0010;           // int64, ns

// Three doubles of a 3x3 matrix row by row (72 bytes).
struct VPSNoiseRecord {
  double r11, r12, r13, r21, r22, r23, r31, r32, r33;
};
static_assert(sizeof(VPSNoiseRecord) == 72);

// The SLAM-VPS coupling record loaded as entity type 2 (exactly 320 bytes, natural alignment).
// Cloud pose in UTM (metres, w first), SLAM camera pose as the SDK reports it (left-handed engine pose,
// w first), time stamps in seconds.
struct SlamVpsCouplingRecord {
  double uploadtTimestamps;               // 0
  double downloadTimestamps;              // 8
  double quorQw, quorQx, quorQy, quorQz;  // 16..40
  double quorX, quorY, quorZ;             // 48..64
  float slamQw, slamQx, slamQy, slamQz;   // 72..84
  float slamX, slamY, slamZ;              // 88..96
  int32_t couplingType;                   // 100
  int32_t sourceType;                     // 104
  int32_t reserved0;                      // 108
  VPSNoiseRecord vpsPosturetNoise;        // 112
  VPSNoiseRecord vpsPositionNoise;        // 184
  int32_t vpsInliner;                     // 256
  int32_t reserved1;                      // 260
  uint64_t vpsKeypoint;                   // 264, pointer-sized, always 0
  double coefficientX;                    // 272
  double coefficientY;                    // 280
  int32_t descriptorDim;                  // 288
  int32_t reserved2;                      // 292
  uint64_t vpsDescriptor;                 // 296
  uint64_t vpsSegmask;                    // 304
  float reprojectionError;                // 312
  int32_t reserved3;                      // 316
};
static_assert(sizeof(SlamVpsCouplingRecord) == 320);
static_assert(offsetof(SlamVpsCouplingRecord, quorQw) == 16 && offsetof(SlamVpsCouplingRecord, quorX) == 48);
static_assert(offsetof(SlamVpsCouplingRecord, slamQw) == 72 && offsetof(SlamVpsCouplingRecord, slamX) == 88);
static_assert(offsetof(SlamVpsCouplingRecord, couplingType) == 100);
static_assert(offsetof(SlamVpsCouplingRecord, sourceType) == 104);
static_assert(offsetof(SlamVpsCouplingRecord, vpsPosturetNoise) == 112);
static_assert(offsetof(SlamVpsCouplingRecord, vpsPositionNoise) == 184);
static_assert(offsetof(SlamVpsCouplingRecord, vpsInliner) == 256);
static_assert(offsetof(SlamVpsCouplingRecord, vpsKeypoint) == 264);
static_assert(offsetof(SlamVpsCouplingRecord, descriptorDim) == 288);
static_assert(offsetof(SlamVpsCouplingRecord, vpsDescriptor) == 296);
static_assert(offsetof(SlamVpsCouplingRecord, vpsSegmask) == 304);
static_assert(offsetof(SlamVpsCouplingRecord, reprojectionError) == 312);

}  // namespace platform::native
