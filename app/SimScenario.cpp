#include "app/SimScenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/JsonDepth.h"

namespace vessa::app {

namespace {

using Json = SimScenario::Json;

[[noreturn]] void Fail(const std::string& origin, const std::string& key, const std::string& what) {
  throw std::runtime_error(origin + ": " + key + ": " + what);
}

// Scenario seconds: a finite number, not negative (above 0 unless `allowZero`), at most the longest visit.
double Seconds(const Json& value, const std::string& origin, const std::string& key, bool allowZero) {
  if (!value.is_number()) Fail(origin, key, "expected a number of seconds");
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < 0 || (!allowZero && v == 0))
    Fail(origin, key,
         allowZero ? "expected a number of seconds of 0 or more" : "expected a number of seconds above 0");
  if (v > SimScenario::kMaxDuration)
    Fail(origin, key,
         fmt::format("at most {:g} scenario seconds (one hour), the longest visit vessa-sim plays",
                     SimScenario::kMaxDuration));
  return v;
}

const Json& Object(const Json& parent, const char* key, const std::string& origin, const std::string& path) {
  const Json& v = parent.at(key);
  if (!v.is_object()) Fail(origin, path, "expected an object");
  return v;
}

// `before` of an "expect" entry: {"before": t}.
double Before(const Json& expect, const char* key, const std::string& origin) {
  const std::string path = std::string("expect.") + key;
  const Json& entry = Object(expect, key, origin, path);
  auto before = entry.find("before");
  if (before == entry.end()) Fail(origin, path + ".before", "missing");
  return Seconds(*before, origin, path + ".before", true);
}

int Count(const Json& object, const std::string& origin, const std::string& path) {
  auto v = object.find("count");
  if (v == object.end()) Fail(origin, path + ".count", "missing");
  if (!v->is_number_unsigned() || v->get<std::uint64_t>() > 1000000)
    Fail(origin, path + ".count", "expected a whole number of answers from 0 to 1000000");
  return static_cast<int>(v->get<std::uint64_t>());
}

std::string Text(const Json& object, const char* key, const std::string& origin, const std::string& path,
                 std::string fallback) {
  auto v = object.find(key);
  if (v == object.end()) return fallback;
  if (!v->is_string()) Fail(origin, path + "." + key, "expected a text");
  return v->get<std::string>();
}

void ReadLifecycle(const Json& list, const std::string& origin, SimScenario& s) {
  if (!list.is_array())
    Fail(origin, "sim.lifecycle", "expected a list of {\"pause\": ...} and {\"quit\": ...}");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = "sim.lifecycle[" + std::to_string(i) + "]";
    const Json& entry = list[i];
    if (!entry.is_object() || entry.size() != 1 || !(entry.contains("pause") || entry.contains("quit")))
      Fail(origin, at, "expected {\"pause\": {\"from\", \"to\", \"frames\"}} or {\"quit\": {\"t\"}}");
    if (entry.contains("quit")) {
      const Json& quit = Object(entry, "quit", origin, at + ".quit");
      auto t = quit.find("t");
      if (t == quit.end()) Fail(origin, at + ".quit.t", "missing");
      if (s.quitAt) Fail(origin, at, "the app can be quit only once");
      s.quitAt = Seconds(*t, origin, at + ".quit.t", true);
      continue;
    }
    const Json& pause = Object(entry, "pause", origin, at + ".pause");
    SimPause p;
    for (const char* key : {"from", "to"}) {
      auto v = pause.find(key);
      if (v == pause.end()) Fail(origin, at + ".pause." + key, "missing");
      (key[0] == 'f' ? p.from : p.to) = Seconds(*v, origin, at + ".pause." + key, true);
    }
    if (!(p.to > p.from)) Fail(origin, at + ".pause.to", "must be later than from");
    const std::string frames = Text(pause, "frames", origin, at + ".pause", "stopped");
    if (frames != "stopped" && frames != "running")
      Fail(origin, at + ".pause.frames", "expected \"stopped\" or \"running\"");
    p.framesRun = frames == "running";
    s.pauses.push_back(p);
  }
  std::stable_sort(s.pauses.begin(), s.pauses.end(),
                   [](const SimPause& a, const SimPause& b) { return a.from < b.from; });
  for (std::size_t i = 1; i < s.pauses.size(); ++i)
    if (s.pauses[i].from < s.pauses[i - 1].to)
      Fail(origin, "sim.lifecycle",
           fmt::format("the pause from {:g} s starts before the one from {:g} s has ended", s.pauses[i].from,
                       s.pauses[i - 1].from));
}

void ReadPositioning(const Json& pos, const std::string& origin, SimPositioning& into) {
  auto number = [&](const char* key, double& value) {
    auto v = pos.find(key);
    if (v == pos.end()) return;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0)
      Fail(origin, std::string("cloud.positioning.") + key, "expected a number of 0 or more");
    value = v->get<double>();
  };
  number("positionNoiseMetres", into.positionNoiseMetres);
  number("yawNoiseDeg", into.yawNoiseDeg);
  number("latencySeconds", into.latencySeconds);
  if (auto v = pos.find("confidence"); v != pos.end()) {
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0 || v->get<double>() > 1)
      Fail(origin, "cloud.positioning.confidence", "expected a number from 0 to 1");
    into.confidence = v->get<double>();
  }
  if (auto v = pos.find("seed"); v != pos.end()) {
    if (!v->is_number_unsigned() || v->get<std::uint64_t>() > 0xFFFFFFFFull)
      Fail(origin, "cloud.positioning.seed", "expected a whole number from 0 to 4294967295");
    into.seed = static_cast<std::uint32_t>(v->get<std::uint64_t>());
  }
  if (pos.contains("refuse")) {
    const std::string path = "cloud.positioning.refuse";
    const Json& refuse = Object(pos, "refuse", origin, path);
    into.refuseCount = Count(refuse, origin, path);
    into.refuseInformation = Text(refuse, "information", origin, path, into.refuseInformation);
    into.refuseStatus = Text(refuse, "status", origin, path, into.refuseStatus);
  }
  if (pos.contains("malform")) {
    const std::string path = "cloud.positioning.malform";
    const Json& malform = Object(pos, "malform", origin, path);
    into.malformCount = Count(malform, origin, path);
    into.malformText = Text(malform, "text", origin, path, into.malformText);
  }
}

void ReadNavigation(const Json& nav, const std::string& origin, std::vector<SimRouteAnswer>& into) {
  for (const auto& item : nav.items())
    if (item.key() != "answers")
      Fail(origin, "cloud.navigation." + item.key(), "unknown key (cloud.navigation takes \"answers\")");
  auto answers = nav.find("answers");
  if (answers == nav.end()) return;
  if (!answers->is_array()) Fail(origin, "cloud.navigation.answers", "expected a list of route answers");
  if (answers->size() > 10000) Fail(origin, "cloud.navigation.answers", "at most 10000 scripted answers");
  static const char* const kKinds[] = {"route", "result", "path", "malformed", "failure"};
  for (std::size_t i = 0; i < answers->size(); ++i) {
    const std::string at = "cloud.navigation.answers[" + std::to_string(i) + "]";
    const Json& entry = (*answers)[i];
    if (!entry.is_object()) Fail(origin, at, "expected an object");
    SimRouteAnswer a;
    int kinds = 0;
    for (const char* key : kKinds)
      kinds += entry.contains(key) ? 1 : 0;
    if (kinds != 1)
      Fail(origin, at,
           "expected exactly one of \"route\": true, \"result\": \"1\" to \"4\", \"path\": \"empty\" | "
           "\"minusOne\" | \"missing\", \"malformed\": text, \"failure\": \"http\" | \"network\"");
    for (const auto& item : entry.items()) {
      const std::string& key = item.key();
      if (key != "delaySeconds" && key != "status" &&
          std::none_of(std::begin(kKinds), std::end(kKinds), [&](const char* k) { return key == k; }))
        Fail(origin, at + "." + key, "unknown key");
    }
    if (entry.contains("route")) {
      if (entry["route"] != true) Fail(origin, at + ".route", "expected true");
      a.kind = SimRouteAnswer::Kind::Route;
    } else if (entry.contains("result")) {
      const Json& r = entry["result"];
      std::string text = r.is_string() ? r.get<std::string>() : (r.is_number_integer() ? r.dump() : "");
      if (text != "1" && text != "2" && text != "3" && text != "4")
        Fail(origin, at + ".result", "expected a result code \"1\" to \"4\"");
      a.kind = SimRouteAnswer::Kind::Result;
      a.result = text;
    } else if (entry.contains("path")) {
      const std::string path = entry["path"].is_string() ? entry["path"].get<std::string>() : "";
      if (path == "empty")
        a.kind = SimRouteAnswer::Kind::EmptyPath;
      else if (path == "minusOne")
        a.kind = SimRouteAnswer::Kind::MinusOne;
      else if (path == "missing")
        a.kind = SimRouteAnswer::Kind::NoPath;
      else
        Fail(origin, at + ".path", "expected \"empty\", \"minusOne\" or \"missing\"");
    } else if (entry.contains("malformed")) {
      if (!entry["malformed"].is_string()) Fail(origin, at + ".malformed", "expected the answer's text");
      a.kind = SimRouteAnswer::Kind::Malformed;
      a.text = entry["malformed"].get<std::string>();
    } else {
      const std::string failure = entry["failure"].is_string() ? entry["failure"].get<std::string>() : "";
      if (failure == "http")
        a.kind = SimRouteAnswer::Kind::HttpFailure;
      else if (failure == "network")
        a.kind = SimRouteAnswer::Kind::NetworkFailure;
      else
        Fail(origin, at + ".failure", "expected \"http\" or \"network\"");
    }
    if (auto status = entry.find("status"); status != entry.end()) {
      if (a.kind != SimRouteAnswer::Kind::HttpFailure)
        Fail(origin, at + ".status", "belongs to {\"failure\": \"http\"}");
      if (!status->is_number_integer() || status->get<std::int64_t>() < 400 ||
          status->get<std::int64_t>() > 599)
        Fail(origin, at + ".status", "expected an HTTP error status from 400 to 599");
      a.status = static_cast<int>(status->get<std::int64_t>());
    }
    if (auto delay = entry.find("delaySeconds"); delay != entry.end()) {
      if (!delay->is_number() || !std::isfinite(delay->get<double>()) || delay->get<double>() < 0 ||
          delay->get<double>() > 60)
        Fail(origin, at + ".delaySeconds", "expected real seconds from 0 to 60");
      a.delaySeconds = delay->get<double>();
    }
    into.push_back(a);
  }
}

// "line 3, column 7" of the byte at `offset` (1-based, as parse errors count).
std::string Place(const std::string& text, std::size_t offset) {
  const std::size_t end = std::min(offset > 0 ? offset - 1 : 0, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fmt::format("line {}, column {}", line, column);
}

}  // namespace

SimScenario SimScenario::Load(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path + ": a folder, not a scenario file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read scenario " + path);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read scenario " + path);
  return FromText(buffer.str(), path);
}

SimScenario SimScenario::FromText(const std::string& text, const std::string& origin) {
  SimScenario s;
  s.origin = origin;
  s.text = text;
  const std::string notJson = origin + ": not JSON (a scenario is one JSON object): ";
  if (const auto at = platform::engine::JsonDepth::TooDeepAt(text)) {
    throw std::runtime_error(notJson + "nested deeper than " +
                             std::to_string(platform::engine::JsonDepth::kMax) + " levels at " +
                             Place(text, *at + 1));
  }
  try {
    s.document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The library's text would quote the bytes read (of a binary file, say): the place is enough.
    throw std::runtime_error(notJson + "cannot be read at " + Place(text, e.byte));
  } catch (const Json::out_of_range& e) {
    // A number past the range of a double ("1e400"): the library names the number it could not hold.
    const std::string what = e.what();
    const auto open = what.find('\'');
    const auto close = open == std::string::npos ? open : what.find('\'', open + 1);
    const std::string number =
        close == std::string::npos ? std::string() : what.substr(open, close - open + 1);
    throw std::runtime_error(origin + ": the number " + number + " is too large to read");
  }
  if (!s.document.is_object()) throw std::runtime_error(origin + ": expected a JSON object");
  const Json& d = s.document;
  if (d.contains("site")) {
    const Json& site = Object(d, "site", origin, "site");
    s.siteName = Text(site, "name", origin, "site", "");
    if (auto offset = site.find("utcOffsetMinutes"); offset != site.end()) {
      if (!offset->is_number_integer() || offset->get<std::int64_t>() < -720 ||
          offset->get<std::int64_t>() > 840)
        Fail(origin, "site.utcOffsetMinutes", "expected a whole number of minutes, -720 to 840");
      s.utcOffsetMinutes = static_cast<int>(offset->get<std::int64_t>());
    }
  }
  if (d.contains("sim")) {
    const Json& sim = Object(d, "sim", origin, "sim");
    if (auto duration = sim.find("duration"); duration != sim.end())
      s.duration = Seconds(*duration, origin, "sim.duration", false);
    if (sim.contains("screen")) {
      const Json& screen = Object(sim, "screen", origin, "sim.screen");
      auto pixels = [&](const char* key) {
        auto v = screen.find(key);
        if (v == screen.end() || !v->is_number_integer() || v->get<std::int64_t>() < 1 ||
            v->get<std::int64_t>() > 16384)
          Fail(origin, std::string("sim.screen.") + key, "expected a whole number of pixels, 1 to 16384");
        return static_cast<int>(v->get<std::int64_t>());
      };
      s.screenWidth = pixels("width");
      s.screenHeight = pixels("height");
    }
    if (auto lifecycle = sim.find("lifecycle"); lifecycle != sim.end()) ReadLifecycle(*lifecycle, origin, s);
  }
  if (d.contains("expect")) {
    const Json& expect = Object(d, "expect", origin, "expect");
    if (expect.contains("ready")) s.readyBefore = Before(expect, "ready", origin);
    if (expect.contains("tracking")) s.trackingBefore = Before(expect, "tracking", origin);
    if (expect.contains("quit")) s.quitBefore = Before(expect, "quit", origin);
    if (auto messages = expect.find("hostMessages"); messages != expect.end() && messages->is_array())
      s.hostExpectations = static_cast<int>(messages->size());
  }
  if (d.contains("cloud")) {
    const Json& cloud = Object(d, "cloud", origin, "cloud");
    if (cloud.contains("positioning"))
      ReadPositioning(Object(cloud, "positioning", origin, "cloud.positioning"), origin, s.positioning);
    if (cloud.contains("navigation"))
      ReadNavigation(Object(cloud, "navigation", origin, "cloud.navigation"), origin, s.routeAnswers);
  }
  s.activity = SimActivity::Read(d, origin);
  s.hasEngine = d.contains("engine");
  return s;
}

}  // namespace vessa::app
