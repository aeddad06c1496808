// The location-service bridge and provider end to end against the stand-in host's location-service manager:
// the service lifecycle with the app's pause, resume and quit, the scripted GPS and indoor feeds reaching
// the provider over simulated time, the fill-array queries, the indoor-location error texts, the fixed
// records and fixed-value switches, sensors, orientation and the position feedback.
#include <gmock/gmock.h>

#include <array>
#include <cmath>

#include "foundation/StaticEventCall.h"
#include "foundation/VxSnifferApi.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/host/HostArray.h"
#include "platform/host/HostClass.h"
#include "platform/host/HostError.h"
#include "platform/host/HostObject.h"
#include "standins/host/LocationService.h"
#include "tests/foundation/LocationFixture.h"

namespace location {
namespace {

using platform::host::HostArgs;
using platform::host::HostClass;
using platform::host::HostObject;
using platform::host::HostType;
using platform::host::HostValue;
using standins::host::LocationService;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Virelia::VxApi::VxGPSLocation;
using Virelia::VxApi::VxLbsEvent;
using Virelia::VxApi::HardwareApi::VxSnifferApi;

// A record at scenario second t carries this value plus t times 1000, so the fix at 3 s is stamped
// 1767225603000.
constexpr std::int64_t kStartUtc = 1767225600000;  // the scenarios' UTC time at scenario time 0

// Adds the clean-up of static bridge state to the shared location fixture. The tests drive a
// provider through scenario time and compare what it serves with the calls the host recorded.
class LocationServiceTest : public LocationTest {
 protected:
  void TearDown() override {
    LocationTest::TearDown();
    // The bridge's class-wide handles would otherwise outlive this host app.
    VxSnifferApi::mActivity = {};
    // The handles are static members, so a later test with a new host would otherwise start with a
    // manager that belongs to this one.
    VxSnifferApi::mSnifferManager = {};
    // Tests may install a hook that refers to their own local variables. It has to go before
    // anything logs through it again.
    StaticEventCall::UIDebugLogCall = nullptr;
  }
};

// --- Lifecycle -------------------------------------------------------------------------------------------

TEST_F(LocationServiceTest, TheServiceFollowsThePermissionPauseResumeAndQuitInOrder) {
  // The recorded call list is never cleared in this test, so each check sees the whole history and
  // the later ones skip a known number of entries.
  StartHost();
  auto& provider = AddProvider();
  provider.startVxSniffer();
  EXPECT_FALSE(provider.mSnifferInstance) << "no service before the fine-location permission is granted";
  EXPECT_THAT(LocationMethods(), IsEmpty());
  EXPECT_EQ(provider.GetGPSPosition().mAccuracy, 500.0f) << "the start values are served before any fix";
  EXPECT_THROW(provider.GetLbs(), VxApiProvider::NoServiceError) << "indoor queries need the running service";

  GrantLocation();
  // The first attempt was refused for lack of permission. It must leave the provider able to start
  // as soon as the permission is there, with no other reset.
  provider.startVxSniffer();
  ASSERT_TRUE(provider.mSnifferInstance);
  EXPECT_THAT(LocationMethods(), ElementsAre("CreateExt", "CreateLocationManager"))
      << "start: create the manager with the activity, then start GPS and indoor updates";
  EXPECT_EQ(host_->LocationCalls()[0].args[0].asObject(), host_->Activity())
      << "created with the host activity";
  provider.startVxSniffer();
  EXPECT_EQ(LocationMethods().size(), 2u) << "a running service is not started twice";

  engine_->lifecycle().SimulatePause(true);
  Frame();
  EXPECT_FALSE(provider.mSnifferInstance) << "pausing drops the bridge";
  EXPECT_THAT(LocationMethods(),
              ElementsAre("CreateExt", "CreateLocationManager", "DestroyLocationManager", "Destroy"))
      << "pause: stop the updates, then destroy the manager";
  EXPECT_THAT(LoggedStartingWith("stop"), ElementsAre("stopGPSServer!!!", "stopVxSniffer!!!"));

  engine_->lifecycle().SimulatePause(false);
  Frame();
  ASSERT_TRUE(provider.mSnifferInstance) << "resuming starts the service again";
  EXPECT_THAT(LocationMethods(), ElementsAre("CreateExt", "CreateLocationManager", "DestroyLocationManager",
                                             "Destroy", "CreateExt", "CreateLocationManager"));

  // A second Init on a ready bridge replaces the manager: the old one is stopped and destroyed first.
  provider.mSnifferInstance->Init(1, 2, 3, 4);
  // Six calls came before this one: two each for start, pause and resume. Entry 6 is therefore the
  // first made by the second Init, which adds three and does not itself start the updates again.
  std::vector<std::string> methods = LocationMethods();
  EXPECT_THAT(std::vector<std::string>(methods.begin() + 6, methods.end()),
              ElementsAre("DestroyLocationManager", "Destroy", "CreateExt"));

  engine_->lifecycle().SimulateQuit();
  Frame();
  EXPECT_FALSE(provider.mSnifferInstance) << "quitting stops the service";
  methods = LocationMethods();
  // The six earlier calls and the three from the second Init make nine, so entry 9 is the first
  // one made by quitting. The stop is sent even though updates were not restarted after that Init.
  EXPECT_THAT(std::vector<std::string>(methods.begin() + 9, methods.end()),
              ElementsAre("DestroyLocationManager", "Destroy"));
  EXPECT_FALSE(host_->location().created()) << "the host's manager is destroyed at the end";
}

TEST_F(LocationServiceTest, AFailingStopOnPauseIsLoggedAndTheServiceStillRestartsOnResume) {
  auto& provider = RunningProvider("{}");
  // Set after the provider is running, so start-up succeeds and the failure strikes in the middle
  // of the pause: after the stop is tried and before the manager is destroyed. Both remaining
  // steps must still happen.
  host_->SetFailing("DestroyLocationManager", true);
  engine_->lifecycle().SimulatePause(true);
  Frame();
  EXPECT_THAT(Logged(LogType::Error),
              ::testing::Contains(::testing::StartsWith("VxApiProvider OnApplicationPause error:")))
      << "a failing stop is logged with the class and handler names";
  EXPECT_FALSE(provider.mSnifferInstance) << "the bridge is dropped even though the host failed to stop";
  EXPECT_FALSE(host_->location().created()) << "the manager is still destroyed after a failed stop";

  // The host is healthy again before the resume, so what is checked next is whether the earlier
  // failure left the provider in a state it cannot restart from.
  host_->SetFailing("DestroyLocationManager", false);
  engine_->lifecycle().SimulatePause(false);
  Frame();
  EXPECT_TRUE(provider.mSnifferInstance) << "resume makes a new bridge";
  EXPECT_TRUE(host_->location().updating());
}

TEST_F(LocationServiceTest, WithTheGpsLbsSwitchOffTheServiceStartsWithoutUpdatesAndServesFixedRecords) {
  // Must be set before the provider starts, because starting consults the switch to decide whether
  // to request updates.
  VireSwitch::switchData().gpsLbsSwitch = 0;
  // The scenario does offer a fix and an indoor event. That way the fixed records below cannot be
  // explained by a host with nothing to report.
  auto& provider =
      RunningProvider(R"({"host": {"gps": {"fixes": [{"t": 0, "latitude": 31.1, "longitude": 121.1}]},
                                               "indoor": [{"t": 0, "env": 2, "envConfidence": 90}]}})");
  EXPECT_THAT(LocationMethods(), ElementsAre("CreateExt"))
      << "no GPS or indoor updates while the switch is off";
  RunUntil(1.0);

  auto& bridge = *provider.mSnifferInstance;
  const auto& gps = bridge.getGpsEvents(0);
  ASSERT_EQ(gps.size(), 1u) << "one fixed GPS record";
  EXPECT_EQ(gps[0].mAccuracy, 4.0f);
  EXPECT_EQ(gps[0].mBearing, 65.6722f);
  EXPECT_EQ(gps[0].mProvider, -1);
  EXPECT_EQ(gps[0].mLatitude, 0.0);
  EXPECT_EQ(gps[0].mFloorConfidence, 1);
  const auto& lbs = bridge.getLbsEvents(0);
  ASSERT_EQ(lbs.size(), 1u) << "one fixed indoor record";
  // The fields are widened to one 64-bit type because a braced list in a range loop needs a single
  // element type, and the last two fields are already 64 bits wide.
  for (std::int64_t v :
       {std::int64_t{lbs[0].mEnv}, std::int64_t{lbs[0].mEnvConfidence}, std::int64_t{lbs[0].mFloor},
        std::int64_t{lbs[0].mFloorConfidence}, lbs[0].mElapsedRealtime, lbs[0].mCurrentTime})
    EXPECT_EQ(v, -1) << "the six leading fields of the fixed indoor record are -1";
  EXPECT_EQ(lbs[0].mIpsErrorCode, 0);
  EXPECT_EQ(HostCalls("getGpsLocation") + HostCalls("getLbsLocation"), 0u)
      << "the fixed records are served without asking the host";
  // The provider applies its usual test for a zero coordinate to the fixed record as well, so the
  // start accuracy of 500 stays and the record's accuracy of 4 never shows.
  EXPECT_EQ(provider.GetGPSPosition().mAccuracy, 500.0f)
      << "the fixed GPS record (latitude 0) is never accepted";

  provider.stopVxSniffer();
  EXPECT_THAT(LocationMethods(), ElementsAre("CreateExt", "Destroy"))
      << "no update stop while the switch is off";
}

// --- Feeds over simulated time ----------------------------------------------------------------------------

constexpr const char* kWalk = R"({
  "host": {
    "gps": {
      "tracks": [{"every": 1.0, "accuracy": 4, "floor": 2, "floorConfidence": 60, "buildingId": "B1",
                  "points": [{"t": 0, "latitude": 31.2300, "longitude": 121.4700, "altitude": 4},
                             {"t": 10, "latitude": 31.2310, "longitude": 121.4700, "altitude": 4}]}],
      "fixes": [{"t": 4.5, "latitude": 0, "longitude": 121.4700, "accuracy": 3}]},
    "indoor": [{"t": 2, "env": 2, "envConfidence": 90, "floor": 1, "floorConfidence": 80, "buildingId": "B1"},
               {"t": 5, "env": 1, "envConfidence": 50, "floor": 0, "floorConfidence": 10}],
    "sensors": [{"t": 0, "type": 11, "every": 0.1, "until": 100, "values": [0.1, 0.2, 0.3, 0.9, 0.5, 0],
                 "name": "rv"}],
    "orientation": [{"t": 1, "azimuth": 90, "pitch": 5, "roll": -2}],
    "lbsVersion": 2
  }})";

// The track climbs 0.001 degrees of latitude in 10 s with one fix a second, so the fix at 3 s lies
// at 31.2300 + 0.001 * 3 / 10 = 31.2303. A separate fix at 4.5 s has latitude 0, to be rejected
// between two good ones.
TEST_F(LocationServiceTest, AScriptedWalkReachesTheProviderFixByFixOverSimulatedTime) {
  auto& provider = RunningProvider(kWalk);
  // Set before time moves, so that the fixes up to 3 s are tagged with session 7.
  VireSessionManager::slam_index = 7;

  // Times in this test stop a little past a whole second, so that the fix due at that second has
  // been polled and the next one is not yet due.
  RunUntil(3.05);
  VxGPSLocation fix = provider.GetGPSPosition();
  EXPECT_EQ(fix.mTimestamp, kStartUtc + 3000) << "the newest fix by t = 3 s";
  // Latitude is interpolated along the track and so compared with a tolerance. Longitude is the
  // same at both ends and can be compared exactly.
  EXPECT_NEAR(fix.mLatitude, 31.2303, 1e-9) << "the track's position at 3 s";
  EXPECT_EQ(fix.mLongitude, 121.47);
  EXPECT_EQ(fix.mAccuracy, 4.0f);
  EXPECT_EQ(fix.mFloor, 2);
  EXPECT_EQ(fix.mBuildingID, "B1");
  EXPECT_EQ(provider.GetLastSlamIndex(), 7) << "the SLAM session index of the moment the fix arrived";

  // Changing the session index without a new fix shows that the stored index belongs to the fix.
  // It must stay 7 until a fix with a newer time stamp is accepted.
  VireSessionManager::slam_index = 8;
  const auto pollsBefore = HostCalls("getGpsLocation");
  Frame();
  EXPECT_EQ(HostCalls("getGpsLocation"), pollsBefore + 1) << "GPS is polled every frame";
  EXPECT_EQ(provider.GetLastSlamIndex(), 7) << "a repeated fix (same time stamp) changes nothing";

  RunUntil(4.8);
  fix = provider.GetGPSPosition();
  EXPECT_EQ(fix.mTimestamp, kStartUtc + 4000)
      << "the fix at latitude 0 (4.5 s) is dropped, the 4 s fix stays";
  EXPECT_THAT(
      LoggedStartingWith("mSnifferInstance.getGpsEvents error:"),
      ::testing::Contains("mSnifferInstance.getGpsEvents error: gps mLongitude = 0|| gps mLatitude = 0"));
  // The line shows both time stamps at the moment of rejection: the stored fix at 4 s and the
  // arriving one at 4.5 s. The arriving one is newer, so it was turned away for its latitude and
  // not for its age.
  EXPECT_THAT(LoggedStartingWith("mLastGpsLocation.mTimestamp: "),
              ::testing::Contains(
                  "mLastGpsLocation.mTimestamp: " + std::to_string(kStartUtc + 4000) +
                  " gpsLocations[gpsLocations.Count - 1].mTimestamp: " + std::to_string(kStartUtc + 4500)));

  RunUntil(5.55);
  EXPECT_EQ(provider.GetGPSPosition().mTimestamp, kStartUtc + 5000)
      << "the walk goes on after the dropped fix";
  // The fixes accepted since the index changed carry the new session.
  EXPECT_EQ(provider.GetLastSlamIndex(), 8);

  // Indoor events: the newest one up to now.
  VxLbsEvent lbs = provider.GetLbs();
  EXPECT_EQ(lbs.mEnv, 1) << "the event of 5 s is the newest at 5.5 s";
  // Indoor events are also stamped on the host's boot clock, which starts the scenario at
  // kBootMillisAtStart. The event at 5 s is 5000 ms later.
  EXPECT_EQ(lbs.mElapsedRealtime, LocationService::kBootMillisAtStart + 5000);
  EXPECT_EQ(provider.GetLbsVersion(), 2);

  const auto rv = provider.GetRV();
  EXPECT_EQ(rv.mType, 11);
  // The fourth of the scripted values, 0.9, lands in mX2.
  EXPECT_FLOAT_EQ(rv.mX2, 0.9f) << "the rotation vector's w";
  EXPECT_EQ(rv.mName, "rv");
  const auto gravity = provider.GetGRAVITY();
  EXPECT_EQ(gravity.mType, 0) << "no gravity events: a record of zeros";
  EXPECT_EQ(gravity.mName, "");

  const auto o = provider.GetVxOrientation();
  // The three components are azimuth, pitch and roll, in the order the scenario lists them.
  EXPECT_EQ(o.x, 90.0);
  EXPECT_EQ(o.y, 5.0);
  EXPECT_EQ(o.z, -2.0);
  // A good reading of 90 was stored just before, so zeros now prove that the failure overwrites
  // the old value and does not leave it standing.
  host_->SetFailing("getOrientation", true);
  const auto failed = provider.GetVxOrientation();
  EXPECT_EQ(failed.x, 0.0) << "a failing host gives zeros";
  EXPECT_EQ(failed.z, 0.0);
  EXPECT_EQ(provider.mOrientation.x, 0.0) << "and the zeros are stored";

  // The stored fix and indoor event survive a pause; the service comes back with a new bridge.
  engine_->lifecycle().SimulatePause(true);
  Frame();
  EXPECT_THROW(provider.GetLbs(), VxApiProvider::NoServiceError) << "while paused the indoor query fails";
  EXPECT_EQ(provider.GetGPSPosition().mTimestamp, kStartUtc + 5000) << "the stored fix survives the pause";
  // Read from the field directly, because GetLbs throws while no bridge exists.
  EXPECT_EQ(provider.mLastLbs.mEnv, 1) << "the stored indoor event survives the pause";
  engine_->lifecycle().SimulatePause(false);
  // The provider has to pick up the newest fix by itself after the break, without a call to start
  // it.
  RunUntil(7.05);
  EXPECT_EQ(provider.GetGPSPosition().mTimestamp, kStartUtc + 7000) << "polling resumes with the new bridge";
}

TEST_F(LocationServiceTest, FixedValueSwitchesOverrideTheStoredRecords) {
  auto& provider = RunningProvider(kWalk);
  // The switches are set and read before scenario time has moved, so no stored fix is needed for
  // the fixed position to be served.
  VireSwitch::switchData().fixGps = 1;
  VireSwitch::switchData().fixLongitude = 121.5;
  VireSwitch::switchData().fixLatitude = 31.25;
  const VxGPSLocation fixed = provider.GetGPSPosition();
  EXPECT_EQ(fixed.mLongitude, 121.5) << "the fixed position even before any fix arrived";
  EXPECT_EQ(fixed.mLatitude, 31.25);
  EXPECT_EQ(fixed.mAccuracy, 500.0f) << "the fixed accuracy of the build defaults";
  EXPECT_EQ(fixed.mFloor, 1);
  EXPECT_EQ(fixed.mFloorConfidence, 99);

  VireSwitch::switchData().fixLbs = 1;
  // By now the host's newest indoor event reads env 1 with confidence 50, and floor 0 with
  // confidence 10. All four differ from the fixed values, so a missed override would show.
  RunUntil(5.55);
  const VxLbsEvent lbs = provider.GetLbs();
  EXPECT_EQ(lbs.mEnv, 2) << "whatever the host says (env 1 at 5 s)";
  EXPECT_EQ(lbs.mEnvConfidence, 99);
  EXPECT_EQ(lbs.mFloor, 1);
  EXPECT_EQ(lbs.mFloorConfidence, 99);
  EXPECT_EQ(lbs.mElapsedRealtime, LocationService::kBootMillisAtStart + 5000)
      << "the event itself is the host's";
}

// --- Fill-array queries
// -------------------------------------------------------------------------------------

TEST_F(LocationServiceTest, QueriesAskForOneRecordAndGetTheNewest) {
  // Fixes come every 0.1 s, so many are due by 2.05 s. With room for one record, the host must
  // answer the latest and not the oldest.
  auto& provider = RunningProvider(R"({"host": {
      "gps": {"tracks": [{"every": 0.1, "points": [{"t": 0, "latitude": 31.0, "longitude": 121.0},
                                                   {"t": 10, "latitude": 31.01, "longitude": 121.0}]}]},
      "sensors": [{"t": 0, "type": 9, "every": 0.05, "until": 100, "values": [0, 9.8, 0]}]}})");
  RunUntil(2.05);
  auto& bridge = *provider.mSnifferInstance;
  const auto& first = bridge.getGpsEvents(0);
  ASSERT_EQ(first.size(), 1u) << "twenty fixes are due, one is asked for";
  // Copied out now because first refers to the bridge's reused list, and the next GPS query
  // refills that list in place.
  const std::int64_t newest = first[0].mTimestamp;
  EXPECT_EQ(newest, kStartUtc + 2000) << "the newest fix";
  // The address is kept to prove identity: callers that hold the result across queries see the new
  // contents.
  const auto* listObject = &first;
  const auto& second = bridge.getGpsEvents(0);
  EXPECT_EQ(&second, listObject) << "each GPS query answers the same reused list";
  EXPECT_EQ(second.size(), 1u) << "cleared and refilled, not appended";
  EXPECT_EQ(bridge.getSensorEvents_GRAVITY(0).size(), 1u);

  // The recorded calls include the provider's own polling as well as the direct queries, so the
  // argument shapes are checked for both routes.
  for (const auto& call : recorder_->callsOf("getGpsLocation")) {
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(call.args[0].asArray()->length(), 1u) << "an array of GPSMAXCOUNT slots";
    EXPECT_EQ(call.args[1].asInt(), 1) << "the count asked for is an int";
    EXPECT_EQ(call.args[2].kind(), platform::host::HostKind::Int64) << "the time stamp is a long";
  }
  // The gravity query above was the latest sensor call, hence the last entry. The type sits at
  // index 2, after the array and the count and before the time stamp.
  const auto sensorCall = recorder_->callsOf("getSensorEvent_Type").back();
  EXPECT_EQ(sensorCall.args[2].asInt(), 9) << "the sensor type";
}

// A location manager that breaks its side of the queries: it answers more records than it was asked for,
// and leaves slots it counts empty.
class OverAnsweringHost {
 public:
  // Registers a different manager under the name the bridge looks up. It has to be built after the
  // host has started, since it borrows the GPS class registered there, and before the provider
  // starts, since that is when the manager is fetched.
  OverAnsweringHost() {
    auto& registry = HostRegistry::Instance();
    // Reusing the registered class gives the records below the same fields the bridge reads from a
    // normal host.
    auto gpsClass = registry.findClass(LocationService::kGpsClass);
    auto manager = HostClass::Create(LocationService::kManagerClass);
    const auto B = HostType::Bool();
    // The lifecycle methods simply succeed, so the bridge reaches its running state and just the
    // queries misbehave.
    manager->defineMethod("CreateExt", {HostType::Object("android.app.Activity")}, B,
                          [](HostObject&, const HostArgs&) -> HostValue { return true; });
    manager->defineMethod("CreateLocationManager", {}, B,
                          [](HostObject&, const HostArgs&) -> HostValue { return true; });
    manager->defineMethod("DestroyLocationManager", {}, B,
                          [](HostObject&, const HostArgs&) -> HostValue { return true; });
    manager->defineMethod("Destroy", {}, B, [](HostObject&, const HostArgs&) -> HostValue { return true; });
    manager->defineMethod(
        "getGpsLocation",
        {HostType::ArrayOf(HostType::Object(LocationService::kGpsClass)), HostType::Int(), HostType::Long()},
        HostType::Int(), [gpsClass](HostObject&, const HostArgs& a) -> HostValue {
          auto fix = HostObject::Create(gpsClass);
          fix->setField("mTimestamp", std::int64_t{42});
          fix->setField("mLatitude", 31.0);
          fix->setField("mLongitude", 121.0);
          // One slot is filled because the bridge passes an array of length one. The answer of
          // five then claims four records that have no slot.
          a[0].asArray()->set(0, fix);
          return std::int32_t{5};
        });
    manager->defineMethod(
        "getLbsLocation",
        {HostType::ArrayOf(HostType::Object(LocationService::kLbsClass)), HostType::Int(), HostType::Long()},
        HostType::Int(), [](HostObject&, const HostArgs&) -> HostValue { return std::int32_t{3}; });
    // A negative count, which must be read as nothing and not used as a size or an index.
    manager->defineMethod("getSensorEvent_Type",
                          {HostType::ArrayOf(HostType::Object(LocationService::kSensorClass)),
                           HostType::Int(), HostType::Int(), HostType::Long()},
                          HostType::Int(),
                          [](HostObject&, const HostArgs&) -> HostValue { return std::int32_t{-2}; });
    // The bridge gets its manager instance from this static field, so the field has to hold an
    // object of the new class.
    manager->defineStaticField("mVxSnifferManager", HostType::Object(LocationService::kManagerClass),
                               HostObject::Create(manager));
    registry.registerClass(manager);
    manager_ = manager;
  }
  // Empties the static field when the test body ends, so the misbehaving instance can no longer be
  // reached through its class.
  ~OverAnsweringHost() { manager_->setStatic("mVxSnifferManager", HostValue()); }

 private:
  std::shared_ptr<HostClass> manager_;
};

TEST_F(LocationServiceTest, AHostThatAnswersMoreThanAskedYieldsAtMostTheAskedCount) {
  StartHost();
  // Declared between the host and the provider because of the order its constructor needs. It is
  // destroyed at the end of the body, before the fixture's TearDown.
  OverAnsweringHost badHost;
  auto& provider = AddProvider();
  GrantLocation();
  provider.startVxSniffer();
  ASSERT_TRUE(provider.mSnifferInstance);
  auto& bridge = *provider.mSnifferInstance;

  const auto& gps = bridge.getGpsEvents(0);
  ASSERT_EQ(gps.size(), 1u) << "five answered, one asked: only the array's one record is read";
  EXPECT_EQ(gps[0].mTimestamp, 42);
  EXPECT_THAT(Logged(LogType::Error),
              ::testing::Contains("VxSnifferApi getGpsLocation answered 5 records for 1 asked"));
  // The host claims three records and fills none. The count is limited to the array's length, and
  // the one remaining slot is then skipped because it is null.
  EXPECT_THAT(bridge.getLbsEvents(0), IsEmpty()) << "slots the host left empty are no records";
  EXPECT_THAT(bridge.getSensorEvents_ROTATION_VECTOR(0), IsEmpty()) << "a negative count is no records";
  Frame();
  EXPECT_EQ(provider.GetGPSPosition().mTimestamp, 42) << "polling takes the one record";
  // Stopped here while the misbehaving manager still exists, since stopping calls into it.
  provider.stopVxSniffer();
}

// --- Indoor-location error texts ------------------------------------------------------------------------

struct LbsErrorCase {
  // The first three values describe the indoor event and are written into the scenario's indoor
  // record.
  int env;
  int envConfidence;
  int ipsErrorCode;
  int gpsFloorConfidence;  // of the stored GPS fix
  const char* logged;      // nullptr: nothing
};

// GoogleTest finds this overload by the argument's type and uses it to name a failing row.
// Otherwise it would print the raw bytes of the struct.
void PrintTo(const LbsErrorCase& c, std::ostream* os) {
  *os << "env " << c.env << " confidence " << c.envConfidence << " code " << c.ipsErrorCode
      << " GPS floor confidence " << c.gpsFloorConfidence;
}

// Takes the whole location fixture, including its clean-up, and adds GetParam() for the table
// below.
class LbsErrorTableTest : public LocationServiceTest, public ::testing::WithParamInterface<LbsErrorCase> {};

TEST_P(LbsErrorTableTest, EachNewIndoorEventLogsItsServiceProblemOnce) {
  const LbsErrorCase c = GetParam();
  // The scenario text is built from the row, with the fix at 0 s and the event at 0.5 s, so both
  // are due when time stops at 1 s.
  const std::string scenario =
      R"({"host": {"gps": {"fixes": [{"t": 0, "latitude": 31.0, "longitude": 121.0, "floorConfidence": )" +
      std::to_string(c.gpsFloorConfidence) + R"(}]}, "indoor": [{"t": 0.5, "env": )" + std::to_string(c.env) +
      R"(, "envConfidence": )" + std::to_string(c.envConfidence) + R"(, "ipsErrorCode": )" +
      std::to_string(c.ipsErrorCode) + "}]}}";
  auto& provider = RunningProvider(scenario);
  RunUntil(1.0);
  // The unstable-signal text depends on the floor confidence of the stored fix, so the row means
  // nothing unless that fix has arrived.
  ASSERT_EQ(provider.GetGPSPosition().mFloorConfidence, c.gpsFloorConfidence) << "the fix is stored first";
  ClearLog();
  // The second call finds the same event again and must add no line. For a silent row it must stay
  // silent.
  provider.GetLbs();
  provider.GetLbs();
  if (c.logged) {
    EXPECT_THAT(LoggedStartingWith("vilbs: "), ElementsAre(c.logged)) << "one line for one new event";
  } else {
    EXPECT_THAT(LoggedStartingWith("vilbs: "), IsEmpty());
  }
}

// The rows pin the limits. An event is reported at env 2 with confidence 80 but not at 79, and not
// at env 1. The three known codes give the no-support text, even at GPS floor confidence 10, so
// the code is judged first. With other codes the floor confidence decides: 74 is reported with its
// number, 75 is not.
INSTANTIATE_TEST_SUITE_P(
    Table, LbsErrorTableTest,
    ::testing::Values(
        LbsErrorCase{2, 80, 610103, 90, "vilbs: No LBS support for this floor/building(610103)"},
        LbsErrorCase{2, 79, 610103, 90, nullptr},
        LbsErrorCase{2, 95, 600007, 90, "vilbs: No LBS support for this floor/building(600007)"},
        LbsErrorCase{2, 95, 600003, 10, "vilbs: No LBS support for this floor/building(600003)"},
        LbsErrorCase{1, 95, 610103, 10, nullptr},
        LbsErrorCase{2, 90, 0, 74, "vilbs: LBS signal not stable in this area.74"},
        LbsErrorCase{2, 90, 12345, 0, "vilbs: LBS signal not stable in this area.0"},
        LbsErrorCase{2, 90, 0, 75, nullptr}));

// --- Feedback and the upright check
// -------------------------------------------------------------------------

TEST_F(LocationServiceTest, LocatedPositionsGoBackToTheHostWithTheirDeclaredTypes) {
  // An empty scenario is enough, because this test looks at what goes to the host and not at any
  // feed.
  auto& provider = RunningProvider("{}");
  std::vector<std::string> debug;
  // The hook writes into a local vector by reference, so it must not be called after the test body
  // ends. The fixture's TearDown removes it.
  StaticEventCall::UIDebugLogCall = [&debug](const std::string& m) { debug.push_back(m); };

  // Each argument has its own value apart from rounding to simple numbers, so a swapped pair would
  // show in the debug text, which prints all eleven in order.
  provider.feedbackLocationFinal(kStartUtc, 12, 121.4737, 31.2304, 4.5, 2.5f, 3, 80, "B7", 51, 1);
  const auto calls = host_->location().callsOf("feedbackLocationFinal");
  // One recorded call also means that the boxed arguments matched a method the host declares.
  ASSERT_EQ(calls.size(), 1u)
      << "the host's declared types (long, long, double x3, float, int x2, String, int x2)";
  EXPECT_EQ(calls[0].args[0].asLong(), kStartUtc);
  EXPECT_EQ(calls[0].args[5].asFloat(), 2.5f);
  EXPECT_EQ(calls[0].args[8].asText(), "B7");
  EXPECT_EQ(calls[0].args[10].asInt(), 1);
  provider.feedbackLocation(121.4737, 31.2304, 4.5, 2.5f, 3, 80);
  ASSERT_EQ(host_->location().callsOf("feedbackLocation").size(), 1u);
  EXPECT_THAT(debug,
              ElementsAre("do feedbackLocation, utcTime: 1767225600000 tc: 12 longitude: 121.4737 latitude: "
                          "31.2304 altitude: 4.5 accuracy: 2.5 floor: 3 floorAcc: 80 buildingID: B7 "
                          "UTMcode: 51 hemisphere: 1",
                          "do feedbackLocation, longitude: 121.4737 latitude: 31.2304 altitude: 4.5 "
                          "accuracy: 2.5 floor: 3 floorAcc: 80"));

  provider.StartLimitCpu();
  provider.StopLimitCpu();
  const auto bind = host_->location().callsOf("startBind2FreqService");
  ASSERT_EQ(bind.size(), 1u);
  // The whole argument list is compared, so the order of the limits and their int kind are fixed
  // along with the numbers.
  EXPECT_EQ(bind[0].args, (HostArgs{HostValue(host_->Activity()), std::int32_t{826000}, std::int32_t{903000},
                                    std::int32_t{1460000}, std::int32_t{1460000}}))
      << "the activity and the provider's four limits (kHz) as ints";
  EXPECT_EQ(host_->location().callsOf("stopBind2FreqService").size(), 1u);

  // Filled with 7 so that a value written by the call can be told from one left alone. None of the
  // expected angles is 7.
  std::array<double, 3> angles{7, 7, 7};
  EXPECT_NE(provider.getHandsetAngleAndIsVerticalPlaced({0.0f, 9.8f, 0.0f}, 10.0f, angles), 0)
      << "gravity along the device's y axis: held upright";
  EXPECT_NEAR(angles[0], 90.0, 1e-6);
  EXPECT_NEAR(angles[1], 0.0, 1e-6);
  EXPECT_NEAR(angles[2], 90.0, 1e-6);
  std::array<double, 3> kept{7, 7, 7};
  // The provider's call above fills the caller's array, while this form on the bridge leaves it as
  // it was. Code that needs the angles has to use the first.
  EXPECT_EQ(provider.mSnifferInstance->getHandsetAngleAndIsVerticalPlacedEx({0.0f, 0.0f, 9.8f}, 10.0f, kept),
            0)
      << "lying flat is not upright";
  EXPECT_EQ(kept[0], 7.0) << "the host's changes to the array form do not come back";
}

TEST_F(LocationServiceTest, WithoutAManagerLifecycleCallsDoNothingAndQueriesFail) {
  StartHost();
  // Must come after the host has started and before Init, so that the bridge looks for a manager
  // and finds none.
  host_->location().release();  // this host carries no location-service manager
  VxSnifferApi bridge;
  bridge.Init(1, 2, 3, 4);
  EXPECT_FALSE(VxSnifferApi::ready());
  // These calls return nothing a caller could misread, so a missing manager is passed over
  // quietly. The queries further down have to produce a record and therefore throw.
  bridge.StartGPSLBS();
  bridge.StopGPSLBS();
  bridge.StartLimitCPU(1, 2, 3, 4);
  bridge.feedbackLocation(1, 2, 3, 4, 5, 6);
  EXPECT_THAT(LocationMethods(), IsEmpty());
  EXPECT_THROW(bridge.getGpsEvents(0), platform::host::HostNullObjectError) << "a query needs the manager";
  EXPECT_THROW(bridge.getLbsVersion(), platform::host::HostNullObjectError);
  // Starts with non-zero numbers, so the zeros afterwards must have been written by the call and
  // are not what was there before.
  std::array<double, 3> o{1, 2, 3};
  bridge.getVxOrientation(o);
  EXPECT_EQ(o, (std::array<double, 3>{0, 0, 0})) << "the orientation answers zeros on any failure";
}

// Needs no host: the conversions are static and work on plain records, so this runs outside the
// fixture.
TEST(VxSnifferApiText, RecordsHaveTheirTextForms) {
  // The fractions are exact in binary, such as 31.5 and 1.25, so the expected text needs no
  // rounding. Floor and building are not part of this text form.
  VxGPSLocation g;
  g.mTimestamp = 5;
  g.mProvider = 1;
  g.mLatitude = 31.5;
  g.mLongitude = 121.25;
  g.mAltitude = 4;
  g.mAccuracy = 3.5f;
  g.mBearing = 90;
  g.mSpeed = 1.25f;
  EXPECT_EQ(
      VxSnifferApi::VxGPSLocationApi2String(g),
      "Timestamp:5 Provider:1 Latitude:31.5 Longitude:121.25 Altitude:4 Accuracy:3.5 Bearing:90 Speed:1.25");
  VxLbsEvent e;
  e.mEnv = 2;
  e.mEnvConfidence = 90;
  // A negative floor must keep its sign in the text.
  e.mFloor = -1;
  e.mFloorConfidence = 80;
  e.mElapsedRealtime = 100;
  e.mCurrentTime = 200;
  EXPECT_EQ(VxSnifferApi::VxLbsEventApi2String(e),
            "Env:2 EnvConfidence:90 Floor:-1 FloorConfidence:80 ElapsedRealtime:100 CurrentTime:200");
  // Just three fields are set, so the zeros in the expected text also fix the default values of a
  // new sensor record.
  Virelia::VxApi::VxSensorEvent s;
  s.mType = 11;
  s.mX2 = 0.5f;
  s.mName = "rv";
  EXPECT_EQ(VxSnifferApi::VxSensorEventApi2String(s),
            "Type:11 Accuracy:0 Timestamp:0 X:0 Y:0 Z:0 X2:0.5 Y2:0 Z2:0 Timestamp2:0 Name:rv");
}

}  // namespace
}  // namespace location
