/*
 * Plays a phone's location and sensor service from recorded scenario feeds, working out records
 * when a query asks for them instead of producing them over time. The constructor copies the
 * feeds, and hostClasses() builds the scripted classes whose methods call back into the service
 * through a weak pointer. Lifecycle calls are noted and then switch two flags; the array-filling
 * queries test those flags, look up the feeds at the current scenario time and write new records
 * into the caller's array. One non-recursive mutex guards the flags, call list and class list, so
 * it must be released before a helper that locks it is called.
 */
#include "standins/host/LocationService.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "platform/host/HostObject.h"

namespace standins::host {

using platform::host::HostArgs;
using platform::host::HostArray;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostRaisedError;
using platform::host::HostType;
using platform::host::HostValue;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6378137.0;  // metres

// Rounds to the nearest millisecond instead of truncating, so 1.2346 s gives 1235 and a product
// that lands just under a whole number does not lose a millisecond.
std::int64_t Millis(double t) {
  return static_cast<std::int64_t>(std::llround(t * 1000.0));
}

// Index one past the last element with t <= now.
template <class T>
std::size_t UpTo(const std::vector<T>& v, double now) {
  // The vector must be sorted by t for the binary search to work. Equal times are included: for
  // times 1, 2, 2, 5 and now = 2 the result is 3. It is 0 when the vector is empty or starts later
  // than now.
  return static_cast<std::size_t>(
      std::upper_bound(v.begin(), v.end(), now, [](double x, const T& e) { return x < e.t; }) - v.begin());
}

// A fix on the track at time t (t within the track's time span).
GpsFix TrackFixAt(const GpsTrack& track, double t) {
  const auto& pts = track.points;
  // Starting from the base fix keeps its values for whatever is not overwritten below, such as the
  // provider, and the bearing when there is no movement to derive one from.
  GpsFix f = track.base;
  f.t = t;
  // From the last point onwards there is no following point to interpolate towards, so the last
  // point's values are held. This return also guarantees that the segment search below has a point
  // after t.
  if (t >= pts.back().t || pts.size() == 1) {
    f.position = pts.back().position;
    f.accuracy = pts.back().accuracy;
    f.floor = pts.back().floor;
    f.floorConfidence = pts.back().floorConfidence;
    f.buildingId = pts.back().buildingId;
    // A single point or a time past the end means standing still. Exactly at the last point of a
    // longer track, the base fix's speed stays.
    if (pts.size() == 1 || t > pts.back().t) f.speed = 0;
    return f;
  }
  // Finds the last point not later than t, given points in time order. With points at 0, 10, 10
  // and 20 and t = 10 it stops at index 2, so the later of two points with the same time starts
  // the segment.
  std::size_t i = 0;
  while (i + 1 < pts.size() && pts[i + 1].t <= t)
    ++i;
  const GpsFix& a = pts[i];
  const GpsFix& b = pts[i + 1];
  const double span = b.t - a.t;
  // Fraction of the segment covered: from 10 s to 20 s, t = 15 gives 0.5. The span test avoids a
  // division by zero.
  const double u = span > 0 ? (t - a.t) / span : 1.0;
  f.position.latitude = a.position.latitude + u * (b.position.latitude - a.position.latitude);
  f.position.longitude = a.position.longitude + u * (b.position.longitude - a.position.longitude);
  f.position.altitude = a.position.altitude + u * (b.position.altitude - a.position.altitude);
  // Accuracy, floor and building are held from the earlier point until the next one is reached;
  // blending floor numbers or building ids would give values that are in neither point.
  f.accuracy = a.accuracy;
  f.floor = a.floor;
  f.floorConfidence = a.floorConfidence;
  f.buildingId = a.buildingId;
  // Bearing (degrees clockwise from north) and speed (m/s) of the segment, on a locally flat earth.
  const double north = (b.position.latitude - a.position.latitude) * kPi / 180.0 * kEarthRadius;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it covers half
  // the metres it covers at the equator. The segment's starting latitude is used for its whole
  // length.
  const double east = (b.position.longitude - a.position.longitude) * kPi / 180.0 * kEarthRadius *
                      std::cos(a.position.latitude * kPi / 180.0);
  const double dist = std::hypot(north, east);
  // With practically no displacement the direction has no meaning, so the base fix's bearing is
  // kept.
  if (dist > 1e-6) {
    // Passing east before north makes the angle run clockwise from north. Due east gives 90; due
    // west gives -90, which the next line turns into 270.
    double bearing = std::atan2(east, north) * 180.0 / kPi;
    if (bearing < 0) bearing += 360.0;
    f.bearing = static_cast<float>(bearing);
  }
  f.speed = span > 0 ? static_cast<float>(dist / span) : 0.0f;
  return f;
}

// Turns a null array argument into the Java exception a caller would expect, with the method's
// name in the message. It returns the value so that asArray() can be chained onto the check.
HostValue RequireArray(const HostValue& v, const char* method) {
  if (v.isNull())
    throw HostRaisedError("java.lang.NullPointerException", std::string(method) + " with a null array");
  return v;
}

}  // namespace

// The feeds are copied, so the scenario need not outlive the service. The lookups binary-search
// the fixes, indoor events and orientation samples, so these must arrive sorted by time.
LocationService::LocationService(std::shared_ptr<HostContext> context, const HostScenario& scenario)
    : context_(std::move(context)),
      gpsFixes_(scenario.gpsFixes),
      gpsTracks_(scenario.gpsTracks),
      indoor_(scenario.indoor),
      sensors_(scenario.sensors),
      orientation_(scenario.orientation),
      lbsVersion_(scenario.lbsVersion) {
  // A scenario without a GPS feed but with a site location: the phone stands at the site, one fix a second.
  if (gpsFixes_.empty() && gpsTracks_.empty() && scenario.site.location) {
    GpsTrack still;
    still.every = 1.0;
    // An endless track makes the smaller of now and the end equal to now, so fixes keep coming
    // however long the scenario runs. Its single point sends TrackFixAt through the standing-still
    // branch.
    still.until = std::numeric_limits<double>::infinity();
    GpsFix at;
    at.position = *scenario.site.location;
    still.base = at;
    still.points.push_back(at);
    gpsTracks_.push_back(std::move(still));
  }
}

// Merges the listed fixes with fixes computed from the tracks. Each source offers at most its
// newest `count` candidates, which is enough because no more than `count` survive the final trim.
std::vector<LocationService::Gps> LocationService::gpsAt(double now, std::size_t count,
                                                         std::int64_t since) const {
  std::vector<Gps> out;
  if (count == 0) return out;
  const std::int64_t utc0 = context_->startUtcMillis.load();
  auto add = [&](double t, const GpsFix& f) {
    const std::int64_t ts = utc0 + Millis(t);
    // The comparison is strict, so a caller that passes the timestamp of its latest fix gets newer
    // ones and not that fix again. Here `since` is in UTC milliseconds, unlike in the indoor and
    // sensor lookups.
    if (ts > since) out.push_back(Gps{t, f, ts});
  };
  for (std::size_t i = UpTo(gpsFixes_, now), taken = 0; i > 0 && taken < count; --i, ++taken) {
    add(gpsFixes_[i - 1].t, gpsFixes_[i - 1]);
  }
  for (const auto& track : gpsTracks_) {
    const double t0 = track.points.front().t;
    // A negative `until` means that the track ends at its last point. Reading front() and back()
    // requires a track with at least one point.
    const double end = track.until < 0 ? track.points.back().t : track.until;
    if (now < t0) continue;
    const double last = std::min(now, end);
    // Index of the newest fix due by now; `every` must be positive. The small tolerance absorbs
    // floating-point error: 0.3 / 0.1 comes out just below 3, and without it the fix due at 0.3 s
    // would be missed.
    const auto kmax = static_cast<std::int64_t>(std::floor((last - t0) / track.every + 1e-9));
    for (std::int64_t k = kmax; k >= 0 && kmax - k < static_cast<std::int64_t>(count); --k) {
      const double t = t0 + static_cast<double>(k) * track.every;
      add(t, TrackFixAt(track, t));
    }
  }
  // The sources were appended one after another, newest first, so they have to be sorted before
  // trimming. At equal times the insertion order stays, which puts listed fixes before track
  // fixes.
  std::stable_sort(out.begin(), out.end(), [](const Gps& a, const Gps& b) { return a.t < b.t; });
  // Drops the oldest surplus from the front: with count = 2, candidates at 1, 2 and 3 s leave 2
  // and 3.
  if (out.size() > count) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(count));
  return out;
}

// Counts by arithmetic, without building fixes, using the same end rule and tolerance as gpsAt so
// that both agree on which fixes exist.
std::int32_t LocationService::gpsCountAt(double t) const {
  std::int64_t n = static_cast<std::int64_t>(UpTo(gpsFixes_, t));
  for (const auto& track : gpsTracks_) {
    const double t0 = track.points.front().t;
    const double end = track.until < 0 ? track.points.back().t : track.until;
    if (t < t0) continue;
    // The added one is the fix at the track's start: starting at 0 with one fix a second, t = 3.5
    // gives 3 + 1 = 4.
    n += static_cast<std::int64_t>(std::floor((std::min(t, end) - t0) / track.every + 1e-9)) + 1;
  }
  // The sum is kept in 64 bits and capped, so a long run on an endless track cannot wrap to a
  // negative count.
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t LocationService::indoorCountAt(double t) const {
  return static_cast<std::int32_t>(UpTo(indoor_, t));
}

// Walks back from the newest event that is due, then reverses to oldest first. A count of zero
// yields an empty result.
std::vector<IndoorEvent> LocationService::indoorAt(double now, std::size_t count, std::int64_t since) const {
  std::vector<IndoorEvent> out;
  for (std::size_t i = UpTo(indoor_, now); i > 0 && out.size() < count; --i) {
    // `since` is compared on the milliseconds-since-boot scale: an event at 2 s has the stamp
    // 1002000 and is returned for a `since` of 1001999 but not for 1002000.
    if (kBootMillisAtStart + Millis(indoor_[i - 1].t) > since) out.push_back(indoor_[i - 1]);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// Works like gpsAt, for the feeds of one sensor type. The results point into sensors_, so they are
// valid only while the service lives and that vector stays unchanged.
std::vector<LocationService::Sensor> LocationService::sensorsAt(double now, std::int32_t type,
                                                                std::size_t count, std::int64_t since) const {
  std::vector<Sensor> out;
  if (count == 0) return out;
  auto add = [&](double t, const SensorFeed& f) {
    // Milliseconds since boot scaled to nanoseconds: t = 1.5 gives 1001500 * 1000000. The
    // resolution stays at one millisecond, so samples closer together than that can share a stamp.
    const std::int64_t ts = (kBootMillisAtStart + Millis(t)) * 1000000;
    if (ts > since) out.push_back(Sensor{t, &f, ts});
  };
  for (const auto& f : sensors_) {
    if (f.type != type || f.t > now) continue;
    // Without a positive period the feed is a single event at its own time, and `until` plays no
    // part. This branch also keeps the division below away from zero.
    if (f.every <= 0) {
      add(f.t, f);
      continue;
    }
    const double last = std::min(now, f.until);
    // A feed whose `until` lies before its start produces nothing.
    if (last < f.t) continue;
    const auto kmax = static_cast<std::int64_t>(std::floor((last - f.t) / f.every + 1e-9));
    for (std::int64_t k = kmax; k >= 0 && kmax - k < static_cast<std::int64_t>(count); --k) {
      add(f.t + static_cast<double>(k) * f.every, f);
    }
  }
  // Several feeds may have the same type, so their samples are interleaved by time before the
  // oldest surplus is cut.
  std::stable_sort(out.begin(), out.end(), [](const Sensor& a, const Sensor& b) { return a.t < b.t; });
  if (out.size() > count) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(count));
  return out;
}

// A sample holds until the next one is due. Before the first sample a default-constructed one is
// returned.
OrientationSample LocationService::orientationAt(double now) const {
  const std::size_t i = UpTo(orientation_, now);
  return i == 0 ? OrientationSample{} : orientation_[i - 1];
}

bool LocationService::created() const {
  std::lock_guard lock(mutex_);
  return created_;
}

bool LocationService::updating() const {
  std::lock_guard lock(mutex_);
  return updating_;
}

// Returns a copy, so the caller can go through it while other threads keep recording calls.
std::vector<LocationCall> LocationService::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<LocationCall> LocationService::callsOf(const std::string& method) const {
  std::lock_guard lock(mutex_);
  std::vector<LocationCall> out;
  for (const auto& c : calls_) {
    if (c.method == method) out.push_back(c);
  }
  return out;
}

void LocationService::note(const std::string& method, const HostArgs& args) {
  std::lock_guard lock(mutex_);
  calls_.push_back(LocationCall{context_->now(), method, args});
}

// Throws when the class list is empty, which is the case before hostClasses() has run and after
// release(). It takes the mutex, so callers must not hold it.
std::shared_ptr<HostClass> LocationService::classOf(const std::string& name) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : classes_) {
    if (c->name() == name) return c;
  }
  throw platform::host::HostClassNotFoundError("class not found: " + name);
}

// Creates a fresh object for each result. Because classOf locks, this too must be called without
// the mutex held.
std::shared_ptr<HostObject> LocationService::record(const std::string& className) const {
  return HostObject::Create(classOf(className));
}

// Arguments are the target array, the maximum count and `since`. A null array raises an exception
// even while the service is stopped, because that check comes before the state test.
std::int32_t LocationService::fillGps(const HostArgs& a) {
  auto array = RequireArray(a[0], "getGpsLocation").asArray();
  // A negative request becomes 0; cast directly to an unsigned size it would turn into a huge one.
  const std::int32_t asked = std::max(0, a[1].asInt());
  {
    // The lock covers just the flag test. Holding it further would deadlock in record(), which
    // locks the same mutex.
    std::lock_guard lock(mutex_);
    if (!created_ || !updating_) return 0;
  }
  // The array's length also limits the result: asking for 10 with an array of 4 yields at most 4
  // records, the newest ones.
  const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(asked), array->length());
  const auto fixes = gpsAt(context_->now(), room, a[2].asLong());
  // Records go in from index 0, oldest first. Elements from the returned count onwards are left
  // untouched, so callers must go by the count.
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    const auto& g = fixes[i];
    auto r = record(kGpsClass);
    r->setField("mTimestamp", g.timestamp);
    r->setField("mUtcTime", g.timestamp);
    r->setField("mProvider", g.fix.provider);
    r->setField("mLatitude", g.fix.position.latitude);
    r->setField("mLongitude", g.fix.position.longitude);
    r->setField("mAltitude", g.fix.position.altitude);
    r->setField("mAccuracy", g.fix.accuracy);
    r->setField("mBearing", g.fix.bearing);
    r->setField("mSpeed", g.fix.speed);
    r->setField("mFloor", g.fix.floor);
    r->setField("mFloorConfidence", g.fix.floorConfidence);
    r->setField("mBuildingID", g.fix.buildingId);
    array->set(i, r);
  }
  return static_cast<std::int32_t>(fixes.size());
}

// Follows the steps of fillGps, but `since` is measured in milliseconds since boot, the scale of
// mElapsedRealtime. mCurrentTime gives the same moment in UTC, so it must not be passed back as
// `since`.
std::int32_t LocationService::fillLbs(const HostArgs& a) {
  auto array = RequireArray(a[0], "getLbsLocation").asArray();
  const std::int32_t asked = std::max(0, a[1].asInt());
  {
    std::lock_guard lock(mutex_);
    if (!created_ || !updating_) return 0;
  }
  const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(asked), array->length());
  const auto events = indoorAt(context_->now(), room, a[2].asLong());
  const std::int64_t utc0 = context_->startUtcMillis.load();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    auto r = record(kLbsClass);
    r->setField("mEnv", e.env);
    r->setField("mEnvConfidence", e.envConfidence);
    r->setField("mFloor", e.floor);
    r->setField("mFloorConfidence", e.floorConfidence);
    r->setField("mElapsedRealtime", kBootMillisAtStart + Millis(e.t));
    r->setField("mCurrentTime", utc0 + Millis(e.t));
    r->setField("mIoErrorCode", e.ioErrorCode);
    r->setField("mIpsErrorCode", e.ipsErrorCode);
    r->setField("mBuildingID", e.buildingId);
    r->setField("mStartTime", e.startTime);
    // The counts of what the service has served by the event, as a real service counts the fixes it got.
    r->setField("mGPScount", gpsCountAt(e.t));
    // The count includes the event itself, so the first indoor event carries 1, and two events
    // with the same time carry the same number.
    r->setField("mLBScount", indoorCountAt(e.t));
    array->set(i, r);
  }
  return static_cast<std::int32_t>(events.size());
}

// Arguments are the array, the maximum count, the sensor type and `since` in nanoseconds since
// boot.
std::int32_t LocationService::fillSensors(const HostArgs& a) {
  auto array = RequireArray(a[0], "getSensorEvent_Type").asArray();
  const std::int32_t asked = std::max(0, a[1].asInt());
  {
    std::lock_guard lock(mutex_);
    // Sensors need just the created flag; unlike the location queries they also answer while
    // location updates are off.
    if (!created_) return 0;
  }
  const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(asked), array->length());
  const auto events = sensorsAt(context_->now(), a[2].asInt(), room, a[3].asLong());
  const std::int64_t utc0 = context_->startUtcMillis.load();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const SensorFeed& f = *events[i].feed;
    auto r = record(kSensorClass);
    r->setField("mType", f.type);
    r->setField("mAccuracy", f.accuracy);
    r->setField("mTimestamp", events[i].timestamp);
    r->setField("mX", f.values[0]);
    r->setField("mY", f.values[1]);
    r->setField("mZ", f.values[2]);
    r->setField("mX2", f.values[3]);
    r->setField("mY2", f.values[4]);
    r->setField("mZ2", f.values[5]);
    r->setField("mName", f.name);
    // The same moment as mTimestamp, but in UTC milliseconds instead of nanoseconds since boot.
    r->setField("mTimestamp2", utc0 + Millis(events[i].t));
    array->set(i, r);
  }
  return static_cast<std::int32_t>(events.size());
}

void LocationService::release() {
  std::vector<std::shared_ptr<HostClass>> classes;
  {
    std::lock_guard lock(mutex_);
    // Takes the list out under the lock and works on it afterwards, so clearing the static field
    // and destroying objects happen without the mutex held. A second call finds an empty list and
    // does nothing.
    classes.swap(classes_);
  }
  for (const auto& c : classes) {
    if (c->name() == kManagerClass) c->setStatic("mVxSnifferManager", HostValue());
  }
}

// Builds the classes on the first call and returns the same list afterwards, until release()
// empties it. The service must already be owned by a shared_ptr, or the weak pointer taken below
// stays empty.
std::vector<std::shared_ptr<HostClass>> LocationService::hostClasses() {
  {
    std::lock_guard lock(mutex_);
    if (!classes_.empty()) return classes_;
  }
  const auto I = HostType::Int();
  const auto L = HostType::Long();
  const auto F = HostType::Float();
  const auto D = HostType::Double();
  const auto S = HostType::Text();
  const auto B = HostType::Bool();
  const auto V = HostType::Void();
  const auto activity = HostType::Object("android.app.Activity");

  auto gps = HostClass::Create(kGpsClass);
  gps->defineField("mTimestamp", L, std::int64_t{0})
      .defineField("mUtcTime", L, std::int64_t{0})
      .defineField("mProvider", L, std::int64_t{0})
      .defineField("mLatitude", D, 0.0)
      .defineField("mLongitude", D, 0.0)
      .defineField("mAltitude", D, 0.0)
      .defineField("mAccuracy", F, 0.0f)
      .defineField("mBearing", F, 0.0f)
      .defineField("mSpeed", F, 0.0f)
      .defineField("mFloor", I, std::int32_t{0})
      .defineField("mFloorConfidence", I, std::int32_t{0})
      .defineField("mBuildingID", S, std::string());
  auto lbs = HostClass::Create(kLbsClass);
  for (const char* f : {"mEnv", "mEnvConfidence", "mFloor", "mFloorConfidence"})
    lbs->defineField(f, I, std::int32_t{0});
  lbs->defineField("mElapsedRealtime", L, std::int64_t{0})
      .defineField("mCurrentTime", L, std::int64_t{0})
      .defineField("mIoErrorCode", I, std::int32_t{0})
      .defineField("mIpsErrorCode", I, std::int32_t{0})
      .defineField("mBuildingID", S, std::string())
      .defineField("mStartTime", L, std::int64_t{0})
      .defineField("mGPScount", I, std::int32_t{0})
      .defineField("mLBScount", I, std::int32_t{0});
  auto sensor = HostClass::Create(kSensorClass);
  sensor->defineField("mType", I, std::int32_t{0})
      .defineField("mAccuracy", I, std::int32_t{0})
      .defineField("mTimestamp", L, std::int64_t{0});
  for (const char* f : {"mX", "mY", "mZ", "mX2", "mY2", "mZ2"})
    sensor->defineField(f, F, 0.0f);
  sensor->defineField("mName", S, std::string()).defineField("mTimestamp2", L, std::int64_t{0});
  auto handset = HostClass::Create(kHandsetClass);
  handset->defineField("mIsVertical", I, std::int32_t{0})
      .defineField("mAngleX", D, 0.0)
      .defineField("mAngleY", D, 0.0)
      .defineField("mAngleZ", D, 0.0);
  auto orientation = HostClass::Create(kOrientationClass);
  orientation->defineField("mAzimuth", D, 0.0).defineField("mPitch", D, 0.0).defineField("mRoll", D, 0.0);
  auto tof = HostClass::Create(kTofCalibrationClass);
  for (const char* f : {"R1", "R2", "R3", "T1", "T2", "T3"})
    tof->defineField(f, F, 0.0f);
  auto calibration = HostClass::Create(kCalibrationClass);
  calibration->defineField("mValid", I, std::int32_t{0})
      .defineField("mMainTofCalibration", HostType::Object(kTofCalibrationClass));

  auto mgr = HostClass::Create(kManagerClass);
  // The method closures are owned by the manager class, which this service holds in classes_. A
  // strong pointer in them would close a cycle and keep the service alive for good.
  std::weak_ptr<LocationService> weak = weak_from_this();
  auto ctx = context_;
  // Lifecycle and feedback methods: recorded, then their effect.
  auto lifecycle = [&](const char* name, std::vector<HostType> params, HostType result, auto effect) {
    // The inner closure outlives this function, so it captures by value. `name` is captured as a
    // bare pointer and therefore has to be a string literal or equally long-lived text.
    mgr->defineMethod(
        name, std::move(params), result,
        Guarded(ctx, name, [weak, name, effect, result](HostObject&, const HostArgs& a) -> HostValue {
          auto self = LockService(weak);
          // Noting comes before the effect, so a CreateExt call that fails on a null activity
          // still appears in calls(). note() releases the mutex before the effect takes it.
          self->note(name, a);
          effect(*self, a);
          // A Bool method reports true whenever its effect does not throw, even if nothing
          // changed; the flags, not the result, tell the state.
          if (result == HostType::Bool()) return true;
          return {};
        }));
  };
  lifecycle("CreateExt", {activity}, B, [](LocationService& s, const HostArgs& a) {
    if (a[0].isNull())
      throw HostRaisedError("java.lang.NullPointerException", "CreateExt with a null activity");
    std::lock_guard lock(s.mutex_);
    s.created_ = true;
  });
  lifecycle("Destroy", {}, B, [](LocationService& s, const HostArgs&) {
    std::lock_guard lock(s.mutex_);
    // Both flags are cleared, so a later CreateExt brings back sensors and orientation, while
    // location needs a new CreateLocationManager as well.
    s.created_ = false;
    s.updating_ = false;
  });
  lifecycle("CreateLocationManager", {}, B, [](LocationService& s, const HostArgs&) {
    std::lock_guard lock(s.mutex_);
    // Updates start only on a created service. Called before CreateExt, this leaves them off, and
    // CreateExt does not turn them on later.
    s.updating_ = s.created_;
  });
  lifecycle("DestroyLocationManager", {}, B, [](LocationService& s, const HostArgs&) {
    std::lock_guard lock(s.mutex_);
    s.updating_ = false;
  });
  // From here on the lifecycle methods have empty effects: the call and its arguments are recorded
  // and the state stays as it is.
  lifecycle("startBind2FreqService", {activity, I, I, I, I}, B, [](LocationService&, const HostArgs&) {});
  lifecycle("stopBind2FreqService", {activity}, B, [](LocationService&, const HostArgs&) {});
  lifecycle("logAndroidMsg", {S}, V, [](LocationService&, const HostArgs&) {});
  lifecycle("feedbackLocation", {D, D, D, F, I, I}, V, [](LocationService&, const HostArgs&) {});
  lifecycle("feedbackLocationFinal", {L, L, D, D, D, F, I, I, S, I, I}, V,
            [](LocationService&, const HostArgs&) {});

  // Queries.
  mgr->defineMethod("getGpsLocation", {HostType::ArrayOf(HostType::Object(kGpsClass)), I, L}, I,
                    Guarded(ctx, "getGpsLocation", [weak](HostObject&, const HostArgs& a) -> HostValue {
                      return LockService(weak)->fillGps(a);
                    }));
  mgr->defineMethod("getLbsLocation", {HostType::ArrayOf(HostType::Object(kLbsClass)), I, L}, I,
                    Guarded(ctx, "getLbsLocation", [weak](HostObject&, const HostArgs& a) -> HostValue {
                      return LockService(weak)->fillLbs(a);
                    }));
  mgr->defineMethod("getSensorEvent_Type", {HostType::ArrayOf(HostType::Object(kSensorClass)), I, I, L}, I,
                    Guarded(ctx, "getSensorEvent_Type", [weak](HostObject&, const HostArgs& a) -> HostValue {
                      return LockService(weak)->fillSensors(a);
                    }));
  mgr->defineMethod("getLbsVersion", {}, I,
                    Guarded(ctx, "getLbsVersion", [weak](HostObject&, const HostArgs&) -> HostValue {
                      // Read without the mutex because the value is set at construction and not
                      // changed afterwards; it does not depend on the lifecycle flags.
                      return LockService(weak)->lbsVersion_;
                    }));
  mgr->defineMethod("getOrientation", {}, HostType::Object(kOrientationClass),
                    Guarded(ctx, "getOrientation", [weak](HostObject&, const HostArgs&) -> HostValue {
                      auto self = LockService(weak);
                      auto r = self->record(kOrientationClass);
                      // Before CreateExt or after Destroy the caller still gets a record, not
                      // null, with the fields as the class defines them.
                      if (self->created()) {
                        const auto o = self->orientationAt(self->context_->now());
                        r->setField("mAzimuth", o.azimuth);
                        r->setField("mPitch", o.pitch);
                        r->setField("mRoll", o.roll);
                      }
                      return r;
                    }));

  // The handset angles are the angles (degrees) between the measured acceleration (gravity) and the device's
  // x, y and z axes; the phone counts as placed vertically when its z axis (the camera's view axis) is within
  // deltaDegree of horizontal, i.e. the z angle is within deltaDegree of 90.
  struct Angles {
    double x, y, z;
    std::int32_t vertical;
  };
  auto angles = [](double ax, double ay, double az, double delta) {
    const double n = std::sqrt(ax * ax + ay * ay + az * az);
    // Too small a vector has no direction, so the angles are 0 and the phone does not count as
    // vertical. Writing the test as a negation also catches NaN input.
    if (!(n > 1e-9)) return Angles{0, 0, 0, 0};
    // Rounding can push the quotient slightly beyond 1, where acos returns NaN; the clamp prevents
    // that.
    auto deg = [n](double c) { return std::acos(std::clamp(c / n, -1.0, 1.0)) * 180.0 / kPi; };
    Angles r{deg(ax), deg(ay), deg(az), 0};
    // An acceleration of (0, 9.81, 0) gives angles 90, 0 and 90, so the result is 1 for a delta of
    // 10. Lying flat, (0, 0, 9.81) gives a z angle of 0 and the result 0.
    r.vertical = std::abs(r.z - 90.0) <= delta ? 1 : 0;
    return r;
  };
  mgr->defineMethod("getHandsetAngleAndIsVerticalPlacedExt", {F, F, F, F}, HostType::Object(kHandsetClass),
                    Guarded(ctx, "getHandsetAngleAndIsVerticalPlacedExt",
                            [weak, angles](HostObject&, const HostArgs& a) -> HostValue {
                              auto self = LockService(weak);
                              const Angles r =
                                  angles(a[0].asFloat(), a[1].asFloat(), a[2].asFloat(), a[3].asFloat());
                              auto out = self->record(kHandsetClass);
                              out->setField("mIsVertical", r.vertical);
                              out->setField("mAngleX", r.x);
                              out->setField("mAngleY", r.y);
                              out->setField("mAngleZ", r.z);
                              return out;
                            }));
  // Same calculation as the Ext form, but the angles go into the caller's array and the return
  // value is the vertical flag. The service state is not consulted.
  mgr->defineMethod("getHandsetAngleAndIsVerticalPlaced", {HostType::ArrayOf(F), F, HostType::ArrayOf(D)}, I,
                    Guarded(ctx, "getHandsetAngleAndIsVerticalPlaced",
                            [angles](HostObject&, const HostArgs& a) -> HostValue {
                              auto acc = RequireArray(a[0], "getHandsetAngleAndIsVerticalPlaced").asArray();
                              auto out = RequireArray(a[2], "getHandsetAngleAndIsVerticalPlaced").asArray();
                              // Both lengths are checked before anything is written, so a refused
                              // call leaves the output array unchanged.
                              if (acc->length() < 3 || out->length() < 3) {
                                throw HostRaisedError("java.lang.ArrayIndexOutOfBoundsException",
                                                      "getHandsetAngleAndIsVerticalPlaced needs arrays of 3");
                              }
                              const Angles r = angles(acc->get(0).asFloat(), acc->get(1).asFloat(),
                                                      acc->get(2).asFloat(), a[1].asFloat());
                              out->set(0, r.x);
                              out->set(1, r.y);
                              out->set(2, r.z);
                              return r.vertical;
                            }));
  mgr->defineMethod(
      "getCameraMainTofSubCalibration", {}, HostType::Object(kCalibrationClass),
      Guarded(ctx, "getCameraMainTofSubCalibration", [weak](HostObject&, const HostArgs&) -> HostValue {
        auto self = LockService(weak);
        auto c = self->record(kCalibrationClass);
        // The nested record is filled in so that a caller can read its fields without meeting a
        // null, even though the calibration is marked as not valid.
        c->setField("mMainTofCalibration", self->record(kTofCalibrationClass));
        return c;  // this handset has no depth camera: mValid 0
      }));

  // Demonstration methods of the service.
  auto newestLbs = [](LocationService& s) {
    auto r = s.record(kLbsClass);
    // The lowest possible `since` switches off the age filter, so this finds the latest event due
    // by now. The lifecycle flags are not tested, and without an event the record keeps its
    // initial values.
    const auto events = s.indoorAt(s.context_->now(), 1, std::numeric_limits<std::int64_t>::min());
    if (!events.empty()) {
      r->setField("mEnv", events[0].env);
      r->setField("mEnvConfidence", events[0].envConfidence);
      r->setField("mFloor", events[0].floor);
      r->setField("mFloorConfidence", events[0].floorConfidence);
      r->setField("mElapsedRealtime", kBootMillisAtStart + Millis(events[0].t));
    }
    return r;
  };
  mgr->defineMethod(
      "getLbsEvent_demo", {}, HostType::Object(kLbsClass),
      [weak, newestLbs](HostObject&, const HostArgs&) -> HostValue { return newestLbs(*LockService(weak)); });
  mgr->defineMethod(
      "getLbsEventDirect_demo", {}, HostType::Object(kLbsClass),
      [weak, newestLbs](HostObject&, const HostArgs&) -> HostValue { return newestLbs(*LockService(weak)); });
  mgr->defineMethod("logLbsEvent_demo", {}, V, [](HostObject&, const HostArgs&) -> HostValue { return {}; });
  mgr->defineMethod("getLbsEvents_demo", {HostType::ArrayOf(HostType::Object(kLbsClass)), L, I}, I,
                    [weak](HostObject&, const HostArgs& a) -> HostValue {
                      // This method takes `since` before the count, while fillLbs expects the
                      // count first, so the last two arguments are swapped. Going through fillLbs
                      // also applies the running check that the two single-event demo methods
                      // skip.
                      return LockService(weak)->fillLbs({a[0], a[2], a[1]});
                    });

  auto manager = HostObject::Create(mgr);
  mgr->defineStaticField("mVxSnifferManager", HostType::Object(kManagerClass), manager);

  std::lock_guard lock(mutex_);
  // The record classes must be stored before a query can create results, because classOf searches
  // this list. The manager class is in it too, so that release() can find its static field.
  classes_ = {mgr, gps, lbs, sensor, handset, orientation, tof, calibration};
  return classes_;
}

}  // namespace standins::host
