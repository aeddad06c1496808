/*
 * Owns the bridge to the host's location and sensor service and keeps the last GPS fix, LBS event
 * and orientation read from it. startVxSniffer creates the bridge and stopVxSniffer destroys it,
 * driven here by the pause, disable and quit hooks. While it exists, Update polls GPS each frame
 * and stores a new fix with the SLAM pose of that moment; LBS and sensor data are fetched only
 * when a getter asks. Except for GetGPSPosition, which returns the stored fix, the getters reach
 * the service through Bridge and throw NoServiceError when it is not running.
 */
#include "foundation/VxApiProvider.h"

#include <exception>

#include "foundation/PreferenceManager.h"
#include "foundation/VireLog.h"
#include "foundation/VireSwitch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadCheck.h"
#include "platform/engine/Permissions.h"
#include "platform/io/NumberText.h"
#include "session/TrevaneDataProvider.h"
#include "session/VireSessionManager.h"

namespace Virelia::VxApi {

using HardwareApi::VxSnifferApi;
using platform::io::NumberText;

namespace {

std::string Num(std::int64_t v) {
  return NumberText::Format(static_cast<long long>(v));
}

}  // namespace

// --- Component hooks ------------------------------------------------------------------------------------

void VxApiProvider::Start() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::Start");
  // Registers this component as the current instance; if several are started, the last one wins.
  _instance = platform::engine::Handle<VxApiProvider>(this);
  // Start values: no position yet, and an accuracy no reader takes for a usable fix.
  mLastGpsLocation.mProvider = 0;
  mLastGpsLocation.mLatitude = 0;
  mLastGpsLocation.mLongitude = 0;
  mLastGpsLocation.mAltitude = 0;
  mLastGpsLocation.mAccuracy = 500.0f;
  mLastGpsLocation.mBearing = 0;
  mLastGpsLocation.mSpeed = 0;
  mLastLbs.mEnv = 0;
  mLastLbs.mEnvConfidence = 0;
  mLastLbs.mFloor = 0;
  mLastLbs.mFloorConfidence = 0;
  mLastLbs.mElapsedRealtime = 0;
  mLastLbs.mCurrentTime = 0;
  mOrientation = VxOrientation{};
}

void VxApiProvider::Update() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::Update");
  if (mSnifferInstance) PollGps();
}

void VxApiProvider::OnDisable() {
  if (!mSnifferInstance) return;
  try {
    stopVxSniffer();
  } catch (const std::exception&) {
    // Switched off: the service goes whatever the host says; nothing to tell anyone.
  }
}

void VxApiProvider::OnDestroy() {
  // Clears the registration only if it is still this object's, so destroying an older component
  // does not unregister a newer one.
  if (_instance.get() == this) _instance = {};
}

void VxApiProvider::OnApplicationPause(bool paused) {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::OnApplicationPause");
  // Without a registered instance a pause or resume leaves the service alone.
  if (!Instance()) return;
  try {
    if (paused) {
      stopVxSniffer();
    } else {
      // On resume this makes a fresh bridge, because the pause destroyed the old one. If one is
      // still running, the call does nothing.
      startVxSniffer();
    }
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VxApiProvider OnApplicationPause error:") + e.what());
  }
}

void VxApiProvider::OnApplicationQuit() {
  if (!mSnifferInstance) return;
  try {
    stopVxSniffer();
  } catch (const std::exception& e) {
    VireLog::LogError(std::string("VxApiProvider OnApplicationQuit error:") + e.what());
  }
}

// --- Service lifecycle ----------------------------------------------------------------------------------

void VxApiProvider::startVxSniffer() {
  auto* engine = platform::engine::Engine::CurrentOrNull();
  if (!engine) return;
  // Without the fine location permission this returns silently, so callers learn of the missing
  // service only when a later getter throws. Calling again after the user grants it is enough.
  if (!engine->permissions().HasUserAuthorizedPermission(platform::engine::Permissions::FineLocation)) return;
  if (!Instance() || mSnifferInstance) return;
  // The member must be set before StartGPSServer runs, as that goes through Bridge, which throws
  // while it is empty.
  mSnifferInstance = std::make_unique<VxSnifferApi>();
  mSnifferInstance->Init(middle_low, middle_hight, big_low, big_high);
  if (PreferenceManager::m_GpsLbsSwitch()) StartGPSServer();
  VireLog::Log("startVxSniffer!!!");
}

void VxApiProvider::stopVxSniffer() {
  if (!mSnifferInstance) return;
  // The bridge goes even when the host fails to stop: a later start must make a new one.
  std::unique_ptr<VxSnifferApi> bridge = std::move(mSnifferInstance);
  // Both shutdown steps are tried even if the first throws, so Uninit is not skipped after a
  // failed StopGPSLBS. The first failure is kept and rethrown at the end.
  std::exception_ptr failure;
  try {
    if (PreferenceManager::m_GpsLbsSwitch()) {
      bridge->StopGPSLBS();
      VireLog::Log("stopGPSServer!!!");
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    bridge->Uninit();
  } catch (...) {
    // An earlier failure takes precedence; one from Uninit is reported only when StopGPSLBS went
    // through.
    if (!failure) failure = std::current_exception();
  }
  // Thrown only after both steps; the local bridge is destroyed as the exception leaves, and the
  // closing log line appears only for a clean stop.
  if (failure) std::rethrow_exception(failure);
  VireLog::Log("stopVxSniffer!!!");
}

void VxApiProvider::StartGPSServer() {
  Bridge("StartGPSServer").StartGPSLBS();
  VireLog::Log("startGPSServer!!!");
}

void VxApiProvider::StopGPSServer() {
  Bridge("StopGPSServer").StopGPSLBS();
  VireLog::Log("stopGPSServer!!!");
}

void VxApiProvider::StartLimitCpu() {
  Bridge("StartLimitCpu").StartLimitCPU(middle_low, middle_hight, big_low, big_high);
}

void VxApiProvider::StopLimitCpu() {
  Bridge("StopLimitCpu").StopLimitCPU();
}

// Single gate to the service: it checks the thread and names the operation in the error. The
// reference is valid only until stopVxSniffer, so use it at once and do not store it.
VxSnifferApi& VxApiProvider::Bridge(const char* operation) {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::Bridge");
  if (!mSnifferInstance) {
    throw NoServiceError(std::string("VxApiProvider ") + operation + ": the location service is not running");
  }
  return *mSnifferInstance;
}

// --- Per-frame GPS polling ------------------------------------------------------------------------------

void VxApiProvider::PollGps() {
  // Relies on the caller having checked mSnifferInstance, as Update does.
  const auto& gpsLocations = mSnifferInstance->getGpsEvents(0);
  if (gpsLocations.empty()) return;
  const VxGPSLocation newest = gpsLocations.back();
  // The same fix stays last in the list over many frames; the timestamp test keeps its pose from
  // being overwritten by that of a later frame.
  if (newest.mTimestamp == mLastGpsLocation.mTimestamp) return;
  // A coordinate of exactly 0 counts as no position. The stored fix, timestamp included, stays as
  // it was, so the same entry is examined again on the next frame.
  if (newest.mLatitude == 0 || newest.mLongitude == 0) {
    VireLog::UpdateLog("mSnifferInstance.getGpsEvents error: gps mLongitude = 0|| gps mLatitude = 0");
    VireLog::UpdateLog("mLastGpsLocation.mTimestamp: " + Num(mLastGpsLocation.mTimestamp) +
                       " gpsLocations[gpsLocations.Count - 1].mTimestamp: " + Num(newest.mTimestamp));
    return;
  }
  mLastGpsLocation = newest;
  // Without a data provider (no AR scene) there is no SLAM pose to pair with the fix.
  if (auto* provider = Virelia::Trevane::TrevaneDataProvider::Instance()) {
    mLastGpsSlamPose = provider->GetSlamPose();
  } else {
    mLastGpsSlamPose = OrvaneARSDK::Pose::identity();
  }
  // Fix, pose and SLAM index are updated together in one call and belong together; a change that
  // sets one must set the others.
  mLastSlamIndex = VireSessionManager::slam_index;
}

// --- Reads ----------------------------------------------------------------------------------------------

VxGPSLocation VxApiProvider::GetGPSPosition() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetGPSPosition");
  const auto& switches = VireSwitch::switchData();
  // The fixed values are written into the stored fix itself, not into a copy, so CheckLbsError
  // sees the fixed floor confidence too. Altitude, timestamp and the other fields keep their last
  // values, and a new fix from PollGps replaces them all until the next call.
  if (switches.fixGps == 1) {
    mLastGpsLocation.mLongitude = switches.fixLongitude;
    mLastGpsLocation.mLatitude = switches.fixLatitude;
    mLastGpsLocation.mAccuracy = switches.fixAccuracy;
    mLastGpsLocation.mFloor = switches.fixmFloor;
    mLastGpsLocation.mFloorConfidence = switches.fixmFloorConfidence;
  }
  return mLastGpsLocation;
}

VxLbsEvent VxApiProvider::GetLbs() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetLbs");
  // Needs the running service even when fixLbs is 1, because the fixed values are applied only
  // after this call.
  const auto& events = Bridge("GetLbs").getLbsEvents(0);
  if (!events.empty()) {
    const VxLbsEvent newest = events.back();
    // An event already stored is not taken again, so CheckLbsError runs once per new event however
    // often callers ask.
    if (newest.mElapsedRealtime != mLastLbs.mElapsedRealtime) {
      mLastLbs = newest;
      CheckLbsError(mLastLbs);
    }
  }
  const auto& switches = VireSwitch::switchData();
  // Applied after the error check, which therefore judges the event as the service delivered it.
  if (switches.fixLbs == 1) {
    mLastLbs.mEnv = switches.fixmEnv;
    mLastLbs.mEnvConfidence = switches.fixmEnvConfidence;
    mLastLbs.mFloor = switches.fixmFloor;
    mLastLbs.mFloorConfidence = switches.fixmFloorConfidence;
  }
  return mLastLbs;
}

void VxApiProvider::CheckLbsError(const VxLbsEvent& lbs) {
  // Goes on only for mEnv 2 with a confidence of at least 80: 79 returns here, 80 is examined.
  if (lbs.mEnvConfidence < 80 || lbs.mEnv != 2) return;
  std::string text;
  switch (lbs.mIpsErrorCode) {
    case kNoLbsCode1:
      text = "No LBS support for this floor/building(610103)";
      break;
    case kNoLbsCode2:
      text = "No LBS support for this floor/building(600007)";
      break;
    case kNoLbsCode3:
      text = "No LBS support for this floor/building(600003)";
      break;
    default:
      // The floor confidence of the stored GPS fix tells whether the area's signal is usable.
      if (mLastGpsLocation.mFloorConfidence <= 74) {
        text = "LBS signal not stable in this area." + Num(mLastGpsLocation.mFloorConfidence);
      }
      break;
  }
  if (!text.empty()) VireLog::Log("vilbs: " + text);
}

namespace {

// With no events yet the caller gets a default-constructed event, not an error; only a stopped
// service throws.
VxSensorEvent Newest(const std::vector<VxSensorEvent>& events) {
  return events.empty() ? VxSensorEvent{} : events.back();
}

}  // namespace

VxSensorEvent VxApiProvider::GetRV() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetRV");
  return Newest(Bridge("GetRV").getSensorEvents_ROTATION_VECTOR(0));
}

VxSensorEvent VxApiProvider::GetGRAVITY() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetGRAVITY");
  return Newest(Bridge("GetGRAVITY").getSensorEvents_GRAVITY(0));
}

VxSensorEvent VxApiProvider::GetMAGNETIC_FIELD() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetMAGNETIC_FIELD");
  return Newest(Bridge("GetMAGNETIC_FIELD").getSensorEvents_MAGNETIC_FIELD(0));
}

VxOrientation VxApiProvider::GetVxOrientation() {
  VESSA_ASSERT_MAIN_THREAD("VxApiProvider::GetVxOrientation");
  std::array<double, 3> values{};
  // The bridge fills the array in place; entries it leaves untouched stay 0.
  Bridge("GetVxOrientation").getVxOrientation(values);
  mOrientation = VxOrientation{values[0], values[1], values[2]};
  return mOrientation;
}

int VxApiProvider::GetLbsVersion() {
  return Bridge("GetLbsVersion").getLbsVersion();
}

int VxApiProvider::getHandsetAngleAndIsVerticalPlaced(const std::array<float, 3>& acc, float deltaDegree,
                                                      std::array<double, 3>& angles) {
  return Bridge("getHandsetAngleAndIsVerticalPlaced")
      .getHandsetAngleAndIsVerticalPlaced(acc, deltaDegree, angles);
}

void VxApiProvider::feedbackLocation(double longitude, double latitude, double altitude, float accuracy,
                                     int floor, int floorAcc) {
  Bridge("feedbackLocation").feedbackLocation(longitude, latitude, altitude, accuracy, floor, floorAcc);
}

// Hands the arguments on unchanged and in the same order. Several neighbours share a type, so the
// compiler will not catch a swapped longitude and latitude.
void VxApiProvider::feedbackLocationFinal(std::int64_t utcTime, std::int64_t tc, double longitude,
                                          double latitude, double altitude, float accuracy, int floor,
                                          int floorAcc, const std::string& buildingID, int UTMcode,
                                          int hemisphere) {
  Bridge("feedbackLocationFinal")
      .feedbackLocationFinal(utcTime, tc, longitude, latitude, altitude, accuracy, floor, floorAcc,
                             buildingID, UTMcode, hemisphere);
}

}  // namespace Virelia::VxApi
