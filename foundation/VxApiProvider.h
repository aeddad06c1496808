// The one component through which the system reads the phone's location: the newest GPS fix (with the SLAM
// pose and SLAM session index of the moment it arrived), the newest indoor-location event, the newest
// rotation-vector, gravity and magnetic-field events, the device orientation and the upright check. It owns
// the bridge to the host's location service, starts it once the fine-location permission is granted, stops
// it when the app pauses, quits or the component is switched off, starts it again on resume, polls GPS every
// frame, applies the fixed-value build switches and logs indoor-location service errors. It sits in the main
// scene and publishes itself when it starts (it is not created on demand).
//
// Operations that reach the bridge raise NoServiceError while there is none (before the permission is
// granted, or while the app is paused); callers call them while the service runs.
//
// Threads: main thread only (per-frame polling and the callers' per-frame reads).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxOrientation.h"
#include "foundation/VxSensorEvent.h"
#include "foundation/VxSnifferApi.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "sdk/Pose.h"

namespace Virelia::VxApi {

class VxApiProvider : public platform::engine::Component {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() { _instance = {}; }
  // The service is not running: no bridge to the host's location service exists.
  class NoServiceError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // Default CPU frequency limits, kHz (the big cores' two limits are equal on purpose).
  static constexpr std::int32_t kMiddleLow = 826000;
  static constexpr std::int32_t kMiddleHigh = 903000;
  static constexpr std::int32_t kBigLow = 1460000;
  static constexpr std::int32_t kBigHigh = 1460000;

  // The indoor positioning codes that mean the floor or building has no indoor positioning.
  static constexpr std::int32_t kNoLbsCode1 = 610103;
  static constexpr std::int32_t kNoLbsCode2 = 600007;
  static constexpr std::int32_t kNoLbsCode3 = 600003;

  VxApiProvider() = default;

  // The published provider, or nullptr before it has started.
  static VxApiProvider* Instance() { return _instance.get(); }

  // --- Service lifecycle ---
  // Starts the service when the fine-location permission is granted, the provider is published and no
  // bridge exists; otherwise nothing.
  void startVxSniffer();
  // Stops the service when a bridge exists.
  void stopVxSniffer();
  // GPS and indoor-location updates of the running service (the battery-test panel flips them).
  void StartGPSServer();
  void StopGPSServer();
  // Binds / releases the four CPU limits below.
  void StartLimitCpu();
  void StopLimitCpu();

  // --- Reads ---
  // The newest accepted fix (a copy). With the build switch fixGps at 1 the stored fix first takes the
  // fixed longitude, latitude, accuracy, floor and floor confidence of the build switches. No service call.
  VxGPSLocation GetGPSPosition();
  // The newest indoor-location event (queried now); with fixLbs at 1 its environment, floor and confidences
  // are the build switches' fixed values.
  VxLbsEvent GetLbs();
  // The newest event of the kind, or a record of zeros when there is none.
  VxSensorEvent GetRV();
  VxSensorEvent GetGRAVITY();
  VxSensorEvent GetMAGNETIC_FIELD();
  // Azimuth, pitch, roll in degrees (zeros when the host fails).
  VxOrientation GetVxOrientation();
  // The host's indoor-location interface version (above 1: floor data come from the GPS record).
  int GetLbsVersion();
  int getHandsetAngleAndIsVerticalPlaced(const std::array<float, 3>& acc, float deltaDegree,
                                         std::array<double, 3>& angles);
  // The SLAM camera pose (engine scene frame, metres) and SLAM session index taken with the newest fix.
  OrvaneARSDK::Pose GetLastGpsSlamPose() const { return mLastGpsSlamPose; }
  int GetLastSlamIndex() const { return mLastSlamIndex; }

  // --- Feedback of located positions, forwarded unchanged to the bridge ---
  void feedbackLocation(double longitude, double latitude, double altitude, float accuracy, int floor,
                        int floorAcc);
  void feedbackLocationFinal(std::int64_t utcTime, std::int64_t tc, double longitude, double latitude,
                             double altitude, float accuracy, int floor, int floorAcc,
                             const std::string& buildingID, int UTMcode, int hemisphere);

  // Logs the indoor positioning problem an event reports (behind "vilbs: "); nothing else changes.
  void CheckLbsError(const VxLbsEvent& lbs);

  // --- Component hooks ---
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Settings of the component: CPU frequency limits, kHz.
  std::int32_t middle_low = kMiddleLow;
  std::int32_t middle_hight = kMiddleHigh;
  std::int32_t big_low = kBigLow;
  std::int32_t big_high = kBigHigh;

  // The service bridge while the service runs; none before the first start and after each stop.
  std::unique_ptr<HardwareApi::VxSnifferApi> mSnifferInstance;
  VxGPSLocation mLastGpsLocation;
  OrvaneARSDK::Pose mLastGpsSlamPose;
  std::int32_t mLastSlamIndex = 0;
  VxLbsEvent mLastLbs;
  VxOrientation mOrientation;
  double longitude_test = -1;
  double latitude_test = -1;

 private:
  HardwareApi::VxSnifferApi& Bridge(const char* operation);
  void PollGps();

  static inline platform::engine::Handle<VxApiProvider> _instance;
};

}  // namespace Virelia::VxApi
