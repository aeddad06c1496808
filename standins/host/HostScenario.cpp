/*
 * Turns a scenario's JSON text into a HostScenario in two passes. The first holds the whole
 * document against one key table, put together from the small shape functions, which settles
 * types, ranges and allowed names. The second copies the values out with readers that lean on that
 * check, fill in defaults and add rules the table leaves open, such as a position shared between a
 * track and its points. Timed feeds and commands are then sorted by time, while tracks and
 * expected messages stay in file order. Problems found on the way are reported as
 * std::runtime_error with a text that starts with "scenario".
 */
#include "standins/host/HostScenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/io/Json.h"
#include "platform/io/JsonError.h"
#include "standins/host/CommandDriver.h"
#include "standins/host/MessageHub.h"

namespace standins::host {

namespace {

using platform::io::JsonShape;

// Builds the one text form for faults found after the table check, for example "scenario
// host.gps.fixes[0].latitude: missing". It does not return, so callers need no branch after it.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error("scenario " + path + ": " + what);
}

// --- The keys the host reads ---

JsonShape Seconds() {
  return JsonShape::Number().AtLeast(0).Expected("a time of 0 or more seconds");
}

// Same range as Seconds(), but the refusal text speaks of a length of time instead of a point in
// time.
JsonShape Delay() {
  return JsonShape::Number().AtLeast(0).Expected("0 or more seconds");
}

// The keys of a GPS fix, and of a track (whose keys are its points' defaults).
std::vector<JsonShape::Key> FixKeys() {
  using K = JsonShape;
  // All keys are optional here because a track's point may leave any of them to its track. That a
  // position is given at all is checked later by RequirePosition, which can see both objects.
  return {K::Optional("t", Seconds()),
          K::Optional("latitude", K::Number()),
          K::Optional("longitude", K::Number()),
          K::Optional("altitude", K::Number()),
          K::Optional("accuracy", K::Float()),
          K::Optional("bearing", K::Float()),
          K::Optional("speed", K::Float()),
          K::Optional("provider", K::WholeOf<std::int64_t>()),
          K::Optional("floor", K::WholeOf<std::int32_t>()),
          K::Optional("floorConfidence", K::WholeOf<std::int32_t>()),
          K::Optional("buildingId", K::Text())};
}

// A track's fixes run from its first point on: an end before that plays no fix at all.
std::optional<JsonShape::Fault> UntilAfterFirstPoint(const Json& track) {
  // A track without points has no first time to compare with, so it passes here; ReadHost refuses
  // it afterwards.
  const auto until = track.find("until");
  const auto points = track.find("points");
  if (until == track.end() || points == track.end() || !points->is_array() || points->empty())
    return std::nullopt;
  const double fallback = track.value("t", 0.0);
  // Points may stand in any order in the file, so the earliest is searched for. With a track "t"
  // of 5 and points at 8 and without a time, the times are 8 and 5 and first is 5: an "until" of 4
  // is refused, 5 is accepted.
  double first = std::numeric_limits<double>::infinity();
  for (const Json& point : *points)
    first = std::min(first, point.is_object() ? point.value("t", fallback) : fallback);
  if (until->get<double>() < first)
    return JsonShape::Fault{"until", "must not be earlier than the track's first point"};
  return std::nullopt;
}

// Lets the key table take its allowed method names from the signature lists of CommandDriver and
// MessageHub, so a method added there is accepted in a scenario without a change here.
std::vector<std::string> NamesOf(const std::vector<platform::host::HostSignature>& signatures) {
  std::vector<std::string> names;
  for (const auto& signature : signatures)
    names.push_back(signature.name());
  return names;
}

// Describes the "host" section. A key that ReadHost is to read must be listed here first, as the
// object is not opened to unknown keys.
JsonShape HostKeys() {
  using K = JsonShape;
  const K int32 = K::WholeOf<std::int32_t>(), text = K::Text(), number = K::Number();
  std::vector<K::Key> environment;
  for (const char* key : {"appId", "packageName", "packageVersion", "zelkVersion", "romVersion",
                          "androidVersion", "terminalType", "lang", "homeCountry", "requestId", "apkUuid"})
    environment.push_back(K::Optional(key, text));
  environment.push_back(K::Optional("inServiceArea", K::Boolean()));
  // A track accepts the keys of a fix itself, since its own values serve as defaults for its
  // points.
  std::vector<K::Key> track = FixKeys();
  // Zero is refused for a track's period, while a sensor's "every" may be 0, which stands for a
  // single event.
  track.push_back(K::Optional("every", number.Above(0).Expected("a period above 0 seconds")));
  track.push_back(K::Optional("until", Seconds()));
  track.push_back(
      K::Optional("points", K::List(K::Object(FixKeys())).Items(1).Expected("a list of at least one point")));
  // The limit of six sensor values must match the size of SensorFeed::values, because ReadHost
  // writes into that array by index without a test of its own.
  return K::Object({
      K::Optional("environment", K::Object(std::move(environment))),
      K::Optional("apiKey", text),
      K::Optional("account", K::Object({K::Optional("token", text), K::Optional("loggedIn", K::Boolean()),
                                        K::Optional("loginAfterAccountLogIn",
                                                    K::Either({Delay(), K::Null()},
                                                              "0 or more seconds, or null (never)"))})),
      K::Optional(
          "permissions",
          K::Object(
              {K::Optional("granted", K::List(text).Expected("a list of permission names")),
               K::Optional("answers", K::FreeObject(K::Boolean().Expected("true (grant) or false (deny)"))),
               K::Optional("defaultAnswer", K::Boolean()), K::Optional("answerDelay", Delay())})),
      K::Optional("gps",
                  K::Object({K::Optional("fixes", K::List(K::Object(FixKeys()))),
                             K::Optional("tracks",
                                         K::List(K::Object(std::move(track)).With(UntilAfterFirstPoint)))})),
      K::Optional("indoor",
                  K::List(K::Object({K::Optional("t", Seconds()), K::Optional("env", int32),
                                     K::Optional("envConfidence", int32), K::Optional("floor", int32),
                                     K::Optional("floorConfidence", int32), K::Optional("ioErrorCode", int32),
                                     K::Optional("ipsErrorCode", int32), K::Optional("buildingId", text),
                                     K::Optional("startTime", K::WholeOf<std::int64_t>())}))),
      K::Optional("sensors",
                  K::List(K::Object({K::Optional("t", Seconds()), K::Optional("type", int32),
                                     K::Optional("accuracy", int32), K::Optional("name", text),
                                     K::Optional("every", Delay()), K::Optional("until", Seconds()),
                                     K::Optional("values",
                                                 K::List(K::Float())
                                                     .Items(0, 6)
                                                     .Expected("at most six numbers (x, y, z, x2, y2, z2)"))})
                              .With(K::NotEarlier("t", "until")))),
      K::Optional("orientation",
                  K::List(K::Object({K::Optional("t", Seconds()), K::Optional("azimuth", number),
                                     K::Optional("pitch", number), K::Optional("roll", number)}))),
      K::Optional("lbsVersion", int32),
      K::Optional("intranetLogin",
                  K::Object({K::Optional("users", K::FreeObject(text.Expected("a password text")))})),
      K::Optional("failingMethods", K::List(text).Expected("a list of method names")),
      K::Optional("autoNavigate", K::Object({K::Optional("delay", Delay())})),
      K::Optional("commands",
                  K::List(K::Object({K::Optional("t", Seconds()),
                                     K::Required("method", K::Names(NamesOf(CommandDriver::CallbackMethods()),
                                                                    "host command")),
                                     K::Optional("args", K::List(K::Any()))}))),
  });
}

// Only the outer object is open, so other readers can keep their own keys in "expect"; the entries
// of "hostMessages" are not. The upper bound of "count" is the largest 32-bit int, which lets
// ReadExpect read it as int.
JsonShape ExpectKeys() {
  using K = JsonShape;
  return K::Object({K::Optional(
                       "hostMessages",
                       K::List(K::Object({K::Required("method", K::Names(NamesOf(MessageHub::Messages()),
                                                                         "host message")),
                                          K::Optional("args", K::List(K::Any())),
                                          K::Optional("after", Seconds()), K::Optional("before", Seconds()),
                                          K::Optional("count", K::Whole(0, 2147483647)),
                                          K::Optional("absent", K::Boolean())})
                                   .With(K::NotEarlier("after", "before"))))})
      .Open();
}

// --- Reading the checked values ---

const Json* Find(const Json& obj, const char* key) {
  // The pointer leads into obj and lasts only as long as obj stays alive and unchanged. A key that
  // is present with the value null gives a pointer to that null, not nullptr.
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// The type of the fallback decides the type read: 0.0 reads a double, 0 an int. Text needs
// std::string() as its fallback, because a plain literal would make T a character pointer. The
// fallback stands in for a missing key only, not for a null value.
template <class T>
T Get(const Json& obj, const char* key, T fallback) {
  const Json* v = Find(obj, key);
  return v ? v->get<T>() : fallback;
}

// The empty list is static so that the returned reference stays valid after the call. Loops over a
// missing key then simply run zero times.
const Json& Entries(const Json& obj, const char* key) {
  static const Json kNone = Json::array();
  const Json* v = Find(obj, key);
  return v ? *v : kNone;
}

// Each coordinate falls back on its own: a point with only a latitude keeps the longitude and
// altitude of the fallback.
GeoPoint ReadGeo(const Json& obj, const GeoPoint& fallback) {
  return {Get(obj, "latitude", fallback.latitude), Get(obj, "longitude", fallback.longitude),
          Get(obj, "altitude", fallback.altitude)};
}

// Used with a default GpsFix for single fixes and for a track's base, and with that base for the
// track's points. A track with accuracy 8 thus gives 8 to a point that names none, and a point
// without "t" takes the track's time.
GpsFix ReadFix(const Json& obj, const GpsFix& fallback) {
  GpsFix f = fallback;
  f.t = Get(obj, "t", fallback.t);
  f.position = ReadGeo(obj, fallback.position);
  f.accuracy = Get(obj, "accuracy", fallback.accuracy);
  f.bearing = Get(obj, "bearing", fallback.bearing);
  f.speed = Get(obj, "speed", fallback.speed);
  f.provider = Get(obj, "provider", fallback.provider);
  f.floor = Get(obj, "floor", fallback.floor);
  f.floorConfidence = Get(obj, "floorConfidence", fallback.floorConfidence);
  f.buildingId = Get(obj, "buildingId", fallback.buildingId);
  return f;
}

// A fix without its latitude or longitude would put the phone at 0 degrees: both must be given, by the
// entry itself or (for a track's point) by its track.
void RequirePosition(const Json& entry, const std::string& path, const Json* track) {
  // The two keys are looked up separately, so a point may give the latitude and its track the
  // longitude.
  for (const char* key : {"latitude", "longitude"}) {
    if (Find(entry, key) || (track && Find(*track, key))) continue;
    Fail(path + "." + key, track ? "missing (neither the point nor its track gives one)" : "missing");
  }
}

// The sort is stable: entries with the same time keep their order in the file, so the outcome does
// not depend on the sort's inner workings.
template <class T>
void SortByTime(std::vector<T>& v) {
  std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.t < b.t; });
}

// Expects a "host" object that has passed Keys(), since the typed reads do not check again.
// Sections that are missing leave the defaults of HostScenario as they are. Lists are read
// completely before they are sorted, so the index in an error text is the entry's place in the
// file.
void ReadHost(const Json& host, HostScenario& s) {
  const std::string path = "host";
  if (const Json* env = Find(host, "environment")) {
    // Scenario keys are stored under the getter's name, the form in which DefaultEnvironment()
    // lists its answers too. A key that is not given gets no entry, which leaves the default to
    // apply.
    static const std::pair<const char*, const char*> kKeys[] = {{"appId", "getAppId"},
                                                                {"packageName", "getPackageName"},
                                                                {"packageVersion", "getPackageVersion"},
                                                                {"zelkVersion", "getZelkVersion"},
                                                                {"romVersion", "getRomVersion"},
                                                                {"androidVersion", "getAndroidVersion"},
                                                                {"terminalType", "getTerminalType"},
                                                                {"lang", "getLang"},
                                                                {"homeCountry", "getHomeCountry"},
                                                                {"requestId", "getRequestId"},
                                                                {"apkUuid", "getApkUuid"}};
    for (const auto& [key, getter] : kKeys)
      if (const Json* v = Find(*env, key)) s.environment[getter] = v->get<std::string>();
    s.inServiceArea = Get(*env, "inServiceArea", true);
  }
  s.apiKey = Get(host, "apiKey", std::string());

  if (const Json* acc = Find(host, "account")) {
    // Without a "token" the preset token stays; an empty text in the scenario does replace it.
    s.account.token = Get(*acc, "token", s.account.token);
    s.account.loggedIn = Get(*acc, "loggedIn", false);
    // Three cases differ here: a missing key keeps the preset 1 second, null clears the value so
    // that the login never comes, and a number, 0 included, becomes the delay.
    if (const Json* d = Find(*acc, "loginAfterAccountLogIn")) {
      if (d->is_null())
        s.account.loginAfterAccountLogIn.reset();
      else
        s.account.loginAfterAccountLogIn = d->get<double>();
    }
  }

  if (const Json* p = Find(host, "permissions")) {
    // Granted names go into a set, so a name listed twice counts once.
    for (const auto& name : Entries(*p, "granted"))
      s.permissions.granted.insert(name.get<std::string>());
    if (const Json* answers = Find(*p, "answers"))
      for (const auto& [name, grant] : answers->items())
        s.permissions.answers[name] = grant.get<bool>();
    s.permissions.defaultAnswer = Get(*p, "defaultAnswer", true);
    s.permissions.answerDelay = Get(*p, "answerDelay", 0.5);
  }

  if (const Json* gps = Find(host, "gps")) {
    const std::string gp = path + ".gps";
    const Json& fixes = Entries(*gps, "fixes");
    for (std::size_t i = 0; i < fixes.size(); ++i) {
      RequirePosition(fixes[i], gp + ".fixes[" + std::to_string(i) + "]", nullptr);
      s.gpsFixes.push_back(ReadFix(fixes[i], GpsFix{}));
    }
    SortByTime(s.gpsFixes);
    const Json& tracks = Entries(*gps, "tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::string tp = gp + ".tracks[" + std::to_string(i) + "]";
      GpsTrack track;
      track.every = Get(tracks[i], "every", 1.0);
      // The base must be read before the points, as it is their fallback.
      track.base = ReadFix(tracks[i], GpsFix{});
      // Scenario times are 0 or more, so -1 cannot collide with a given value and marks "until" as
      // not set.
      track.until = Get(tracks[i], "until", -1.0);
      const Json& points = Entries(tracks[i], "points");
      for (std::size_t k = 0; k < points.size(); ++k) {
        RequirePosition(points[k], tp + ".points[" + std::to_string(k) + "]", &tracks[i]);
        track.points.push_back(ReadFix(points[k], track.base));
      }
      // Reached by a track that has no "points" key at all, which the table allows because the key
      // is optional there.
      if (track.points.empty()) Fail(tp + ".points", "a track needs at least one point");
      // After sorting, the first and last elements are the earliest and latest points, which the
      // track's start and default end rely on.
      SortByTime(track.points);
      s.gpsTracks.push_back(std::move(track));
    }
  }

  for (const Json& e : Entries(host, "indoor")) {
    IndoorEvent ev;
    ev.t = Get(e, "t", 0.0);
    ev.env = Get(e, "env", 0);
    ev.envConfidence = Get(e, "envConfidence", 0);
    ev.floor = Get(e, "floor", 0);
    ev.floorConfidence = Get(e, "floorConfidence", 0);
    ev.ioErrorCode = Get(e, "ioErrorCode", 0);
    ev.ipsErrorCode = Get(e, "ipsErrorCode", 0);
    ev.buildingId = Get(e, "buildingId", std::string());
    ev.startTime = Get(e, "startTime", std::int64_t{0});
    s.indoor.push_back(std::move(ev));
  }
  SortByTime(s.indoor);

  for (const Json& e : Entries(host, "sensors")) {
    SensorFeed f;
    f.t = Get(e, "t", 0.0);
    f.type = Get(e, "type", 0);
    f.accuracy = Get(e, "accuracy", 3);
    f.name = Get(e, "name", std::string());
    f.every = Get(e, "every", 0.0);
    // Falls back to the feed's own start, so "t" has to be read before it. A feed with t 3 and no
    // "until" covers just the instant 3, even if "every" is set.
    f.until = Get(e, "until", f.t);
    // Values left out at the end stay 0: [1, 2, 3] fills the first three places and leaves the
    // other three at 0.
    const Json& values = Entries(e, "values");
    for (std::size_t k = 0; k < values.size(); ++k)
      f.values[k] = values[k].get<float>();
    s.sensors.push_back(std::move(f));
  }
  SortByTime(s.sensors);

  // The braces fill OrientationSample by position, so this order must follow the order of its
  // fields.
  for (const Json& e : Entries(host, "orientation"))
    s.orientation.push_back(
        {Get(e, "t", 0.0), Get(e, "azimuth", 0.0), Get(e, "pitch", 0.0), Get(e, "roll", 0.0)});
  SortByTime(s.orientation);

  s.lbsVersion = Get(host, "lbsVersion", 1);

  // The section's presence alone sets intranetUsers. With no "users" the map is empty but there,
  // which gives a login manager that refuses each login once initialised, unlike a host without
  // any manager.
  if (const Json* login = Find(host, "intranetLogin")) {
    std::map<std::string, std::string> users;
    if (const Json* u = Find(*login, "users"))
      for (const auto& [name, pw] : u->items())
        users[name] = pw.get<std::string>();
    s.intranetUsers = std::move(users);
  }

  for (const auto& m : Entries(host, "failingMethods"))
    s.failingMethods.insert(m.get<std::string>());

  // An empty "autoNavigate" object switches the answer on with a delay of 0.5 seconds; without the
  // object the delay stays unset.
  if (const Json* nav = Find(host, "autoNavigate")) s.autoNavigateDelay = Get(*nav, "delay", 0.5);

  const Json& commands = Entries(host, "commands");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string cp = path + ".commands[" + std::to_string(i) + "]";
    HostCommand c;
    c.t = Get(commands[i], "t", 0.0);
    c.method = commands[i].at("method").get<std::string>();
    if (const Json* a = Find(commands[i], "args")) c.args = *a;
    // The arguments against the method's declared types, named by their place in the file.
    try {
      // Called only for the exception it may throw, so that wrong arguments stop the load and not
      // the run at the command's time. The command keeps its arguments as JSON.
      CommandDriver::ConvertArgs(c.method, c.args, cp);
    } catch (const std::runtime_error& e) {
      // The text already names the place through cp, such as "host.commands[2]", so only the
      // common prefix is added.
      throw std::runtime_error(std::string("scenario ") + e.what());
    }
    s.commands.push_back(std::move(c));
  }
  // Commands given for the same time stay in file order, so a scenario can rely on one coming
  // before the other.
  SortByTime(s.commands);
}

// Keeps file order, so the index of an expectation matches its place in "expect.hostMessages". The
// optional fields stay unset when not given: a count of 0 is a demand, a missing count is not.
void ReadExpect(const Json& expect, HostScenario& s) {
  for (const Json& entry : Entries(expect, "hostMessages")) {
    ExpectedMessage m;
    m.method = entry.at("method").get<std::string>();
    if (const Json* a = Find(entry, "args")) m.args = *a;
    if (const Json* v = Find(entry, "after")) m.after = v->get<double>();
    if (const Json* v = Find(entry, "before")) m.before = v->get<double>();
    if (const Json* v = Find(entry, "count")) m.count = v->get<int>();
    m.absent = Get(entry, "absent", false);
    s.expectedMessages.push_back(std::move(m));
  }
}

}  // namespace

// Built at the first call and kept for the life of the program. The top level and "site" are open
// to keys of other readers; "host" is not, so a misspelt key there is refused.
const JsonShape& HostScenario::Keys() {
  using K = JsonShape;
  static const K keys =
      K::Object(
          {K::Optional("site",
                       K::Object({K::Optional("name", K::Text()),
                                  K::Optional("location", K::Object({K::Optional("latitude", K::Number()),
                                                                     K::Optional("longitude", K::Number()),
                                                                     K::Optional("altitude", K::Number())})),
                                  K::Optional("startUtcMillis", K::WholeOf<std::int64_t>())})
                           .Open()),
           K::Optional("host", HostKeys()), K::Optional("expect", ExpectKeys())})
          .Open();
  return keys;
}

// There is no entry for "getRequestId", because its answer without a scenario value is a new id
// per call and not a fixed text.
const std::map<std::string, std::string>& HostScenario::DefaultEnvironment() {
  static const std::map<std::string, std::string> kDefaults = {
      {"getAppId", "vessa-sim"},        {"getPackageName", "com.orvane.ostaro"},
      {"getPackageVersion", "1.0.0"},   {"getZelkVersion", "1.0.0"},
      {"getRomVersion", "VessaOS 1.0"}, {"getAndroidVersion", "13"},
      {"getTerminalType", "VSS-AL00"},  {"getLang", "zh-CN"},
      {"getHomeCountry", "CN"},         {"getApkUuid", "00000000-0000-4000-8000-000000000001"},
  };
  return kDefaults;
}

HostScenario HostScenario::FromJson(const Json& document) {
  if (!document.is_object())
    Fail("(top level)", "expected an object with sections site, host, engine, expect");
  try {
    // Must come before any reading: the readers call get<T>() and at("method") directly and count
    // on types, ranges and required keys being settled.
    Keys().Check(document);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(std::string("scenario ") + e.what());
  }
  HostScenario s;
  if (const Json* site = Find(document, "site")) {
    s.site.name = Get(*site, "name", std::string());
    // A location that is given but incomplete gets 0 for the missing coordinates; without the key,
    // location stays unset.
    if (const Json* loc = Find(*site, "location")) s.site.location = ReadGeo(*loc, GeoPoint{});
    s.site.startUtcMillis = Get(*site, "startUtcMillis", s.site.startUtcMillis);
  }
  if (const Json* host = Find(document, "host")) ReadHost(*host, s);
  if (const Json* expect = Find(document, "expect")) ReadExpect(*expect, s);
  return s;
}

// FromJson is called outside the try block, so its errors keep their key path and are not reported
// as broken JSON.
HostScenario HostScenario::FromText(const std::string& text) {
  Json doc;
  try {
    doc = platform::io::Json::Parse(text);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(std::string("scenario: not valid JSON: ") + e.what());
  }
  return FromJson(doc);
}

// Binary mode keeps the bytes as they are in the file, without newline conversion on platforms
// that do it.
HostScenario HostScenario::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("scenario: cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str());
}

}  // namespace standins::host
