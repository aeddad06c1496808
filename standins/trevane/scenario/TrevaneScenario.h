// The "engine" section of a scenario file, as the tracking-engine stand-in plays it: the phone's
// ground-truth trajectory in UTM, the SLAM frame's origin, drift, tracking-state timeline, reason
// events, intrinsics, capabilities, install flow and the synthetic scene. Immutable once parsed;
// shared between threads as std::shared_ptr<const TrevaneScenario>.
//
// Frames (all metres, seconds from the first produced frame):
// - UTM: x east, y north, z height. Ground-truth camera poses use camera axes x right, y down,
//   z forward (optical axis).
// - SLAM: the engine's right-handed frame, y up, the camera's axes x right, y up, z backwards.
//   slamOrigin is the UTM pose of the SLAM frame: its -z axis points to yawDeg (clockwise from north).
//   A SLAM camera pose N relates to the UTM ground truth G as N = slamOrigin^-1 * G * Rx(180 deg).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/JsonShape.h"
#include "standins/trevane/scenario/PoseMath.h"
#include "standins/trevane/scenario/SyntheticScene.h"

namespace standin::trevane {

// Size of the camera texture the engine streams its camera picture into every frame: a low-resolution
// stream of the camera's whole view (the camera image and the HD preview image are drawn only when asked
// for) (VxArCameraConfig_getTextureDimensions); a body's mask buffers hold one value per pixel of it.
inline constexpr int32_t kCameraTextureWidth = 320;
inline constexpr int32_t kCameraTextureHeight = 240;

class TrevaneScenario {
 public:
  struct Key {
    double t = 0;         // seconds
    Vec3 position;        // UTM
    double yawDeg = 0;    // heading of the optical axis, clockwise from north
    double pitchDeg = 0;  // elevation of the optical axis above the horizon
    double rollDeg = 0;   // about the optical axis, positive lifts the image's right side
  };
  struct StateSpan {
    double from = 0;
    int32_t state = 0;  // 0 TRACKING, 1 PAUSED, 2 STOPPED
  };
  struct ReasonEvent {
    double t = 0;
    int32_t reason = 0;  // 0 SHADE, 1 SHAKE, 2 RESUME, 3 FAST_MOTION
  };
  // One step of the install flow: status < 0 is an error code; otherwise installStatus is answered.
  struct InstallStep {
    int32_t status = 0;
    int32_t installStatus = 0;  // 0 INSTALLED, 1 INSTALL_REQUESTED
  };

  // The built-in scenario (a short walk towards a building), used until one is loaded.
  static std::shared_ptr<const TrevaneScenario> Default();
  // Parses a whole scenario file (an object; the "engine" section and the site's location are read, missing
  // keys keep their defaults; other sections belong to other readers). Throws std::runtime_error with a
  // message naming the key path of a value the engine cannot play ("engine.trajectory[0].yawDeg: expected a
  // number", "engine.trackingLoss[0].to: must be later than from", "engine.drift.gain: unknown key").
  static std::shared_ptr<const TrevaneScenario> Parse(const std::string& jsonText);
  // The keys the engine reads, with their types and ranges: all of "engine", the location of "site".
  static const platform::io::JsonShape& Keys();

  // Ground-truth camera pose in UTM at time t (camera axes x right, y down, z forward).
  Rigid GroundTruth(double t) const;
  // UTM pose of the SLAM frame's origin (x, y, z axes of the SLAM frame in UTM).
  const Rigid& slamOrigin() const { return slamOrigin_; }
  // The documented conversion from a UTM camera pose to the SLAM camera pose without drift.
  Rigid UtmToSlamCamera(const Rigid& utmCamera) const;
  Rigid SlamToUtmCamera(const Rigid& slamCamera) const;
  int32_t TrackingStateAt(double t) const;

  double frameRate = 30;
  int64_t startTimestampNs = 1'000'000'000;
  std::vector<Key> trajectory;
  double driftPositionPerMetre = 0.01;                  // metres of position drift per metre walked
  double driftYawDegPerMetre = 0.1;                     // degrees of yaw drift per metre walked
  Vec3 driftDirection{1, 0, 0};                         // SLAM-frame direction of the position drift (unit)
  double couplingGain = 1.0;                            // share of the error a coupling record removes (0..1)
  std::vector<StateSpan> tracking;                      // state from each span's start on
  std::vector<std::pair<double, double>> trackingLoss;  // [from, to) spans reported PAUSED
  std::vector<ReasonEvent> reasons;
  // Intrinsics of the 640x480 camera image (pixels) and five distortion values.
  double fx = 500, fy = 500, cx = 320, cy = 240;
  std::array<double, 5> distortion{0.05, -0.01, 0.0, 0.0, 0.0};
  // Intrinsics of the 240x180 depth image (pixels): fx, fy, cx, cy of the phone's depth camera.
  std::array<double, 4> depthIntrinsics{190.48125, 190.05032, 117.859085, 89.97056};
  int32_t onlineIntrinsicsEveryFrames = 30;        // 0: never
  uint64_t capabilities = 1 | 2 | 64 | 256 | 512;  // enable items the engine supports (no mesh)
  int32_t mappingState = 1;                        // EXTENDING
  int32_t alignState = 0;                          // NONE
  float lightIntensity = 0.8f;
  std::array<int32_t, 5> maskInfo{320, 240, 320, 1, 320 * 240};  // width, height, stride, channel, bufferSize
  int32_t availableEngines = 1;
  int32_t availability = 203;  // answered once installed
  std::vector<InstallStep> install{{0, 0}};
  // The display-oriented pose: the sensor camera's own pose ("sensor"), or turned upright on the display
  // ("rotate").
  bool displayPoseFollowsRotation = false;
  int32_t pointCloudMaxPoints = 300;
  // The engine's 3D recognition of the scene's recognisables (TrackableApi.cpp): an object is recognised
  // while at least minVisibleShare of it shows in the camera picture (SyntheticScene::Seen), and the pose it
  // answers is its own estimate: the object as the camera sees it, with an error drawn for every frame from
  // `seed`. Its standard deviation, in metres, is positionErrorPerMetre times the distance over the square
  // root of the share in view, across the line of sight (each way), twice that along it; the object's turn
  // about the vertical errs by yawErrorDegPerMetre times the same.
  struct RecognitionModel {
    double minVisibleShare = 0.3;
    double positionErrorPerMetre = 0.01;
    double yawErrorDegPerMetre = 0.2;
    uint64_t seed = 1;
  };
  RecognitionModel recognition;
  // Trackables, in the SLAM frame (metres), timed by the session's frame index (0 for its first frame).
  // A plane is listed from appearFrame on, grows by growPerFrame on each extent every frame up to
  // growUntilFrame (-1: while it is not subsumed), and at subsumedFrame (-1: never) stops, merged into the
  // plane at index subsumedBy. Its polygon is an ellipse of polygonVertices vertices inscribed in its
  // extents. A point is listed from appearFrame on and never moves.
  struct PlaneScript {
    int64_t appearFrame = 3;
    int64_t growUntilFrame = -1;
    int64_t subsumedFrame = -1;
    int32_t subsumedBy = -1;
    Vec3 center;
    double yawDeg = 0;  // about the SLAM y axis
    int32_t type = 0;   // 0 horizontal upward, 1 horizontal downward, 2 vertical (faces +z before yaw)
    int32_t label = 2;  // semantic label (2 floor)
    double extentX = 1, extentZ = 1;
    double growPerFrame = 0;
    int32_t polygonVertices = 8;
  };
  struct PointScript {
    int64_t appearFrame = 0;
    Vec3 position;
  };
  std::vector<PlaneScript> planes;
  std::vector<PointScript> points;
  // The other kinds (TrackedKinds.cpp parses them): each is listed from appearFrame on until lostFrame (-1:
  // never), from which it reads STOPPED. The arrays are what the engine hands out, already in its layout.
  // An augmented image is listed only while the session's configuration holds an image database naming it;
  // an object only while object recognition (enable item 256) is accepted and an object database (entity
  // type 0) is loaded; a face, body or hand only while the configuration's AR type has its bit (16, 2, 4).
  struct ImageScript {
    std::string name;
    int64_t appearFrame = 0, lostFrame = -1;
    Vec3 center;
    double yawDeg = 0;
    double extentX = 0.5, extentZ = 0.5;
  };
  struct ObjectScript {
    std::string name;
    int32_t index = 0;  // 1-based index in the recognition database (default: its position + 1)
    int64_t appearFrame = 0, lostFrame = -1;
    Vec3 center;
    double yawDeg = 0;
  };
  struct FaceScript {
    int64_t appearFrame = 0, lostFrame = -1;
    Vec3 center;  // pose translation as the engine reports it
    double yawDeg = 0;
    std::vector<float> vertices, texCoords;  // x, y, z / u, v
    std::vector<int32_t> triangleIndices, triangleLabels;
    std::vector<int32_t> blendShapeTypes;
    std::vector<float> blendShapeWeights;  // as many as types
    std::vector<int32_t> parameterTypes;   // health values (trackable parameters)
    std::vector<float> parameterValues;    // as many as types
  };
  struct BodyScript {
    int64_t appearFrame = 0, lostFrame = -1;
    int32_t action = 0;
    int32_t coordinateSystem = 3;  // 3D camera
    std::vector<int32_t> skeletonTypes, exist2D, exist3D, connections;
    std::vector<float> points2D, points3D, confidence;  // triples, triples, one per point
    std::vector<float> maskConfidence;                  // one per camera-texture pixel, row by row
    std::vector<int16_t> maskDepth;                     // the same, millimetres
  };
  struct HandScript {
    int64_t appearFrame = 0, lostFrame = -1;
    int32_t handType = 0, gestureType = 1;
    int32_t gestureCoordinateSystem = 2, skeletonCoordinateSystem = 3;
    std::vector<float> box, center, orientation;  // 2 corners of 3 floats, 3 floats, 4 floats
    std::vector<int32_t> actions, skeletonTypes, connections;
    std::vector<float> skeleton;  // triples
  };
  std::vector<ImageScript> images;
  std::vector<ObjectScript> objects;
  std::vector<FaceScript> faces;
  std::vector<BodyScript> bodies;
  std::vector<HandScript> hands;
  SyntheticScene scene;
  // The site's reference point from the shared "site" section (degrees, metres): the GPS tag of the
  // camera metadata.
  double siteLatitude = 31.2304, siteLongitude = 121.4737, siteAltitude = 4.0;

 private:
  Rigid slamOrigin_;
};

}  // namespace standin::trevane
