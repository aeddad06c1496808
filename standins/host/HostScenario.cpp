#include "standins/host/HostScenario.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "platform/io/Json.h"
#include "standins/host/CommandDriver.h"

namespace standins::host {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw std::runtime_error("scenario " + path + ": " + what);
}

const Json* Find(const Json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

double Number(const Json& obj, const char* key, const std::string& path, double fallback) {
  const Json* v = Find(obj, key);
  if (!v) return fallback;
  if (!v->is_number()) Fail(path + "." + key, "expected a number");
  return v->get<double>();
}

// A whole number that Int can hold: written as an integer or as a number with a point (3.0). Anything else
// is refused; a cast of a number beyond Int's range would be undefined.
template <class Int>
Int Integer(const Json& obj, const char* key, const std::string& path, Int fallback) {
  static_assert(std::is_signed_v<Int>);
  const Json* v = Find(obj, key);
  if (!v) return fallback;
  const auto outOfRange = [&] { Fail(path + "." + key, "integer out of range"); };
  if (v->is_number_unsigned()) {
    if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) outOfRange();
    return static_cast<Int>(v->get<std::uint64_t>());
  }
  if (v->is_number_integer()) {
    const auto wide = v->get<std::int64_t>();
    if (wide < std::numeric_limits<Int>::min() || wide > std::numeric_limits<Int>::max()) outOfRange();
    return static_cast<Int>(wide);
  }
  if (!v->is_number_float() || std::floor(v->get<double>()) != v->get<double>())
    Fail(path + "." + key, "expected an integer");
  // -min is a power of two, exact as a double: the range is [min, -min).
  const double d = v->get<double>();
  const double lowest = static_cast<double>(std::numeric_limits<Int>::min());
  if (!(d >= lowest && d < -lowest)) outOfRange();
  return static_cast<Int>(d);
}

std::string Text(const Json& obj, const char* key, const std::string& path, std::string fallback) {
  const Json* v = Find(obj, key);
  if (!v) return fallback;
  if (!v->is_string()) Fail(path + "." + key, "expected a string");
  return v->get<std::string>();
}

bool Bool(const Json& obj, const char* key, const std::string& path, bool fallback) {
  const Json* v = Find(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) Fail(path + "." + key, "expected true or false");
  return v->get<bool>();
}

const Json& Array(const Json& obj, const char* key, const std::string& path) {
  static const Json kEmpty = Json::array();
  const Json* v = Find(obj, key);
  if (!v) return kEmpty;
  if (!v->is_array()) Fail(path + "." + key, "expected an array");
  return *v;
}

void RequireObject(const Json& v, const std::string& path) {
  if (!v.is_object()) Fail(path, "expected an object");
}

double Time(const Json& obj, const std::string& path) {
  const double t = Number(obj, "t", path, 0.0);
  if (!std::isfinite(t) || t < 0) Fail(path + ".t", "expected a time of 0 or more seconds");
  return t;
}

GeoPoint ReadGeo(const Json& obj, const std::string& path, const GeoPoint& fallback) {
  GeoPoint g;
  g.latitude = Number(obj, "latitude", path, fallback.latitude);
  g.longitude = Number(obj, "longitude", path, fallback.longitude);
  g.altitude = Number(obj, "altitude", path, fallback.altitude);
  return g;
}

GpsFix ReadFix(const Json& obj, const std::string& path, const GpsFix& fallback) {
  RequireObject(obj, path);
  GpsFix f = fallback;
  f.t = Find(obj, "t") ? Time(obj, path) : fallback.t;
  f.position = ReadGeo(obj, path, fallback.position);
  f.accuracy = static_cast<float>(Number(obj, "accuracy", path, fallback.accuracy));
  f.bearing = static_cast<float>(Number(obj, "bearing", path, fallback.bearing));
  f.speed = static_cast<float>(Number(obj, "speed", path, fallback.speed));
  f.provider = Integer<std::int64_t>(obj, "provider", path, fallback.provider);
  f.floor = Integer<std::int32_t>(obj, "floor", path, fallback.floor);
  f.floorConfidence = Integer<std::int32_t>(obj, "floorConfidence", path, fallback.floorConfidence);
  f.buildingId = Text(obj, "buildingId", path, fallback.buildingId);
  return f;
}

// A fix without its latitude or longitude would put the phone at 0 degrees: both must be given, by the
// entry itself or (for a track's point) by its track.
void RequirePosition(const Json& entry, const std::string& path, const Json* track) {
  for (const char* key : {"latitude", "longitude"}) {
    if (Find(entry, key) || (track && Find(*track, key))) continue;
    Fail(path + "." + key, track ? "missing (neither the point nor its track gives one)" : "missing");
  }
}

template <class T>
void SortByTime(std::vector<T>& v) {
  std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.t < b.t; });
}

// A command plays a method of the system's callback interface; any other name would play as nothing.
void RequireCallbackMethod(const std::string& method, const std::string& path) {
  const auto& methods = CommandDriver::CallbackMethods();
  std::string names;
  std::string sameLetters;
  auto lower = [](std::string text) {
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const auto& signature : methods) {
    if (signature.name() == method) return;
    if (lower(signature.name()) == lower(method)) sameLetters = signature.name();
    names += (names.empty() ? "" : ", ") + signature.name();
  }
  Fail(path, "unknown host command \"" + method + "\"" +
                 (sameLetters.empty() ? "" : " (did you mean \"" + sameLetters + "\"?)") +
                 "; the callback methods are " + names);
}

void ReadHost(const Json& host, HostScenario& s) {
  const std::string path = "host";
  RequireObject(host, path);

  if (const Json* env = Find(host, "environment")) {
    RequireObject(*env, path + ".environment");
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
    for (const auto& [key, getter] : kKeys) {
      if (Find(*env, key)) s.environment[getter] = Text(*env, key, path + ".environment", "");
    }
    s.inServiceArea = Bool(*env, "inServiceArea", path + ".environment", true);
  }
  s.apiKey = Text(host, "apiKey", path, "");

  if (const Json* acc = Find(host, "account")) {
    RequireObject(*acc, path + ".account");
    s.account.token = Text(*acc, "token", path + ".account", s.account.token);
    s.account.loggedIn = Bool(*acc, "loggedIn", path + ".account", false);
    if (const Json* d = Find(*acc, "loginAfterAccountLogIn")) {
      if (d->is_null()) {
        s.account.loginAfterAccountLogIn.reset();
      } else {
        s.account.loginAfterAccountLogIn = Number(*acc, "loginAfterAccountLogIn", path + ".account", 1.0);
      }
    }
  }

  if (const Json* p = Find(host, "permissions")) {
    const std::string pp = path + ".permissions";
    RequireObject(*p, pp);
    for (const auto& name : Array(*p, "granted", pp)) {
      if (!name.is_string()) Fail(pp + ".granted", "expected permission names");
      s.permissions.granted.insert(name.get<std::string>());
    }
    if (const Json* answers = Find(*p, "answers")) {
      RequireObject(*answers, pp + ".answers");
      for (const auto& [name, grant] : answers->items()) {
        if (!grant.is_boolean()) Fail(pp + ".answers." + name, "expected true (grant) or false (deny)");
        s.permissions.answers[name] = grant.get<bool>();
      }
    }
    s.permissions.defaultAnswer = Bool(*p, "defaultAnswer", pp, true);
    s.permissions.answerDelay = Number(*p, "answerDelay", pp, 0.5);
    if (s.permissions.answerDelay < 0) Fail(pp + ".answerDelay", "expected 0 or more seconds");
  }

  if (const Json* gps = Find(host, "gps")) {
    const std::string gp = path + ".gps";
    RequireObject(*gps, gp);
    const Json& fixes = Array(*gps, "fixes", gp);
    for (std::size_t i = 0; i < fixes.size(); ++i) {
      const std::string fp = gp + ".fixes[" + std::to_string(i) + "]";
      s.gpsFixes.push_back(ReadFix(fixes[i], fp, GpsFix{}));
      RequirePosition(fixes[i], fp, nullptr);
    }
    SortByTime(s.gpsFixes);
    const Json& tracks = Array(*gps, "tracks", gp);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      const std::string tp = gp + ".tracks[" + std::to_string(i) + "]";
      RequireObject(tracks[i], tp);
      GpsTrack track;
      track.every = Number(tracks[i], "every", tp, 1.0);
      if (!(track.every > 0)) Fail(tp + ".every", "expected a period above 0 seconds");
      track.base = ReadFix(tracks[i], tp, GpsFix{});
      track.until = Number(tracks[i], "until", tp, -1.0);
      const Json& points = Array(tracks[i], "points", tp);
      for (std::size_t k = 0; k < points.size(); ++k) {
        const std::string pp = tp + ".points[" + std::to_string(k) + "]";
        track.points.push_back(ReadFix(points[k], pp, track.base));
        RequirePosition(points[k], pp, &tracks[i]);
      }
      if (track.points.empty()) Fail(tp + ".points", "a track needs at least one point");
      SortByTime(track.points);
      s.gpsTracks.push_back(std::move(track));
    }
  }

  const Json& indoor = Array(host, "indoor", path);
  for (std::size_t i = 0; i < indoor.size(); ++i) {
    const std::string ip = path + ".indoor[" + std::to_string(i) + "]";
    const Json& e = indoor[i];
    RequireObject(e, ip);
    IndoorEvent ev;
    ev.t = Time(e, ip);
    ev.env = Integer<std::int32_t>(e, "env", ip, 0);
    ev.envConfidence = Integer<std::int32_t>(e, "envConfidence", ip, 0);
    ev.floor = Integer<std::int32_t>(e, "floor", ip, 0);
    ev.floorConfidence = Integer<std::int32_t>(e, "floorConfidence", ip, 0);
    ev.ioErrorCode = Integer<std::int32_t>(e, "ioErrorCode", ip, 0);
    ev.ipsErrorCode = Integer<std::int32_t>(e, "ipsErrorCode", ip, 0);
    ev.buildingId = Text(e, "buildingId", ip, "");
    ev.startTime = Integer<std::int64_t>(e, "startTime", ip, 0);
    s.indoor.push_back(std::move(ev));
  }
  SortByTime(s.indoor);

  const Json& sensors = Array(host, "sensors", path);
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    const std::string sp = path + ".sensors[" + std::to_string(i) + "]";
    const Json& e = sensors[i];
    RequireObject(e, sp);
    SensorFeed f;
    f.t = Time(e, sp);
    f.type = Integer<std::int32_t>(e, "type", sp, 0);
    f.accuracy = Integer<std::int32_t>(e, "accuracy", sp, 3);
    f.name = Text(e, "name", sp, "");
    f.every = Number(e, "every", sp, 0.0);
    f.until = Number(e, "until", sp, f.t);
    if (f.every < 0) Fail(sp + ".every", "expected 0 or more seconds");
    const Json& values = Array(e, "values", sp);
    if (values.size() > 6) Fail(sp + ".values", "at most six values (x, y, z, x2, y2, z2)");
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (!values[k].is_number()) Fail(sp + ".values", "expected numbers");
      f.values[k] = values[k].get<float>();
    }
    s.sensors.push_back(std::move(f));
  }
  SortByTime(s.sensors);

  const Json& orientation = Array(host, "orientation", path);
  for (std::size_t i = 0; i < orientation.size(); ++i) {
    const std::string op = path + ".orientation[" + std::to_string(i) + "]";
    RequireObject(orientation[i], op);
    OrientationSample o;
    o.t = Time(orientation[i], op);
    o.azimuth = Number(orientation[i], "azimuth", op, 0);
    o.pitch = Number(orientation[i], "pitch", op, 0);
    o.roll = Number(orientation[i], "roll", op, 0);
    s.orientation.push_back(o);
  }
  SortByTime(s.orientation);

  s.lbsVersion = Integer<std::int32_t>(host, "lbsVersion", path, 1);

  if (const Json* login = Find(host, "intranetLogin")) {
    RequireObject(*login, path + ".intranetLogin");
    std::map<std::string, std::string> users;
    if (const Json* u = Find(*login, "users")) {
      RequireObject(*u, path + ".intranetLogin.users");
      for (const auto& [name, pw] : u->items()) {
        if (!pw.is_string()) Fail(path + ".intranetLogin.users." + name, "expected a password text");
        users[name] = pw.get<std::string>();
      }
    }
    s.intranetUsers = std::move(users);
  }

  for (const auto& m : Array(host, "failingMethods", path)) {
    if (!m.is_string()) Fail(path + ".failingMethods", "expected method names");
    s.failingMethods.insert(m.get<std::string>());
  }

  if (const Json* nav = Find(host, "autoNavigate")) {
    RequireObject(*nav, path + ".autoNavigate");
    s.autoNavigateDelay = Number(*nav, "delay", path + ".autoNavigate", 0.5);
  }

  const Json& commands = Array(host, "commands", path);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string cp = path + ".commands[" + std::to_string(i) + "]";
    RequireObject(commands[i], cp);
    HostCommand c;
    c.t = Time(commands[i], cp);
    c.method = Text(commands[i], "method", cp, "");
    if (c.method.empty()) Fail(cp + ".method", "expected the callback method name");
    RequireCallbackMethod(c.method, cp + ".method");
    if (const Json* a = Find(commands[i], "args")) {
      if (!a->is_array()) Fail(cp + ".args", "expected an array");
      c.args = *a;
    }
    // The arguments against the method's declared types, named by their place in the file.
    try {
      CommandDriver::ConvertArgs(c.method, c.args, cp);
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string("scenario ") + e.what());
    }
    s.commands.push_back(std::move(c));
  }
  SortByTime(s.commands);
}

void ReadExpect(const Json& expect, HostScenario& s) {
  RequireObject(expect, "expect");
  const Json& list = Array(expect, "hostMessages", "expect");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string ep = "expect.hostMessages[" + std::to_string(i) + "]";
    RequireObject(list[i], ep);
    ExpectedMessage m;
    m.method = Text(list[i], "method", ep, "");
    if (m.method.empty()) Fail(ep + ".method", "expected the message name");
    if (const Json* a = Find(list[i], "args")) {
      if (!a->is_array()) Fail(ep + ".args", "expected an array");
      m.args = *a;
    }
    if (Find(list[i], "after")) m.after = Number(list[i], "after", ep, 0);
    if (Find(list[i], "before")) m.before = Number(list[i], "before", ep, 0);
    if (Find(list[i], "count")) m.count = Integer<int>(list[i], "count", ep, 0);
    m.absent = Bool(list[i], "absent", ep, false);
    s.expectedMessages.push_back(std::move(m));
  }
}

}  // namespace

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
  HostScenario s;
  if (const Json* site = Find(document, "site")) {
    RequireObject(*site, "site");
    s.site.name = Text(*site, "name", "site", "");
    if (const Json* loc = Find(*site, "location")) {
      RequireObject(*loc, "site.location");
      s.site.location = ReadGeo(*loc, "site.location", GeoPoint{});
    }
    s.site.startUtcMillis = Integer<std::int64_t>(*site, "startUtcMillis", "site", s.site.startUtcMillis);
  }
  if (const Json* host = Find(document, "host")) ReadHost(*host, s);
  if (const Json* expect = Find(document, "expect")) ReadExpect(*expect, s);
  return s;
}

HostScenario HostScenario::FromText(const std::string& text) {
  Json doc;
  try {
    doc = platform::io::Json::Parse(text);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(std::string("scenario: not valid JSON: ") + e.what());
  }
  return FromJson(doc);
}

HostScenario HostScenario::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("scenario: cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str());
}

}  // namespace standins::host
