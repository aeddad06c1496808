/*
 * Calls a Java-side manager object by method name and turns its records back into plain C++
 * structs. Init looks up the activity and the manager and keeps them in class-wide handles that
 * the other host operations depend on, so it has to run before any query. A record query builds a
 * host array, lets the manager fill it and answer a count, picks out the filled slots, and copies
 * each one field by field. Control and feedback operations test the handles first and quietly do
 * nothing without them, while queries make no such test. Uninit drops the handles, after which a
 * new Init is needed.
 */
#include "foundation/VxSnifferApi.h"

#include <algorithm>

#include "foundation/PreferenceManager.h"
#include "foundation/StaticEventCall.h"
#include "foundation/VireLog.h"
#include "foundation/VxApiProvider.h"
#include "platform/host/HostArray.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostRegistry.h"
#include "platform/io/NumberText.h"

namespace Virelia::VxApi::HardwareApi {

using platform::host::HostArgs;
using platform::host::HostArray;
using platform::host::HostRegistry;
using platform::host::HostType;
using platform::host::HostValue;
using platform::io::NumberText;

namespace {

// One overload per number type lets the text forms below pass a float as a float instead of
// widening it to double before it is formatted.
std::string Num(double v) {
  return NumberText::Format(v);
}
std::string Num(float v) {
  return NumberText::Format(v);
}
std::string Num(std::int32_t v) {
  return NumberText::Format(v);
}
std::string Num(std::int64_t v) {
  // std::int64_t is long on some platforms and long long on others; the cast gives the formatter
  // the same argument type on both.
  return NumberText::Format(static_cast<long long>(v));
}

// A text field of a host record: the host's null String reads as the empty text.
std::string TextField(const HostValue& record, const char* name) {
  const HostValue v = record.getField(name);
  return v.isNull() ? std::string() : v.asText();
}

// The field names must match the host class exactly, because they are looked up as text at run
// time and the C++ compiler cannot check them. The result is a plain copy, so it stays usable
// after the host array is gone.
VxGPSLocation ReadGps(const HostValue& r) {
  VxGPSLocation g;
  g.mTimestamp = r.getField("mTimestamp").asLong();
  // The host spells this field mUtcTime, unlike the C++ member mUTCTime; making the two alike here
  // would break the lookup.
  g.mUTCTime = r.getField("mUtcTime").asLong();
  g.mProvider = r.getField("mProvider").asLong();
  g.mLatitude = r.getField("mLatitude").asDouble();
  g.mLongitude = r.getField("mLongitude").asDouble();
  g.mAltitude = r.getField("mAltitude").asDouble();
  g.mAccuracy = r.getField("mAccuracy").asFloat();
  g.mBearing = r.getField("mBearing").asFloat();
  g.mSpeed = r.getField("mSpeed").asFloat();
  g.mFloor = r.getField("mFloor").asInt();
  g.mFloorConfidence = r.getField("mFloorConfidence").asInt();
  g.mBuildingID = TextField(r, "mBuildingID");
  return g;
}

VxLbsEvent ReadLbs(const HostValue& r) {
  VxLbsEvent e;
  e.mEnv = r.getField("mEnv").asInt();
  e.mEnvConfidence = r.getField("mEnvConfidence").asInt();
  e.mFloor = r.getField("mFloor").asInt();
  e.mFloorConfidence = r.getField("mFloorConfidence").asInt();
  // Read as 64 bits because milliseconds outgrow a signed 32-bit number after about 24.8 days
  // (2147483647 ms) of running time.
  e.mElapsedRealtime = r.getField("mElapsedRealtime").asLong();
  e.mCurrentTime = r.getField("mCurrentTime").asLong();
  e.mIoErrorCode = r.getField("mIoErrorCode").asInt();
  e.mIpsErrorCode = r.getField("mIpsErrorCode").asInt();
  e.mBuildingID = TextField(r, "mBuildingID");
  e.mStartTime = r.getField("mStartTime").asLong();
  e.mGPScount = r.getField("mGPScount").asInt();
  e.mLBScount = r.getField("mLBScount").asInt();
  return e;
}

// One reader serves every sensor type: all six values are copied without looking at mType, so the
// caller must know from the type it asked for what mX2, mY2 and mZ2 mean.
VxSensorEvent ReadSensor(const HostValue& r) {
  VxSensorEvent s;
  s.mType = r.getField("mType").asInt();
  s.mAccuracy = r.getField("mAccuracy").asInt();
  s.mTimestamp = r.getField("mTimestamp").asLong();
  s.mX = r.getField("mX").asFloat();
  s.mY = r.getField("mY").asFloat();
  s.mZ = r.getField("mZ").asFloat();
  s.mName = TextField(r, "mName");
  s.mX2 = r.getField("mX2").asFloat();
  s.mY2 = r.getField("mY2").asFloat();
  s.mZ2 = r.getField("mZ2").asFloat();
  s.mTimestamp2 = r.getField("mTimestamp2").asLong();
  return s;
}

}  // namespace

// Both handles are static, so an Init or Uninit on one instance changes the answer for every other
// instance.
bool VxSnifferApi::ready() {
  return !mActivity.isNull() && !mSnifferManager.isNull();
}

// --- Lifecycle and control ------------------------------------------------------------------------------

void VxSnifferApi::Init(int middle_low, int middle_hight, int big_low, int big_high) {
  (void)middle_low;
  (void)middle_hight;
  (void)big_low;
  (void)big_high;
  if (ready()) {
    // A second Init replaces the manager: the old one stops its updates and is destroyed first.
    mSnifferManager.call("DestroyLocationManager");
    mSnifferManager.call("Destroy");
    // The old handles go before the new lookups, so if a lookup throws, ready() is false and no
    // later call reaches the destroyed manager.
    mActivity = {};
    mSnifferManager = {};
    mVessaPlayerClass.reset();
    mSnifferManagerClass.reset();
  }
  HostRegistry& registry = HostRegistry::Instance();
  mVessaPlayerClass = registry.tryFindClass(HostRegistry::kPlayerClassName);
  // A class that is not found yields a null value here instead of being dereferenced, which leaves
  // ready() false.
  mActivity =
      mVessaPlayerClass ? mVessaPlayerClass->getStatic(HostRegistry::kPlayerActivityField) : HostValue();
  mSnifferManagerClass = registry.tryFindClass(kSnifferManagerClass);
  // The manager is not constructed here but read from a static field of its host class, so that
  // field must already hold an object for Init to succeed.
  mSnifferManager =
      mSnifferManagerClass ? mSnifferManagerClass->getStatic(kSnifferManagerField) : HostValue();
  // With either handle null nothing is created and no error is raised; a caller can learn the
  // outcome only from ready().
  if (ready()) mSnifferManager.call("CreateExt", {mActivity});
}

// Sends only "Destroy". To stop the location updates explicitly, call StopGPSLBS first, since
// afterwards the manager handle is gone and that call does nothing.
void VxSnifferApi::Uninit() {
  // Shared by the normal and the failing path, so both leave the same empty state. The activity
  // and manager are class-wide, hence cleared for all instances.
  auto forget = [this] {
    mActivity = {};
    mSnifferManager = {};
    mVessaPlayerClass.reset();
    mSnifferManagerClass.reset();
  };
  try {
    if (ready()) mSnifferManager.call("Destroy");
  } catch (...) {
    forget();  // the handles go whatever the host says, so a later Init starts afresh
    // The caller still learns of the host's failure, but by then the handles are already cleared.
    throw;
  }
  forget();
}

void VxSnifferApi::StartGPSLBS() {
  // Init runs only when both handles are null. If just one is held, no new lookup is made and the
  // ready() test below skips the start.
  if (mActivity.isNull() && mSnifferManager.isNull()) {
    // Not initialised yet: with the provider's CPU limits (its defaults when there is none).
    if (const VxApiProvider* provider = VxApiProvider::Instance()) {
      Init(provider->middle_low, provider->middle_hight, provider->big_low, provider->big_high);
    } else {
      Init(VxApiProvider::kMiddleLow, VxApiProvider::kMiddleHigh, VxApiProvider::kBigLow,
           VxApiProvider::kBigHigh);
    }
  }
  // Tested again because Init may have found no activity or no manager.
  if (ready()) mSnifferManager.call("CreateLocationManager");
}

// Ends the updates but keeps the manager, so StartGPSLBS can resume them without another Init.
void VxSnifferApi::StopGPSLBS() {
  if (ready()) mSnifferManager.call("DestroyLocationManager");
}

void VxSnifferApi::StartLimitCPU(int middle_low, int middle_hight, int big_low, int big_high) {
  if (!ready()) return;
  // The host receives the limits by position, and all four have the same type, so a swapped pair
  // would compile unnoticed. The braces make the build fail if an int could be narrowed on its way
  // to 32 bits.
  mSnifferManager.call("startBind2FreqService",
                       {mActivity, std::int32_t{middle_low}, std::int32_t{middle_hight},
                        std::int32_t{big_low}, std::int32_t{big_high}});
}

void VxSnifferApi::StopLimitCPU() {
  if (ready()) mSnifferManager.call("stopBind2FreqService", {mActivity});
}

void VxSnifferApi::logAndroidMsg(const std::string& strMsg) {
  // Tests the manager alone, not ready(), because this call does not pass the activity.
  if (!mSnifferManager.isNull()) mSnifferManager.call("logAndroidMsg", {strMsg});
}

// --- Queries ------------------------------------------------------------------------------------------

HostValue VxSnifferApi::NewRecordArray(const char* recordClass, std::int32_t count) {
  HostRegistry& registry = HostRegistry::Instance();
  const auto arrayClass = registry.findClass(kArrayClass);
  // Reflection allows the element class to be chosen by name at run time. Java fills a new object
  // array with nulls, which is why FilledRecords has to skip null slots.
  return arrayClass->callStatic("newInstance", {HostValue(registry.findClass(recordClass)), count});
}

std::vector<HostValue> VxSnifferApi::FilledRecords(const char* method, const HostValue& array,
                                                   std::int32_t answered, std::int32_t asked) {
  std::vector<HostValue> out;
  if (answered > asked) {
    // The host broke its side of the query; the array holds no more than we asked for, so read only that.
    VireLog::LogError(std::string("VxSnifferApi ") + method + " answered " + Num(answered) + " records for " +
                      Num(asked) + " asked");
  }
  // Keeps the index inside the array whatever the host answers. With asked = 1, an answer of 3 is
  // logged and gives n = 1, while an answer of -1 gives n = 0 and an empty list without a log
  // line.
  const std::int32_t n = std::clamp(answered, 0, asked);
  const auto arrayClass = HostRegistry::Instance().findClass(kArrayClass);
  for (std::int32_t i = 0; i < n; ++i) {
    HostValue element = arrayClass->callStatic("get", {array, i});
    if (!element.isNull()) out.push_back(std::move(element));
  }
  return out;
}

const std::vector<VxGPSLocation>& VxSnifferApi::getGpsEvents(std::int64_t ts) {
  // Clearing comes before any host call, so a query that throws leaves an empty list, not the fix
  // of an earlier query.
  gpsList.clear();
  if (PreferenceManager::m_GpsLbsSwitch()) {
    const HostValue array = NewRecordArray(kGpsRecordClass, GPSMAXCOUNT);
    // The call's own result is only the count; the records arrive through the array passed in.
    const std::int32_t n = mSnifferManager.call("getGpsLocation", {array, GPSMAXCOUNT, ts}).asInt();
    for (const HostValue& r : FilledRecords("getGpsLocation", array, n, GPSMAXCOUNT))
      gpsList.push_back(ReadGps(r));
  } else {
    // Switch off: one fixed record that the provider never accepts (latitude and longitude 0).
    VxGPSLocation fixed;
    // The stamp is the same on each query, so code that detects a new fix by a changed stamp sees
    // no further fixes while the switch is off.
    fixed.mTimestamp = -1;
    fixed.mUTCTime = -1;
    fixed.mProvider = -1;
    fixed.mAccuracy = 4.0f;
    fixed.mBearing = 65.6722f;
    fixed.mFloor = 0;
    fixed.mFloorConfidence = 1;
    gpsList.push_back(fixed);
  }
  return gpsList;
}

const std::vector<VxLbsEvent>& VxSnifferApi::getLbsEvents(std::int64_t ts) {
  lbsList.clear();
  if (PreferenceManager::m_GpsLbsSwitch()) {
    const HostValue array = NewRecordArray(kLbsRecordClass, LBSMAXCOUNT);
    const std::int32_t n = mSnifferManager.call("getLbsLocation", {array, LBSMAXCOUNT, ts}).asInt();
    for (const HostValue& r : FilledRecords("getLbsLocation", array, n, LBSMAXCOUNT))
      lbsList.push_back(ReadLbs(r));
  } else {
    // The error codes keep their zero defaults, so this event matches none of the "no indoor
    // positioning" codes, and its environment of -1 is not the indoor code 2.
    VxLbsEvent fixed;
    fixed.mEnv = -1;
    fixed.mEnvConfidence = -1;
    fixed.mFloor = -1;
    fixed.mFloorConfidence = -1;
    fixed.mElapsedRealtime = -1;
    fixed.mCurrentTime = -1;
    lbsList.push_back(fixed);
  }
  return lbsList;
}

// Returns its own list, unlike the GPS and indoor-location queries, so results for several sensor
// types can be held side by side.
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents(int sensorType, std::int64_t ts) {
  std::vector<VxSensorEvent> events;
  const HostValue array = NewRecordArray(kSensorRecordClass, SENSOREVENTMAXCOUNT);
  // The sensor type sits between the count and ts, an argument order that differs from the two
  // location queries.
  const std::int32_t n =
      mSnifferManager.call("getSensorEvent_Type", {array, SENSOREVENTMAXCOUNT, std::int32_t{sensorType}, ts})
          .asInt();
  for (const HostValue& r : FilledRecords("getSensorEvent_Type", array, n, SENSOREVENTMAXCOUNT))
    events.push_back(ReadSensor(r));
  return events;
}

// This and the four wrappers after it only fix the type number; behaviour on empty answers and
// failures is that of getSensorEvents.
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents_AG(std::int64_t ts) {
  return getSensorEvents(SENSORTYPE_AG, ts);
}
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents_GEOMAGNETIC_ROTATION_VECTOR(std::int64_t ts) {
  return getSensorEvents(SENSORTYPE_GEOMAGNETIC_ROTATION_VECTOR, ts);
}
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents_GRAVITY(std::int64_t ts) {
  return getSensorEvents(SENSORTYPE_GRAVITY, ts);
}
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents_MAGNETIC_FIELD(std::int64_t ts) {
  return getSensorEvents(SENSORTYPE_MAGNETIC_FIELD, ts);
}
std::vector<VxSensorEvent> VxSnifferApi::getSensorEvents_ROTATION_VECTOR(std::int64_t ts) {
  return getSensorEvents(SENSORTYPE_ROTATION_VECTOR, ts);
}

int VxSnifferApi::getLbsVersion() {
  return mSnifferManager.call("getLbsVersion").asInt();
}

int VxSnifferApi::getHandsetAngleAndIsVerticalPlaced(const std::array<float, 3>& acc, float deltaDegree,
                                                     std::array<double, 3>& angles) {
  // This host method answers with one record holding the flag and the angles, so the values the
  // caller had in angles are not sent.
  const HostValue r =
      mSnifferManager.call("getHandsetAngleAndIsVerticalPlacedExt", {acc[0], acc[1], acc[2], deltaDegree});
  const std::int32_t vertical = r.getField("mIsVertical").asInt();
  // The angles are written one at a time, after the flag has been read. A failure before this
  // point leaves them untouched; one between these lines leaves some replaced.
  angles[0] = r.getField("mAngleX").asDouble();
  angles[1] = r.getField("mAngleY").asDouble();
  angles[2] = r.getField("mAngleZ").asDouble();
  return vertical;
}

int VxSnifferApi::getHandsetAngleAndIsVerticalPlacedEx(const std::array<float, 3>& acc, float deltaDegree,
                                                       std::array<double, 3>& angles) {
  const auto accArray = HostArray::Of(HostType::Float(), {acc[0], acc[1], acc[2]});
  // Here the caller's current angles do go to the host, but as a copy; only the returned number
  // comes back.
  const auto angleArray = HostArray::Of(HostType::Double(), {angles[0], angles[1], angles[2]});
  return mSnifferManager.call("getHandsetAngleAndIsVerticalPlaced", {accArray, deltaDegree, angleArray})
      .asInt();
}

void VxSnifferApi::getVxOrientation(std::array<double, 3>& orientation) {
  try {
    const HostValue r = mSnifferManager.call("getOrientation");
    const double azimuth = r.getField("mAzimuth").asDouble();
    const double pitch = r.getField("mPitch").asDouble();
    const double roll = r.getField("mRoll").asDouble();
    // Assigned only after all three fields have been read, so a failure halfway cannot mix new
    // angles with old ones.
    orientation = {azimuth, pitch, roll};
  } catch (const std::exception&) {
    // Callers cannot tell this answer from a phone whose three angles really are zero.
    orientation = {0.0, 0.0, 0.0};
  }
}

// --- Feedback ----------------------------------------------------------------------------------------

void VxSnifferApi::feedbackLocation(double longitude, double latitude, double altitude, float accuracy,
                                    int floor, int floorAcc) {
  if (mSnifferManager.isNull()) return;
  // Longitude comes before latitude, and both are doubles, so the compiler would not notice a
  // swap.
  mSnifferManager.call("feedbackLocation", {longitude, latitude, altitude, accuracy, std::int32_t{floor},
                                            std::int32_t{floorAcc}});
  // Written after the host call, so the line does not appear when that call throws.
  StaticEventCall::AddUIDebugMsg("do feedbackLocation, longitude: " + Num(longitude) +
                                 " latitude: " + Num(latitude) + " altitude: " + Num(altitude) +
                                 " accuracy: " + Num(accuracy) + " floor: " + Num(floor) +
                                 " floorAcc: " + Num(floorAcc));
}

void VxSnifferApi::feedbackLocationFinal(std::int64_t utcTime, std::int64_t tc, double longitude,
                                         double latitude, double altitude, float accuracy, int floor,
                                         int floorAcc, const std::string& buildingID, int UTMcode,
                                         int hemisphere) {
  if (mSnifferManager.isNull()) return;
  mSnifferManager.call("feedbackLocationFinal",
                       {utcTime, tc, longitude, latitude, altitude, accuracy, std::int32_t{floor},
                        std::int32_t{floorAcc}, buildingID, std::int32_t{UTMcode}, std::int32_t{hemisphere}});
  // Begins with the same words as the line of the shorter feedbackLocation; in a log, the utcTime
  // that follows tells the two apart.
  StaticEventCall::AddUIDebugMsg(
      "do feedbackLocation, utcTime: " + Num(utcTime) + " tc: " + Num(tc) + " longitude: " + Num(longitude) +
      " latitude: " + Num(latitude) + " altitude: " + Num(altitude) + " accuracy: " + Num(accuracy) +
      " floor: " + Num(floor) + " floorAcc: " + Num(floorAcc) + " buildingID: " + buildingID +
      " UTMcode: " + Num(UTMcode) + " hemisphere: " + Num(hemisphere));
}

// --- Text forms ----------------------------------------------------------------------------------------

std::string VxSnifferApi::VxGPSLocationApi2String(const VxGPSLocation& g) {
  // A shortened form: UTC time, floor, floor confidence and building ID are left out.
  return "Timestamp:" + Num(g.mTimestamp) + " Provider:" + Num(g.mProvider) +
         " Latitude:" + Num(g.mLatitude) + " Longitude:" + Num(g.mLongitude) +
         " Altitude:" + Num(g.mAltitude) + " Accuracy:" + Num(g.mAccuracy) + " Bearing:" + Num(g.mBearing) +
         " Speed:" + Num(g.mSpeed);
}

// Leaves out the error codes, building ID, start time and both counters, so a positioning error
// cannot be seen in this text.
std::string VxSnifferApi::VxLbsEventApi2String(const VxLbsEvent& e) {
  return "Env:" + Num(e.mEnv) + " EnvConfidence:" + Num(e.mEnvConfidence) + " Floor:" + Num(e.mFloor) +
         " FloorConfidence:" + Num(e.mFloorConfidence) + " ElapsedRealtime:" + Num(e.mElapsedRealtime) +
         " CurrentTime:" + Num(e.mCurrentTime);
}

std::string VxSnifferApi::VxSensorEventApi2String(const VxSensorEvent& s) {
  return "Type:" + Num(s.mType) + " Accuracy:" + Num(s.mAccuracy) + " Timestamp:" + Num(s.mTimestamp) +
         " X:" + Num(s.mX) + " Y:" + Num(s.mY) + " Z:" + Num(s.mZ) + " X2:" + Num(s.mX2) +
         " Y2:" + Num(s.mY2) + " Z2:" + Num(s.mZ2) + " Timestamp2:" + Num(s.mTimestamp2) + " Name:" + s.mName;
}

// --- Test and demonstration operations ----------------------------------------------------------------

void VxSnifferApi::TestGetCameraMainTofSubCalibration() {
  VireLog::Log("getCameraMainTofSubCalibration Verification test interface start ");
  const HostValue c = mSnifferManager.call("getCameraMainTofSubCalibration");
  // The flag does not decide whether the values are read or logged; it is only printed at the end
  // of the closing line.
  const std::int32_t valid = c.getField("mValid").asInt();
  const HostValue tof = c.getField("mMainTofCalibration");
  VxMainTofCalibration cal;
  cal.R1 = tof.getField("R1").asFloat();
  cal.R2 = tof.getField("R2").asFloat();
  cal.R3 = tof.getField("R3").asFloat();
  cal.T1 = tof.getField("T1").asFloat();
  cal.T2 = tof.getField("T2").asFloat();
  cal.T3 = tof.getField("T3").asFloat();
  // Logging starts after all six fields are read, so a failing read leaves just the start line in
  // the log.
  VireLog::Log("getCameraMainTofSubCalibration R1 " + Num(cal.R1));
  VireLog::Log("getCameraMainTofSubCalibration R2 " + Num(cal.R2));
  VireLog::Log("getCameraMainTofSubCalibration R3 " + Num(cal.R3));
  VireLog::Log("getCameraMainTofSubCalibration T1 " + Num(cal.T1));
  VireLog::Log("getCameraMainTofSubCalibration T2 " + Num(cal.T2));
  VireLog::Log("getCameraMainTofSubCalibration T3 " + Num(cal.T3));
  VireLog::Log("getCameraMainTofSubCalibration Verification test interface end " + Num(valid));
}

// The answers are dropped, but gpsList and lbsList are refilled on the way, so references obtained
// from earlier queries now show the new contents.
void VxSnifferApi::SnifferDemo_getAllEvents() {
  getGpsEvents(0);
  getLbsEvents(0);
  getSensorEvents_AG(0);
  getSensorEvents_GEOMAGNETIC_ROTATION_VECTOR(0);
  getSensorEvents_GRAVITY(0);
  getSensorEvents_MAGNETIC_FIELD(0);
  getSensorEvents_ROTATION_VECTOR(0);
}

void VxSnifferApi::SnifferDemo_TestFuns() {
  mSnifferManager.call("getLbsEvent_demo");
  mSnifferManager.call("logLbsEvent_demo");
  const HostValue array = NewRecordArray(kLbsRecordClass, 2);
  // The 64-bit value comes before the count here, the reverse of getLbsLocation. The explicit
  // types keep the two zero-or-small literals at the widths sent to the host.
  mSnifferManager.call("getLbsEvents_demo", {array, std::int64_t{0}, std::int32_t{2}});
  mSnifferManager.call("getLbsEventDirect_demo");
}

}  // namespace Virelia::VxApi::HardwareApi
