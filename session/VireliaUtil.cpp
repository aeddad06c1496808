/*
 * Fills the text record that describes one camera frame for localisation, controls which ways the
 * screen may turn, and keeps a pool of render textures shared by exact size. The record is built
 * from the values passed in plus two live reads, the UTM zone code and the tracking status. The
 * pool lives in the class-wide textureList: pre-warming seeds it, the getters search it and append
 * on a miss, and the release call destroys its textures and empties it. The pool takes no lock.
 */
#include "session/VireliaUtil.h"

#include <string>

#include "foundation/VireLog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/io/NumberText.h"
#include "session/VireSessionManager.h"
#include "world/WorldControl.h"

namespace Virelia::Utility {

namespace {

using platform::engine::Screen;
using platform::engine::ScreenOrientation;

Screen& TheScreen() {
  return platform::engine::Engine::Current().screen();
}

// Both landscape directions share one flag, and upside-down portrait stays forbidden whatever the
// caller passes.
void SetAutoRotation(Screen& screen, bool landscape, bool portrait) {
  screen.SetAutorotateToLandscapeLeft(landscape);
  screen.SetAutorotateToLandscapeRight(landscape);
  screen.SetAutorotateToPortrait(portrait);
  screen.SetAutorotateToPortraitUpsideDown(false);
}

using platform::io::NumberText;
using platform::render::RenderTexture;
using platform::render::RenderTextureFormat;

std::string Text(float value) {
  return NumberText::Format(value);
}
std::string Text(double value) {
  return NumberText::Format(value);
}
std::string Text(std::int64_t value) {
  // std::int64_t is plain long on some platforms, so the cast names one overload of Format instead
  // of leaving the choice ambiguous.
  return NumberText::Format(static_cast<long long>(value));
}
std::string Text(std::int32_t value) {
  return NumberText::Format(static_cast<int>(value));
}

std::string WithoutUtm(std::string code) {
  // The search resumes at the erased position, because the following text has moved there:
  // "UTMUTM50N" becomes "50N". A code without "UTM" comes back unchanged.
  for (std::size_t at = code.find("UTM"); at != std::string::npos; at = code.find("UTM", at)) {
    code.erase(at, 3);
  }
  return code;
}

// The new texture is not yet in textureList; the caller must append it, or
// ReleaseShareRenderTexture will not reach it.
VireliaUtil::RenderTexturePtr NewShareTexture(int width, int height) {
  auto texture = std::make_shared<RenderTexture>(width, height, 0, RenderTextureFormat::Default);
  texture->Create();
  return texture;
}

// Returns the first live texture whose width and height both match, so 1080x2400 does not serve a
// request for 2400x1080. Nothing marks a texture as in use: repeated calls can return the same
// one. A null `except` excludes nothing.
VireliaUtil::RenderTexturePtr FindShareTexture(int width, int height, const RenderTexture* except) {
  for (const VireliaUtil::RenderTexturePtr& texture : VireliaUtil::textureList) {
    if (!RenderTexture::Exists(texture) || texture.get() == except) continue;
    if (texture->width() == width && texture->height() == height) return texture;
  }
  return nullptr;
}

}  // namespace

// Overwrites the record's fields with text in place. The two poses are written separately,
// slamPose to the slam fields and slamPose2 to the slam2 fields, with no conversion between them.
void VireliaUtil::SetQuorData(Virelia::QuorModule::QuorData& record,
                              const Virelia::Trevane::SlamCameraIntrinsics& cameraIntrinsics,
                              const OrvaneARSDK::Pose& slamPose, const Virelia::VxApi::VxGPSLocation& gps,
                              const Virelia::VxApi::VxLbsEvent& lbs,
                              const Virelia::VxApi::VxOrientation& orientation,
                              const Virelia::VxApi::VxSensorEvent& rotationVector, int lbs_version,
                              const OrvaneARSDK::Pose& slamPose2) {
  record.camera_UTMcode = WithoutUtm(WorldControl::UTMCode());
  record.camera_weather = "0";

  const float fx = cameraIntrinsics.FocalLength.x;
  const float fy = cameraIntrinsics.FocalLength.y;
  const float cx = cameraIntrinsics.PrincipalPoint.x;
  const float cy = cameraIntrinsics.PrincipalPoint.y;
  // Focal lengths and principal point must swap together, or each focal length would belong to the
  // wrong axis. With cx = 540 and cy = 960 the record gets camera_cx 960 and camera_cy 540, and fx
  // and fy trade places too. Equal values count as landscape and stay as they are.
  const bool portrait = cx < cy;  // the service expects the landscape pairing
  record.camera_fx = Text(portrait ? fy : fx);
  record.camera_fy = Text(portrait ? fx : fy);
  record.camera_cx = Text(portrait ? cy : cx);
  record.camera_cy = Text(portrait ? cx : cy);

  record.gps_accuracy = Text(gps.mAccuracy);
  record.gps_altitude = Text(gps.mAltitude);
  record.gps_longitude = Text(gps.mLongitude);
  record.gps_latitude = Text(gps.mLatitude);
  record.gps_timeStamp = Text(gps.mTimestamp);
  record.gps_utcTime = Text(gps.mUTCTime);
  record.gps_bearing = Text(gps.mBearing);
  record.gps_hz = "0.2";
  record.gps_speed = Text(gps.mSpeed);

  record.lbs_env = Text(lbs.mEnv);
  record.lbs_envConfidence = Text(lbs.mEnvConfidence);
  record.lbs_hz = "0.2";
  // From version 2 on, floor and building come from the GPS location. For version 1 or lower the
  // floor comes from the indoor-location event and lbs_buildingID keeps whatever the record
  // already held.
  if (lbs_version > 1) {
    record.lbs_floor = Text(gps.mFloor);
    record.lbs_floorConfidence = Text(gps.mFloorConfidence);
    record.lbs_buildingID = gps.mBuildingID;
  } else {
    record.lbs_floor = Text(lbs.mFloor);
    record.lbs_floorConfidence = Text(lbs.mFloorConfidence);
  }

  record.slam_x = Text(slamPose.position.x);
  record.slam_y = Text(slamPose.position.y);
  record.slam_z = Text(slamPose.position.z);
  record.slam_qx = Text(slamPose.rotation.x);
  record.slam_qy = Text(slamPose.rotation.y);
  record.slam_qz = Text(slamPose.rotation.z);
  record.slam_qw = Text(slamPose.rotation.w);
  // Read from the session manager at the time of this call, not derived from slamPose; without a
  // published manager it is "0".
  record.slam_mode = VireSessionManager::IsTracking() ? "1" : "0";

  record.slam2_x = Text(slamPose2.position.x);
  record.slam2_y = Text(slamPose2.position.y);
  record.slam2_z = Text(slamPose2.position.z);
  record.slam2_qx = Text(slamPose2.rotation.x);
  record.slam2_qy = Text(slamPose2.rotation.y);
  record.slam2_qz = Text(slamPose2.rotation.z);
  record.slam2_qw = Text(slamPose2.rotation.w);

  record.imu_azimuth = Text(orientation.x);
  record.imu_pitch = Text(orientation.y);
  record.imu_roll = Text(orientation.z);

  record.imu_qx = Text(rotationVector.mX);
  record.imu_qy = Text(rotationVector.mY);
  record.imu_qz = Text(rotationVector.mZ);
  record.imu_qw = Text(rotationVector.mX2);
  record.imu_accuracy = Text(rotationVector.mY2);
}

// Withdraws the permitted directions but sets no orientation, unlike the portrait and landscape
// calls below, which also choose one.
void VireliaUtil::DisableScreenAutoRotation() {
  SetAutoRotation(TheScreen(), false, false);
}

void VireliaUtil::RestoreScreenAutoRotation() {
  SetAutoRotation(TheScreen(), true, true);
}

void VireliaUtil::SetScreenOrientationPortrait() {
  Screen& screen = TheScreen();
  screen.SetOrientation(ScreenOrientation::Portrait);
  SetAutoRotation(screen, false, false);
}

void VireliaUtil::SetScreenOrientationLanscape() {
  Screen& screen = TheScreen();
  screen.SetOrientation(ScreenOrientation::LandscapeLeft);
  SetAutoRotation(screen, false, false);
}

// The permitted directions are set before automatic rotation is switched on, so it starts with
// portrait and both landscapes allowed even after a call that had locked the screen.
void VireliaUtil::SetScreenOrientationAuto() {
  Screen& screen = TheScreen();
  SetAutoRotation(screen, true, true);
  screen.SetOrientation(ScreenOrientation::AutoRotation);
}

// Seeds two textures per screen orientation, so that a caller holding one can get a different one
// of the same size from GetShareRenderTextureEeceptTarget without an allocation. A 1080x2400
// screen gives two of 1080x2400 and two of 2400x1080. Any entry already in the list makes this a
// no-op; after a release it seeds again.
void VireliaUtil::PreWarmShareRenderTexture() {
  if (!textureList.empty()) return;
  const Screen& screen = TheScreen();
  const int width = screen.width();
  const int height = screen.height();
  textureList.push_back(NewShareTexture(width, height));
  textureList.push_back(NewShareTexture(width, height));
  textureList.push_back(NewShareTexture(height, width));
  textureList.push_back(NewShareTexture(height, width));
}

// Callers asking for the same size share one texture, so the contents last only until another of
// them draws into it. A miss adds a texture that stays in the pool until the release, so many
// different sizes make the pool grow.
VireliaUtil::RenderTexturePtr VireliaUtil::GetShareRenderTexture(int width, int height) {
  VireLog::TestLog("GetShareRenderTexture  width " + std::to_string(width) + " height " +
                   std::to_string(height));
  if (RenderTexturePtr found = FindShareTexture(width, height, nullptr)) {
    VireLog::TestLog("GetShareRenderTexture match");
    return found;
  }
  VireLog::TestLog("GetShareRenderTexture not match,create new rendertexture");
  textureList.push_back(NewShareTexture(width, height));
  return textureList.back();
}

// Gives a texture other than `target`, for instance to read from one while writing the other. The
// comparison is by address, so `target` need not come from the pool, and a null `target` makes
// this behave like GetShareRenderTexture.
VireliaUtil::RenderTexturePtr VireliaUtil::GetShareRenderTextureEeceptTarget(int width, int height,
                                                                             const RenderTexturePtr& target) {
  VireLog::TestLog("GetShareRenderTextureEeceptTarget  width " + std::to_string(width) + " height " +
                   std::to_string(height));
  if (RenderTexturePtr found = FindShareTexture(width, height, target.get())) {
    VireLog::TestLog("GetShareRenderTextureEeceptTarget  match ");
    return found;
  }
  VireLog::TestLog("GetShareRenderTextureEeceptTarget not match,create new rendertexture ");
  textureList.push_back(NewShareTexture(width, height));
  return textureList.back();
}

// Callers may still hold pointers to these textures, but the textures behind them are destroyed
// here, so they must fetch new ones afterwards.
void VireliaUtil::ReleaseShareRenderTexture() {
  for (const RenderTexturePtr& texture : textureList) {
    // An entry may be empty or already destroyed elsewhere; it is skipped here and dropped by the
    // clear below.
    if (!RenderTexture::Exists(texture)) continue;
    texture->Release();
    texture->Destroy();
  }
  textureList.clear();
}

}  // namespace Virelia::Utility
