// The thin bridge to the host's location and sensor service (the host manager object
// "com.orvane.vxsniffer.VxSnifferManager"): creates and destroys it, starts and stops GPS and indoor-location
// updates, binds CPU frequency limits, queries records by filling host arrays and reading the host records'
// fields by name, and feeds located positions back. Only the location-service provider creates and calls it.
//
// Lifecycle and feedback operations do nothing while the manager is missing; queries assume a created
// manager and let a missing one (or any failing host call) reach the caller, except getVxOrientation, which
// answers zeros on any failure. While the GPS/LBS switch is off the GPS and indoor-location queries answer
// one fixed record each without calling the host.
//
// Threads: main thread only. The activity and the manager are class-wide (shared by all instances; there is
// one bridge at a time).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/VxGPSLocation.h"
#include "foundation/VxLbsEvent.h"
#include "foundation/VxSensorEvent.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostValue.h"

namespace Virelia::VxApi::HardwareApi {

class VxSnifferApi {
 public:
  // Restores the class-wide state to its initial values (a new app run).
  static void ResetStatics() {
    mActivity = {};
    mSnifferManager = {};
  }
  static constexpr const char* kSnifferManagerClass = "com.orvane.vxsniffer.VxSnifferManager";
  static constexpr const char* kSnifferManagerField = "mVxSnifferManager";
  static constexpr const char* kGpsRecordClass = "com.orvane.vxsniffer.VxGPSLocation";
  static constexpr const char* kLbsRecordClass = "com.orvane.vxsniffer.VxLbsEvent";
  static constexpr const char* kSensorRecordClass = "com.orvane.vxsniffer.VxSensorEvent";
  static constexpr const char* kArrayClass = "java.lang.reflect.Array";

  // Records asked for per query.
  static constexpr std::int32_t GPSMAXCOUNT = 1;
  static constexpr std::int32_t LBSMAXCOUNT = 1;
  static constexpr std::int32_t SENSOREVENTMAXCOUNT = 1;
  // Sensor types (the platform's sensor type numbers; 0 is the service's own accelerometer-gyro kind).
  static constexpr std::int32_t SENSORTYPE_AG = 0;
  static constexpr std::int32_t SENSORTYPE_GEOMAGNETIC_ROTATION_VECTOR = 20;
  static constexpr std::int32_t SENSORTYPE_GRAVITY = 9;
  static constexpr std::int32_t SENSORTYPE_MAGNETIC_FIELD = 2;
  static constexpr std::int32_t SENSORTYPE_ROTATION_VECTOR = 11;

  // Camera calibration records of the host (rotation and translation between the main and the depth
  // camera; the two cameras of a dual-camera handset). Nothing in the system fills or reads them.
  class VxMainTofCalibration {
   public:
    float R1 = 0, R2 = 0, R3 = 0;
    float T1 = 0, T2 = 0, T3 = 0;
  };
  class VxMainSubCalibration {
   public:
    float DUAL_CAMERA_MAIN_FX = 0, DUAL_CAMERA_MAIN_FY = 0, DUAL_CAMERA_MAIN_CX = 0, DUAL_CAMERA_MAIN_CY = 0;
    float DUAL_CAMERA_MAIN_K1 = 0, DUAL_CAMERA_MAIN_K2 = 0, DUAL_CAMERA_MAIN_K3 = 0;
    float DUAL_CAMERA_MAIN_P1 = 0, DUAL_CAMERA_MAIN_P2 = 0;
    float DUAL_CAMERA_SUB_FX = 0, DUAL_CAMERA_SUB_FY = 0, DUAL_CAMERA_SUB_CX = 0, DUAL_CAMERA_SUB_CY = 0;
    float DUAL_CAMERA_SUB_K1 = 0, DUAL_CAMERA_SUB_K2 = 0, DUAL_CAMERA_SUB_K3 = 0;
    float DUAL_CAMERA_SUB_P1 = 0, DUAL_CAMERA_SUB_P2 = 0;
    float DUAL_CAMERA_R1 = 0, DUAL_CAMERA_R2 = 0, DUAL_CAMERA_R3 = 0;
    float DUAL_CAMERA_T1 = 0, DUAL_CAMERA_T2 = 0, DUAL_CAMERA_T3 = 0;
    float DUAL_CAMERA_WIDTH = 0, DUAL_CAMERA_HEIGHT = 0;
  };

  // --- Lifecycle and control (nothing happens while the manager is not ready, unless said) ---
  // Stops and destroys a manager that is ready, then fetches the activity and the manager and creates the
  // manager with the activity ("CreateExt") when both are present. The four CPU limits (kHz) are accepted
  // and not used.
  void Init(int middle_low, int middle_hight, int big_low, int big_high);
  // Destroys a ready manager, then always forgets the activity, the manager and both class handles.
  void Uninit();
  // Starts GPS and indoor-location updates; initialises first (with the provider's CPU limits) when neither
  // the activity nor the manager is held.
  void StartGPSLBS();
  void StopGPSLBS();
  // CPU frequency limits in kHz.
  void StartLimitCPU(int middle_low, int middle_hight, int big_low, int big_high);
  void StopLimitCPU();
  void logAndroidMsg(const std::string& strMsg);

  // --- Queries (a missing manager and failing host calls reach the caller) ---
  // The reused list gpsList, cleared and refilled: take what you need before the next GPS query.
  const std::vector<VxGPSLocation>& getGpsEvents(std::int64_t ts);
  // The reused list lbsList, cleared and refilled.
  const std::vector<VxLbsEvent>& getLbsEvents(std::int64_t ts);
  // A new list of the events of one sensor type (not affected by the GPS/LBS switch).
  std::vector<VxSensorEvent> getSensorEvents(int sensorType, std::int64_t ts);
  std::vector<VxSensorEvent> getSensorEvents_AG(std::int64_t ts);
  std::vector<VxSensorEvent> getSensorEvents_GEOMAGNETIC_ROTATION_VECTOR(std::int64_t ts);
  std::vector<VxSensorEvent> getSensorEvents_GRAVITY(std::int64_t ts);
  std::vector<VxSensorEvent> getSensorEvents_MAGNETIC_FIELD(std::int64_t ts);
  std::vector<VxSensorEvent> getSensorEvents_ROTATION_VECTOR(std::int64_t ts);
  int getLbsVersion();
  // acc: the measured acceleration (m/s²); deltaDegree: tolerance of the upright check (degrees); angles
  // (degrees) are replaced in place. Non-zero: the phone is held upright.
  int getHandsetAngleAndIsVerticalPlaced(const std::array<float, 3>& acc, float deltaDegree,
                                         std::array<double, 3>& angles);
  // The same through the host's array form; the host's changes to the angle array do not come back.
  int getHandsetAngleAndIsVerticalPlacedEx(const std::array<float, 3>& acc, float deltaDegree,
                                           std::array<double, 3>& angles);
  // Azimuth, pitch, roll (degrees) into orientation[0..2]; zeros on any failure.
  void getVxOrientation(std::array<double, 3>& orientation);

  // --- Feedback of located positions (when the manager is present; a debug line follows each) ---
  // Degrees, degrees, metres, metres.
  void feedbackLocation(double longitude, double latitude, double altitude, float accuracy, int floor,
                        int floorAcc);
  void feedbackLocationFinal(std::int64_t utcTime, std::int64_t tc, double longitude, double latitude,
                             double altitude, float accuracy, int floor, int floorAcc,
                             const std::string& buildingID, int UTMcode, int hemisphere);

  // --- Text forms ---
  static std::string VxGPSLocationApi2String(const VxGPSLocation& gps);
  static std::string VxLbsEventApi2String(const VxLbsEvent& lbs);
  static std::string VxSensorEventApi2String(const VxSensorEvent& sensor);

  // --- Test and demonstration operations ---
  void TestGetCameraMainTofSubCalibration();
  void SnifferDemo_getAllEvents();
  void SnifferDemo_TestFuns();

  // Both the activity and the manager are held.
  static bool ready();

  // Fields, in declaration order.
  std::shared_ptr<platform::host::HostClass> mVessaPlayerClass;
  static inline platform::host::HostValue mActivity;
  std::shared_ptr<platform::host::HostClass> mSnifferManagerClass;
  static inline platform::host::HostValue mSnifferManager;
  std::vector<VxGPSLocation> gpsList;
  std::vector<VxLbsEvent> lbsList;

 private:
  // A host array of `count` empty slots of the record class, through java.lang.reflect.Array.
  static platform::host::HostValue NewRecordArray(const char* recordClass, std::int32_t count);
  // The records the host filled: at most `asked` (a host that answers more is not trusted beyond the
  // array), empty slots skipped.
  static std::vector<platform::host::HostValue> FilledRecords(const char* method,
                                                              const platform::host::HostValue& array,
                                                              std::int32_t answered, std::int32_t asked);
};

}  // namespace Virelia::VxApi::HardwareApi
