// The host's location and sensor service, "com.orvane.vxsniffer.VxSnifferManager" (its one manager object is
// the class's static field "mVxSnifferManager"): create/destroy, GPS and indoor-location updates, CPU
// frequency binding, the fill-array queries (never more records than asked, newest last), sensor events by
// type, the device orientation, the handset-angle and vertical-placement check and the feedback of located
// positions. Its data come from the scenario's feeds at the current scenario time. Lifecycle and feedback
// calls are recorded. Queries answer records only while the service runs: GPS and indoor location between
// "CreateLocationManager" and "DestroyLocationManager", sensors, orientation between "CreateExt" and
// "Destroy".
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/HostClass.h"
#include "standins/host/HostContext.h"
#include "standins/host/HostScenario.h"

namespace standins::host {

struct LocationCall {
  double time = 0;  // scenario seconds
  std::string method;
  platform::host::HostArgs args;
};

class LocationService : public std::enable_shared_from_this<LocationService> {
 public:
  static constexpr const char* kManagerClass = "com.orvane.vxsniffer.VxSnifferManager";
  static constexpr const char* kGpsClass = "com.orvane.vxsniffer.VxGPSLocation";
  static constexpr const char* kLbsClass = "com.orvane.vxsniffer.VxLbsEvent";
  static constexpr const char* kSensorClass = "com.orvane.vxsniffer.VxSensorEvent";
  static constexpr const char* kHandsetClass = "com.orvane.vxsniffer.VxHandsetAngle";
  static constexpr const char* kOrientationClass = "com.orvane.vxsniffer.VxOrientation";
  static constexpr const char* kCalibrationClass = "com.orvane.vxsniffer.VxCameraCalibration";
  static constexpr const char* kTofCalibrationClass = "com.orvane.vxsniffer.VxMainTofCalibration";

  LocationService(std::shared_ptr<HostContext> context, const HostScenario& scenario);

  // The manager class and the record classes; the manager class's static field holds the manager.
  std::vector<std::shared_ptr<platform::host::HostClass>> hostClasses();
  // Drops the manager object from the static field (ends the class -> object -> class cycle).
  void release();

  // State.
  bool created() const;
  bool updating() const;
  std::vector<LocationCall> calls() const;
  std::vector<LocationCall> callsOf(const std::string& method) const;

  // Feed lookups at time `now` (the newest `count` records not later than now and newer than `since`, oldest
  // first). Exposed for tests and for the app's summary.
  struct Gps {
    double t;
    GpsFix fix;
    std::int64_t timestamp;  // UTC milliseconds
  };
  std::vector<Gps> gpsAt(double now, std::size_t count, std::int64_t since) const;
  std::vector<IndoorEvent> indoorAt(double now, std::size_t count, std::int64_t since) const;
  // The GPS fixes and the indoor events the feeds have produced up to time t (both bounds included): the
  // fix counts an indoor record of time t carries ("mGPScount", "mLBScount").
  std::int32_t gpsCountAt(double t) const;
  std::int32_t indoorCountAt(double t) const;
  struct Sensor {
    double t;
    const SensorFeed* feed;
    std::int64_t timestamp;  // nanoseconds since boot
  };
  std::vector<Sensor> sensorsAt(double now, std::int32_t type, std::size_t count, std::int64_t since) const;
  OrientationSample orientationAt(double now) const;

  // Elapsed-time base of the host's own time stamps (milliseconds since boot at scenario time 0).
  static constexpr std::int64_t kBootMillisAtStart = 1000000;

 private:
  std::shared_ptr<platform::host::HostObject> record(const std::string& className) const;
  std::int32_t fillGps(const platform::host::HostArgs& a);
  std::int32_t fillLbs(const platform::host::HostArgs& a);
  std::int32_t fillSensors(const platform::host::HostArgs& a);
  void note(const std::string& method, const platform::host::HostArgs& args);
  std::shared_ptr<platform::host::HostClass> classOf(const std::string& name) const;

  std::shared_ptr<HostContext> context_;
  // Feeds (read-only after construction).
  std::vector<GpsFix> gpsFixes_;
  std::vector<GpsTrack> gpsTracks_;
  std::vector<IndoorEvent> indoor_;
  std::vector<SensorFeed> sensors_;
  std::vector<OrientationSample> orientation_;
  std::int32_t lbsVersion_;

  mutable std::mutex mutex_;
  bool created_ = false;
  bool updating_ = false;
  std::vector<LocationCall> calls_;
  std::vector<std::shared_ptr<platform::host::HostClass>> classes_;
};

}  // namespace standins::host
