// Static helpers of the AR session: filling the sensor, pose and camera fields of a localisation request,
// the screen orientation and automatic-rotation switches used by the host's rotation command and by the
// screen recording, and a small pool of shared render textures for the photo and recording tools.
//
// Threads: main thread (they read the session status, change the platform's screen settings and own render
// textures; the pool has no lock).
#pragma once

#include <memory>
#include <vector>

#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "platform/render/RenderTexture.h"
#include "sdk/Pose.h"
#include "session/QuorData.h"
#include "session/SlamCameraIntrinsics.h"

namespace Virelia::Utility {

class VireliaUtil {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { textureList.clear(); }
  VireliaUtil() = delete;

  using RenderTexturePtr = std::shared_ptr<platform::render::RenderTexture>;

  // Fills the camera, GPS, LBS, SLAM, second-SLAM and IMU groups of `record` (numbers as decimal text,
  // single values with 7 and doubles with 15 significant digits); every other field is left as it is.
  // Poses are engine poses (metres); orientation in degrees; the rotation vector's mX, mY, mZ, mX2 are the
  // quaternion x, y, z, w and mY2 its heading accuracy. With lbs_version above 1 the floor and building come
  // from the GPS record.
  static void SetQuorData(Virelia::QuorModule::QuorData& record,
                          const Virelia::Trevane::SlamCameraIntrinsics& cameraIntrinsics,
                          const OrvaneARSDK::Pose& slamPose, const Virelia::VxApi::VxGPSLocation& gps,
                          const Virelia::VxApi::VxLbsEvent& lbs,
                          const Virelia::VxApi::VxOrientation& orientation,
                          const Virelia::VxApi::VxSensorEvent& rotationVector, int lbs_version,
                          const OrvaneARSDK::Pose& slamPose2);

  // Auto-rotation to landscape left/right and portrait off; the orientation is unchanged.
  static void DisableScreenAutoRotation();
  // Auto-rotation to landscape left/right and portrait on, upside down off; the orientation is unchanged.
  static void RestoreScreenAutoRotation();
  // Portrait first, then every auto-rotation off.
  static void SetScreenOrientationPortrait();
  // Landscape left first, then every auto-rotation off.
  static void SetScreenOrientationLanscape();
  // Auto-rotation to landscape left/right and portrait on, upside down off, then automatic rotation.
  static void SetScreenOrientationAuto();

  // --- Shared render textures (colour, default format, no depth). A texture handed out stays in the pool
  // and is handed to anyone asking for the same size. ---
  // Only while the pool is empty: two textures of screen width x height, then two of height x width.
  static void PreWarmShareRenderTexture();
  // The first live pooled texture of that size, else a new one appended to the pool.
  static RenderTexturePtr GetShareRenderTexture(int width, int height);
  // The same, but `target` itself is never handed out.
  static RenderTexturePtr GetShareRenderTextureEeceptTarget(int width, int height,
                                                            const RenderTexturePtr& target);
  // Releases and destroys every live pooled texture and empties the pool.
  static void ReleaseShareRenderTexture();

  static inline std::vector<RenderTexturePtr> textureList;
};

}  // namespace Virelia::Utility
