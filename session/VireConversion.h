// Pose conversions between the three frames of the system and the transform that ties the tracking engine's
// world to the geo-referenced world:
//   SLAM frame:  the tracking engine's world as the AR SDK reports it (engine pose, single precision,
//                left-handed, y up, metres);
//   UTM frame:   the cloud positioning frame (Posed, double precision; x easting, y northing, z height,
//                metres);
//   scene frame: where the virtual world is drawn (y up, the current site's 2D offset subtracted).
// Matrices act on column vectors (translation in column 3). A pose is read back from a matrix as position =
// column 3 and rotation = the look rotation of column 2 (forward) and column 1 (up).
//
// Threads: main thread (every caller runs there, so the static matrices need no lock).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/Matrix4x4d.h"
#include "foundation/Posed.h"
#include "platform/engine/Vector2.h"
#include "sdk/Pose.h"

namespace Virelia::Utility {

class VireConversion {
 public:
  using ErrorCallback = std::function<void(bool success)>;
  using Vps2SlamCallback = std::function<void(const Matrix4x4d& slamTimesCalibration,
                                              const Matrix4x4d& vpsInverse, const Matrix4x4d& vps2slam)>;
  using Vps2SlamPoseCallback = std::function<void(const Posed& vpsPosed, const Matrix4x4d& vps,
                                                  const Matrix4x4d& slam, const OrvaneARSDK::Pose& result)>;

  VireConversion() = default;

  // Aligns the SLAM frame to the UTM frame from one SLAM camera pose and the cloud's UTM pose of the same
  // moment; stores the SLAM-to-UTM transform Tga for every later SlamPose2VpsPose and returns a copy.
  // A SLAM pose that gives no finite transform (non-finite values) raises std::domain_error and leaves the
  // previous alignment in place.
  static Matrix4x4d calculateSlam2VpsTransform(const OrvaneARSDK::Pose& slamPose, const Posed& vpsPose);

  // The SLAM camera pose in the UTM frame through the transform of the last alignment. On a failure
  // (including a non-finite result) logs the error, calls `callback` with false when given and answers the
  // identity pose. Before the first alignment the answer is position 0 with the identity rotation.
  static Posed SlamPose2VpsPose(const OrvaneARSDK::Pose& slamPose, const ErrorCallback& callback = nullptr);

  // A UTM point (metres: easting, northing, height) in the scene frame of the site with 2D `offset` (UTM
  // metres, as the site offset is kept): (offset.x - easting, height, offset.y - northing), in double
  // precision. The one conversion of the system: world placement, route points and the camera pose use it.
  static Vector3d UtmToScene(const Vector3d& utm, platform::engine::Vector2 offset);

  // A UTM pose in the scene frame of the site with 2D `offset` (UTM metres), for the current screen
  // orientation: the scene position is UtmToScene of its position in landscape left, portrait and
  // landscape right (which only turn the camera about its view axis); any other orientation answers
  // position 0 with the identity rotation.
  static OrvaneARSDK::Pose VpsPose2VessaPose(const Posed& vpsPosed, platform::engine::Vector2 offset);

  // The calibrated path: UTM-to-SLAM transform through the fixed calibration matrix (no mirror step).
  static Matrix4x4d calculateVps2SlamTransform(const OrvaneARSDK::Pose& slamPose, const Posed& vpsPosed,
                                               const Vps2SlamCallback& callback = nullptr);
  static OrvaneARSDK::Pose VpsPose2SlamPose(const Posed& vpsPosed,
                                            const Vps2SlamPoseCallback& callback = nullptr);

  // One I420 picture (Y plane, then U and V planes of quarter size) as RGB bytes, row by row; none for a
  // null pointer. Reads width * height * 3 / 2 bytes from `pixelBuffer`.
  static std::optional<std::vector<std::uint8_t>> ConvertYUV420ToRGB88(std::int32_t width,
                                                                       std::int32_t height,
                                                                       const std::uint8_t* pixelBuffer,
                                                                       std::int32_t bufferSize);
  // The same conversion, mirrored left to right, written as "/YUV2RGB.png" in the app's data folder.
  static void _OnImageAvailable(std::int32_t width, std::int32_t height, const std::uint8_t* pixelBuffer,
                                std::int32_t bufferSize);

  // The fixed calibration matrix of the calibrated path.
  static const Matrix4x4d kCalibration;

  // SLAM-to-UTM transform of the last alignment (all zeros until the first one).
  static inline Matrix4x4d Tga;
  // The last camera pose converted to the UTM frame.
  static inline Matrix4x4d Tgc;
  // Calibrated path: UTM-to-SLAM transform, the last pose converted back, the calibration's inverse.
  static inline Matrix4x4d Tsg_;
  static inline Matrix4x4d Tslam;
  static inline Matrix4x4d Tcb;

  // Every matrix back to all zeros (a new app run, as each test is).
  static void ResetStatics();

  // --- Building blocks, public for the debug tools and tests ---
  // The camera matrix P of a SLAM pose: the engine pose mirrored into the frame the alignment works in.
  static Matrix4x4d SlamCameraMatrix(const OrvaneARSDK::Pose& slamPose);
  // The inverse of a rigid matrix [R | t] in closed form: [R^T | -R^T t].
  static Matrix4x4d RigidInverse(const Matrix4x4d& m);
  // Position = column 3, rotation = look rotation of columns 2 and 1 (identity when either axis is zero).
  static Posed ReadPose(const Matrix4x4d& m);
  static bool IsFinite(const Matrix4x4d& m);
};

}  // namespace Virelia::Utility
