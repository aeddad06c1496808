// The host side of a scenario file: the site, the host app's settings, its GPS / indoor-location / sensor /
// orientation feeds over scenario time, scripted permission answers, the host commands with their times and
// the host messages expected. The file is one JSON object with the sections "site", "host", "engine" (read by
// the tracking-engine stand-in) and "expect". Every key of "host" and of "expect.hostMessages" is in the
// reader's key table (Keys()), and a key the table does not list is refused; the other sections, and the
// keys of "site" and "expect" other readers take, are left to them. Times are scenario seconds (the time
// source the HostApp is given). See standins/README.md.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/JsonShape.h"

namespace standins::host {

using Json = nlohmann::ordered_json;

struct GeoPoint {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double altitude = 0;   // metres
};

struct SiteInfo {
  std::string name;
  std::optional<GeoPoint> location;             // the site's reference point
  std::int64_t startUtcMillis = 1767225600000;  // UTC time at scenario time 0 (2026-01-01T00:00:00Z)
};

// One GPS fix, available from scenario time t on.
struct GpsFix {
  double t = 0;
  GeoPoint position;
  float accuracy = 5.0f;  // metres
  float bearing = 0.0f;
  float speed = 0.0f;
  std::int64_t provider = 1;
  std::int32_t floor = 0;
  std::int32_t floorConfidence = 0;
  std::string buildingId;
};

// Fixes every `every` seconds along the straight segments between timed points (from the first point's time
// to the last one's); fix fields other than the position come from `base`.
// With `until` beyond the last point, the last position is held until then (infinity: for ever).
struct GpsTrack {
  double every = 1.0;
  double until = -1;           // -1: the last point's time
  std::vector<GpsFix> points;  // sorted by t
  GpsFix base;
};

// One indoor-location event from scenario time t on. The fix counts its record carries are not scripted:
// the location service counts the GPS fixes and indoor events it has served up to t.
struct IndoorEvent {
  double t = 0;
  std::int32_t env = 0;
  std::int32_t envConfidence = 0;
  std::int32_t floor = 0;
  std::int32_t floorConfidence = 0;
  std::int32_t ioErrorCode = 0;
  std::int32_t ipsErrorCode = 0;
  std::string buildingId;
  std::int64_t startTime = 0;
};

// A sensor event at t, or (every > 0) a stream of identical events from t to `until` every `every` seconds.
struct SensorFeed {
  double t = 0;
  double every = 0;
  double until = 0;
  std::int32_t type =
      0;  // platform sensor type: 2 magnetic field, 9 gravity, 11 rotation vector, 20 geomagnetic
  std::int32_t accuracy = 3;
  float values[6] = {0, 0, 0, 0, 0, 0};  // mX, mY, mZ, mX2, mY2, mZ2
  std::string name;
};

struct OrientationSample {
  double t = 0;
  double azimuth = 0;  // degrees
  double pitch = 0;
  double roll = 0;
};

struct PermissionScript {
  std::set<std::string> granted;        // granted before any request
  std::map<std::string, bool> answers;  // the user's answer per permission
  bool defaultAnswer = true;            // for permissions not in `answers`
  double answerDelay = 0.5;             // seconds from the request to the answer
};

struct AccountScript {
  std::string token = "vessa-test-token";
  bool loggedIn = false;
  // Seconds after an "accountLogIn" message until the user is logged in; none: the user never logs in.
  std::optional<double> loginAfterAccountLogIn = 1.0;
};

// A host command: a callback method of the system's proxy, played by the driver at time t. Arguments are JSON
// values converted to the method's declared types; {"int": 1}, {"long": 1}, {"float": 1}, {"double": 1},
// {"bool": true} or {"string": "x"} force a type.
struct HostCommand {
  double t = 0;
  std::string method;
  Json args = Json::array();
};

// An expected host message: at least one (or exactly `count`) message `method` whose leading arguments equal
// `args`, received in [after, before]; `absent` means none may arrive.
struct ExpectedMessage {
  std::string method;
  std::optional<Json> args;
  std::optional<double> after;
  std::optional<double> before;
  std::optional<int> count;
  bool absent = false;
};

class HostScenario {
 public:
  // Throws std::runtime_error naming the key path of a malformed value.
  static HostScenario FromJson(const Json& document);
  static HostScenario FromText(const std::string& text);
  static HostScenario Load(const std::string& path);
  // The keys the host reads, with their types and ranges: all of "host" and "expect.hostMessages", and the
  // name, location and start time of "site".
  static const platform::io::JsonShape& Keys();

  SiteInfo site;

  // Answers of the app environment's getters by getter name ("getAppId", ..., "getApkUuid"); getters not
  // listed answer the defaults of HostScenario::DefaultEnvironment(). "getRequestId" without a value answers
  // a new id at each call.
  std::map<std::string, std::string> environment;
  bool inServiceArea = true;
  std::string apiKey;  // "" unless the scenario sets one
  AccountScript account;
  PermissionScript permissions;
  std::vector<GpsFix> gpsFixes;  // sorted by t
  std::vector<GpsTrack> gpsTracks;
  std::vector<IndoorEvent> indoor;             // sorted by t
  std::vector<SensorFeed> sensors;             // sorted by t
  std::vector<OrientationSample> orientation;  // sorted by t
  std::int32_t lbsVersion = 1;
  // Intranet login accounts (user -> password); none: the host has no intranet login manager.
  std::optional<std::map<std::string, std::string>> intranetUsers;
  // Host methods that raise an error when called (scripted failures), e.g. "isInServiceArea".
  std::set<std::string> failingMethods;
  // When set, the host answers "tuneUpNavigate" with "startNavigation" after this many seconds.
  std::optional<double> autoNavigateDelay;
  std::vector<HostCommand> commands;  // sorted by t (stable)
  std::vector<ExpectedMessage> expectedMessages;

  static const std::map<std::string, std::string>& DefaultEnvironment();
};

}  // namespace standins::host
