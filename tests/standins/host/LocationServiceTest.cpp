// The location and sensor service, used the way the system's location bridge uses it: the manager from the
// class's static field, host arrays made through java.lang.reflect.Array, records read by field name.
#include <gmock/gmock.h>

#include <cmath>

#include "platform/host/HostArray.h"
#include "platform/host/HostError.h"
#include "tests/standins/host/HostFixture.h"

namespace standins::host::testing {
namespace {

using platform::host::HostArray;
using platform::host::HostNoSuchMethodError;

// Plays GPS, indoor, sensor and orientation feeds over scenario time and reads them back through
// arrays that the caller makes and the manager fills. Start must come first, since it fetches the
// manager that the other helpers use. GPS queries give nothing until CreateExt and
// CreateLocationManager have both been called, and CreateAndStartUpdates makes these calls in that
// order. After that a test moves the clock, queries, and reads the filled records by field name.
// Lifecycle and feedback calls are recorded by the host app and checked through it.
class LocationTest : public HostAppTest {
 protected:
  void Start(const std::string& scenario) {
    StartHost(scenario);
    manager = Static(LocationService::kManagerClass, "mVxSnifferManager");
    ASSERT_FALSE(manager.isNull());
  }
  void CreateAndStartUpdates() {
    manager.call("CreateExt", {Activity()});
    manager.call("CreateLocationManager");
  }
  // Builds the array through the reflection class registered with the host; its slots are null
  // until a query fills them.
  HostValue NewArray(const char* recordClass, int n) const {
    auto reflect = HostRegistry::Instance().findClass("java.lang.reflect.Array");
    return reflect->callStatic("newInstance",
                               {HostValue(HostRegistry::Instance().findClass(recordClass)), std::int32_t{n}});
  }
  // The casts matter because methods are matched by exact argument types: the count goes as an int
  // and the time stamp as a long. A time stamp of 0 lets every fix of these feeds through.
  int QueryGps(const HostValue& array, int count, std::int64_t ts = 0) const {
    return manager.call("getGpsLocation", {array, std::int32_t{count}, ts}).asInt();
  }
  HostValue manager;
};

// Record stamps are the site's start plus the event time in milliseconds, so the fix at 0.5 s gets
// 1000000000500. The track climbs 0.001 degrees and 10 m between 1 s and 11 s, with a fix each
// second.
constexpr const char* kFeeds = R"({
  "site": {"startUtcMillis": 1000000000000},
  "host": {
    "gps": {
      "fixes": [{"t": 0.5, "latitude": 31.0, "longitude": 121.0, "altitude": 3, "accuracy": 8, "floor": 2,
                 "floorConfidence": 70, "buildingId": "B7"}],
      "tracks": [{"every": 1.0, "accuracy": 4,
                  "points": [{"t": 1, "latitude": 31.0, "longitude": 121.0, "altitude": 0},
                             {"t": 11, "latitude": 31.001, "longitude": 121.0, "altitude": 10}]}]},
    "indoor": [{"t": 1, "env": 2, "envConfidence": 90, "floor": 1, "floorConfidence": 80, "ipsErrorCode": 610103},
               {"t": 3, "env": 1, "envConfidence": 60}],
    "sensors": [{"t": 0, "type": 11, "every": 0.1, "until": 100, "values": [0.1, 0.2, 0.3, 0.9, 0.5, 0],
                 "name": "rv"},
                {"t": 2, "type": 9, "values": [0, 9.8, 0]}],
    "orientation": [{"t": 1, "azimuth": 90, "pitch": 5, "roll": -2}],
    "lbsVersion": 2
  }})";

TEST_F(LocationTest, LifecycleCallsAreRecordedAndGateTheQueries) {
  Start(kFeeds);
  // Fixes are already due at 2 s, so the zeros below come from the service's state and not from an
  // empty feed.
  AdvanceTo(2);
  const HostValue one = NewArray(LocationService::kGpsClass, 1);
  EXPECT_EQ(QueryGps(one, 1), 0) << "no fixes before the service is created";
  manager.call("CreateExt", {Activity()});
  EXPECT_EQ(QueryGps(one, 1), 0) << "no fixes before location updates start";
  manager.call("CreateLocationManager");
  EXPECT_EQ(QueryGps(one, 1), 1);
  manager.call("startBind2FreqService", {Activity(), std::int32_t{826000}, std::int32_t{903000},
                                         std::int32_t{1460000}, std::int32_t{1460000}});
  manager.call("DestroyLocationManager");
  EXPECT_EQ(QueryGps(one, 1), 0) << "no fixes once updates stop";
  manager.call("Destroy");
  // The numbers are doubles, so no method matches and nothing is recorded: the list below holds
  // startBind2FreqService once.
  EXPECT_THROW(manager.call("startBind2FreqService", {Activity(), 1.0, 2.0, 3.0, 4.0}), HostNoSuchMethodError)
      << "CPU limits are ints";

  std::vector<std::string> methods;
  for (const auto& c : app_->LocationCalls())
    methods.push_back(c.method);
  // The GPS queries made in between do not show up in this list.
  EXPECT_EQ(methods, (std::vector<std::string>{"CreateExt", "CreateLocationManager", "startBind2FreqService",
                                               "DestroyLocationManager", "Destroy"}));
  EXPECT_EQ(app_->LocationCalls()[2].args[1].asInt(), 826000);
  EXPECT_EQ(app_->LocationCalls()[0].time, 2.0);
}

TEST_F(LocationTest, FillArrayQueriesNeverReturnMoreThanAsked) {
  Start(kFeeds);
  CreateAndStartUpdates();
  AdvanceTo(6);  // fixes at 0.5, 1, 2, 3, 4, 5, 6
  struct Case {
    int length, count, expected;
  };
  // The answer is the smallest of array length, count and available fixes: length 2 with count 5
  // gives 2, and length 10 with count 10 gives the 7 fixes there are. A count of 0 or -1 gives
  // none.
  const Case cases[] = {{1, 1, 1}, {3, 2, 2}, {3, 3, 3}, {2, 5, 2}, {10, 10, 7}, {3, 0, 0}, {3, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("array " + std::to_string(c.length) + " count " + std::to_string(c.count));
    const HostValue array = NewArray(LocationService::kGpsClass, c.length);
    const int n = QueryGps(array, c.count);
    EXPECT_EQ(n, c.expected) << "the host answers at most the count it was given and what fits the array";
    auto a = array.asArray();
    // The filled slots come first without gaps, and the slots from n on stay null.
    for (int i = 0; i < c.length; ++i)
      EXPECT_EQ(a->get(static_cast<std::size_t>(i)).isNull(), i >= n);
    if (n > 0) {
      EXPECT_EQ(a->get(static_cast<std::size_t>(n - 1)).getField("mTimestamp").asLong(), 1000000006000)
          << "the newest record comes last";
    }
  }
  // Time stamp filter: only records newer than ts.
  const HostValue ten = NewArray(LocationService::kGpsClass, 10);
  // The fix stamped exactly 4 s is left out, so only those at 5 and 6 s remain.
  EXPECT_EQ(QueryGps(ten, 10, 1000000004000), 2);

  const HostValue lbs = NewArray(LocationService::kLbsClass, 5);
  // With room for one record the query picks the latest event, the one at 3 s, and puts it in slot
  // 0.
  EXPECT_EQ(manager.call("getLbsLocation", {lbs, std::int32_t{1}, std::int64_t{0}}).asInt(), 1);
  EXPECT_EQ(lbs.asArray()->get(0).getField("mEnv").asInt(), 1) << "the newest indoor event";
  // With room for both the order is oldest first, so slot 0 now holds the event of 1 s and its
  // error code.
  EXPECT_EQ(manager.call("getLbsLocation", {lbs, std::int32_t{5}, std::int64_t{0}}).asInt(), 2);
  EXPECT_EQ(lbs.asArray()->get(0).getField("mIpsErrorCode").asInt(), 610103);
  // The fix counts are what the feeds served by each event: by 1 s the fix at 0.5 s and the track's at 1 s,
  // by 3 s also those at 2 and 3 s; one and two indoor events.
  EXPECT_EQ(lbs.asArray()->get(0).getField("mGPScount").asInt(), 2) << "GPS fixes served by the event";
  EXPECT_EQ(lbs.asArray()->get(0).getField("mLBScount").asInt(), 1) << "indoor events served by the event";
  EXPECT_EQ(lbs.asArray()->get(1).getField("mGPScount").asInt(), 4);
  EXPECT_EQ(lbs.asArray()->get(1).getField("mLBScount").asInt(), 2);

  const HostValue rv = NewArray(LocationService::kSensorClass, 4);
  // At one event every 0.1 s far more than four are due by 6 s, so the array sets the limit.
  EXPECT_EQ(
      manager.call("getSensorEvent_Type", {rv, std::int32_t{4}, std::int32_t{11}, std::int64_t{0}}).asInt(),
      4);
  EXPECT_EQ(
      manager.call("getSensorEvent_Type", {rv, std::int32_t{4}, std::int32_t{9}, std::int64_t{0}}).asInt(), 1)
      << "events by type";
  // No feed has this type, which gives an empty result and no error.
  EXPECT_EQ(
      manager.call("getSensorEvent_Type", {rv, std::int32_t{4}, std::int32_t{2}, std::int64_t{0}}).asInt(),
      0);
  EXPECT_THROW(manager.call("getGpsLocation", {lbs, std::int32_t{1}, std::int64_t{0}}), HostNoSuchMethodError)
      << "an array of another record class does not match";
  EXPECT_THROW(manager.call("getGpsLocation", {ten, std::int32_t{1}, std::int32_t{0}}), HostNoSuchMethodError)
      << "the time stamp is a long";
}

TEST_F(LocationTest, ScriptedGpsFeedOverSimulatedTime) {
  Start(kFeeds);
  CreateAndStartUpdates();
  // A single slot makes each query answer the latest fix due at that time.
  const HostValue one = NewArray(LocationService::kGpsClass, 1);
  AdvanceTo(0.2);
  EXPECT_EQ(QueryGps(one, 1), 0) << "no fix before the first one's time";
  AdvanceTo(0.7);
  ASSERT_EQ(QueryGps(one, 1), 1);
  HostValue fix = one.asArray()->get(0);
  EXPECT_EQ(fix.getField("mLatitude").asDouble(), 31.0);
  EXPECT_EQ(fix.getField("mAccuracy").asFloat(), 8.0f);
  EXPECT_EQ(fix.getField("mFloor").asInt(), 2);
  EXPECT_EQ(fix.getField("mBuildingID").asText(), "B7");
  EXPECT_EQ(fix.getField("mTimestamp").asLong(), 1000000000500);
  EXPECT_EQ(fix.getField("mUtcTime").asLong(), 1000000000500);

  std::int64_t lastStamp = 0;
  // Half-second steps ask twice per fix, and the last ones, after 11 s, run past the end of the
  // track.
  for (int step = 0; step <= 24; ++step) {
    const double t = 1.0 + step * 0.5;  // 1 .. 13 s
    AdvanceTo(t);
    ASSERT_EQ(QueryGps(one, 1), 1);
    fix = one.asArray()->get(0);
    // The fix in force is that of the last whole second, held at the track's end: 5.5 gives 5 and
    // 13 gives 11.
    const double fixTime = std::min(std::floor(t), 11.0);
    // For the fix at 5 s the track is 4/10 done, which gives 31.0004.
    const double expectedLat = 31.0 + 0.001 * (fixTime - 1.0) / 10.0;
    EXPECT_NEAR(fix.getField("mLatitude").asDouble(), expectedLat, 1e-12)
        << "position along the track at t=" << t;
    // The track climbs 1 m per second from 0 at 1 s, so the altitude equals the seconds since its
    // start.
    EXPECT_NEAR(fix.getField("mAltitude").asDouble(), fixTime - 1.0, 1e-9);
    EXPECT_EQ(fix.getField("mAccuracy").asFloat(), 4.0f);
    const std::int64_t stamp = fix.getField("mTimestamp").asLong();
    EXPECT_GE(stamp, lastStamp) << "time stamps never go back";
    EXPECT_EQ(stamp, 1000000000000 + static_cast<std::int64_t>(fixTime * 1000));
    lastStamp = stamp;
    // Bearing and speed are checked only strictly between the track's ends.
    if (t > 1.0 && t < 11.0) {
      EXPECT_NEAR(fix.getField("mBearing").asFloat(), 0.0f, 1e-3) << "heading north";
      // 0.001 degrees of latitude are about 111.3 m, and over 10 s that makes 11.13 m/s.
      EXPECT_NEAR(fix.getField("mSpeed").asFloat(), 11.13f, 0.05f) << "0.001 degrees of latitude in 10 s";
    }
  }
}

TEST_F(LocationTest, SiteLocationGivesAStandingFixEverySecond) {
  Start(R"({"site": {"location": {"latitude": 31.2304, "longitude": 121.4737, "altitude": 4}}})");
  CreateAndStartUpdates();
  const HostValue one = NewArray(LocationService::kGpsClass, 1);
  // The time lies between two standing fixes, so the one at 3600 s is the latest and its stamp is
  // 3600000 ms after the start.
  AdvanceTo(3600.4);
  ASSERT_EQ(QueryGps(one, 1), 1);
  const HostValue fix = one.asArray()->get(0);
  EXPECT_EQ(fix.getField("mLatitude").asDouble(), 31.2304);
  EXPECT_EQ(fix.getField("mLongitude").asDouble(), 121.4737);
  // This scenario sets no start time, so the first number is the default start.
  EXPECT_EQ(fix.getField("mTimestamp").asLong(), 1767225600000 + 3600000);
}

TEST_F(LocationTest, OrientationHandsetAngleAndVersion) {
  Start(kFeeds);
  AdvanceTo(2);
  // The scripted orientation of 1 s is already due at 2 s, but it is withheld until CreateExt;
  // location updates are not needed for it.
  EXPECT_EQ(manager.call("getOrientation").getField("mAzimuth").asDouble(), 0.0)
      << "zeros before the service runs";
  manager.call("CreateExt", {Activity()});
  const HostValue o = manager.call("getOrientation");
  EXPECT_EQ(o.getField("mAzimuth").asDouble(), 90.0);
  EXPECT_EQ(o.getField("mPitch").asDouble(), 5.0);
  EXPECT_EQ(o.getField("mRoll").asDouble(), -2.0);
  EXPECT_EQ(manager.call("getLbsVersion").asInt(), 2);

  struct Case {
    float ax, ay, az;
    int vertical;
    double x, y, z;
  };
  // The expected angles are those between each axis and the measured vector, in degrees. In the
  // third row 0.0349 rad is 2 degrees, so y is 2 and z is 88. An all-zero sample has no direction,
  // and the answer is zeros instead of a division by its length.
  const Case cases[] = {
      {1, -0.0f, 0, 1, 0, 90, 90},                                 // the identity pose's sample: held upright
      {0, 0, 1, 0, 90, 90, 0},                                     // lying flat
      {0.0f, std::cos(0.0349f), std::sin(0.0349f), 1, 90, 2, 88},  // 2 degrees off: within 3
      {0, 0, 0, 0, 0, 0, 0},                                       // no measurement
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ax) + "," + std::to_string(c.ay) + "," + std::to_string(c.az));
    // The last argument is the tolerance in degrees that decides between vertical and not.
    const HostValue r = manager.call("getHandsetAngleAndIsVerticalPlacedExt", {c.ax, c.ay, c.az, 3.0f});
    EXPECT_EQ(r.getField("mIsVertical").asInt(), c.vertical);
    EXPECT_NEAR(r.getField("mAngleX").asDouble(), c.x, 0.01);
    EXPECT_NEAR(r.getField("mAngleY").asDouble(), c.y, 0.01);
    EXPECT_NEAR(r.getField("mAngleZ").asDouble(), c.z, 0.01);
  }
  // Plain decimal literals are doubles in C++, so this call matches no method, unlike the float
  // one above.
  EXPECT_THROW(manager.call("getHandsetAngleAndIsVerticalPlacedExt", {1.0, 0.0, 0.0, 3.0}),
               HostNoSuchMethodError)
      << "the acceleration is passed as floats";

  // This variant takes the sample as one array, returns the vertical flag itself and writes the
  // angles into the array the caller passes.
  auto acc = HostArray::Of(HostType::Float(), {1.0f, 0.0f, 0.0f});
  auto angles = HostArray::Create(HostType::Double(), 3);
  EXPECT_EQ(manager.call("getHandsetAngleAndIsVerticalPlaced", {acc, 3.0f, angles}).asInt(), 1);
  // Slot 1 is the y angle: the sample points along x, so y stands at a right angle to it.
  EXPECT_NEAR(angles->get(1).asDouble(), 90.0, 1e-9);
}

TEST_F(LocationTest, FeedbackOfLocatedPositionsIsRecordedWithItsTypes) {
  Start(kFeeds);
  manager.call("CreateExt", {Activity()});
  // Argument types have to match one by one, so each literal carries its width: the accuracy at
  // index 5 is a float beside double coordinates, and the building id is at index 8.
  manager.call("feedbackLocationFinal",
               {std::int64_t{1767225600123}, std::int64_t{42}, 121.47, 31.23, 4.5, 2.5f, std::int32_t{1},
                std::int32_t{90}, "B7", std::int32_t{51}, std::int32_t{1}});
  // Here the accuracy 2.5 lacks its suffix and goes out as a double, which is enough for the call
  // to be refused.
  EXPECT_THROW(manager.call("feedbackLocation", {121.47, 31.23, 4.5, 2.5, std::int32_t{1}, std::int32_t{90}}),
               HostNoSuchMethodError)
      << "the accuracy is a float";
  const auto calls = app_->location().callsOf("feedbackLocationFinal");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[8].asText(), "B7");
  EXPECT_EQ(calls[0].args[5].asFloat(), 2.5f);
}

}  // namespace
}  // namespace standins::host::testing
