/*
 * Turns scenario text into a checked SimScenario. Load reads a file's bytes and passes them to
 * FromText, which parses them, checks the whole document against the merged table of Keys(), and
 * only then copies values into fields. Because the check comes first, the Read helpers call at()
 * and get() with no type tests of their own, and they must not run on an unchecked document. What
 * a table cannot say about one entry, such as two quits or overlapping pauses, is checked while
 * reading. A missing optional key leaves the field's default from the header in place.
 */
#include "app/SimScenario.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "app/SimOutcomeExpectations.h"
#include "app/SimScenarioKeys.h"
#include "platform/io/Json.h"
#include "platform/io/JsonError.h"
#include "standins/host/HostScenario.h"
#include "standins/trevane/scenario/TrevaneScenario.h"

namespace vessa::app {

namespace {

using Json = SimScenario::Json;
using platform::io::JsonShape;

[[noreturn]] void Fail(const std::string& origin, const std::string& key, const std::string& what) {
  throw std::runtime_error(origin + ": " + key + ": " + what);
}

// Exactly one of `keys` in an object; `what` says what the object must be.
JsonShape::Rule ExactlyOne(std::vector<std::string> keys, std::string what) {
  // The lambda owns its strings, since the rule is stored in a shape that outlives this call.
  return [keys = std::move(keys),
          what = std::move(what)](const Json& object) -> std::optional<JsonShape::Fault> {
    const auto n =
        std::count_if(keys.begin(), keys.end(), [&](const std::string& k) { return object.contains(k); });
    // Presence is counted, not value: {"route": false, "result": "1"} gives n = 2 and is refused,
    // and an empty object gives 0 and is refused too.
    if (n != 1) return JsonShape::Fault{"", what};
    return std::nullopt;
  };
}

JsonShape NavigationAnswerKeys() {
  using K = JsonShape;
  // Rules that tie a key to a value or to another key, which the single entries below cannot
  // express.
  const auto rules = [](const Json& a) -> std::optional<K::Fault> {
    if (const auto route = a.find("route"); route != a.end() && *route != true)
      return K::Fault{"route", "expected true"};
    // An absent "failure" yields a null Json, which differs from "http", so {"result": "2",
    // "status": 503} is refused just as {"failure": "network", "status": 503} is.
    if (a.contains("status") && a.value("failure", Json()) != "http")
      return K::Fault{"status", "belongs to {\"failure\": \"http\"}"};
    return std::nullopt;
  };
  // A result may be written as text or as a number; ReadNavigation turns both into text.
  return K::Object(
             {K::Optional("route", K::Boolean()),
              K::Optional("result",
                          K::Either({K::Names({"1", "2", "3", "4"}, "route result code"), K::Whole(1, 4)},
                                    "a result code \"1\" to \"4\"")),
              K::Optional("path", K::Names({"empty", "minusOne", "missing"}, "route path")),
              K::Optional("malformed", K::Text().Expected("the answer's text")),
              K::Optional("failure", K::Names({"http", "network"}, "route failure")),
              K::Optional("status", K::Whole(400, 599).Expected("an HTTP error status from 400 to 599")),
              K::Optional("delaySeconds",
                          K::Number().AtLeast(0).AtMost(60).Expected("real seconds from 0 to 60"))})
      .With(ExactlyOne(
          {"route", "result", "path", "malformed", "failure"},
          "expected exactly one of \"route\": true, \"result\": \"1\" to \"4\", \"path\": \"empty\" | "
          "\"minusOne\" | \"missing\", \"malformed\": text, \"failure\": \"http\" | \"network\""))
      .With(rules);
}

// The keys vessa-sim itself reads: the site's name and zone, "sim" but its taps, the visit's milestones of
// "expect", "cloud" but the campaign.
JsonShape OwnKeys() {
  using K = JsonShape;
  // The upper bound also keeps the counts within the int that ReadPositioning reads them into.
  const K count = K::Whole(0, 1000000).Expected("a whole number of answers from 0 to 1000000");
  const K before = K::Object({K::Required("before", SimScenario::Seconds())});
  const K pause =
      K::Object({K::Required("from", SimScenario::Seconds()), K::Required("to", SimScenario::Seconds()),
                 K::Optional("frames", K::Names({"stopped", "running"}, "frames mode"))})
          .With(K::Later("from", "to"));
  // One entry holds one event. Whether two pauses overlap, or a second quit follows, shows only
  // across entries, so ReadLifecycle checks that.
  const K lifecycle =
      K::Object({K::Optional("pause", pause),
                 K::Optional("quit", K::Object({K::Required("t", SimScenario::Seconds())}))})
          .With(ExactlyOne({"pause", "quit"},
                           "expected {\"pause\": {\"from\", \"to\", \"frames\"}} or {\"quit\": {\"t\"}}"));
  const K pixels = K::Whole(1, 16384).Expected("a whole number of pixels, 1 to 16384");
  const K noise = K::Number().AtLeast(0).Expected("a number of 0 or more");
  // Keys that other readers own inside these same sections, such as "taps" in "sim" or
  // "recognition" in "expect", are not listed here; Keys() merges them in. The seed's upper limit
  // is the largest value of its std::uint32_t field.
  return K::Object({
      K::Optional(
          "site",
          K::Object({K::Optional("name", K::Text()),
                     K::Optional("utcOffsetMinutes",
                                 K::Whole(-720, 840).Expected("a whole number of minutes, -720 to 840"))})),
      K::Optional(
          "sim",
          K::Object({K::Optional("duration", K::Number()
                                                 .Above(0)
                                                 .AtMost(SimScenario::kMaxDuration, SimScenario::TooLong())
                                                 .Expected("a number of seconds above 0")),
                     K::Optional("screen",
                                 K::Object({K::Required("width", pixels), K::Required("height", pixels)})),
                     K::Optional("lifecycle", K::List(lifecycle).Expected(
                                                  "a list of {\"pause\": ...} and {\"quit\": ...}"))})),
      K::Optional("expect", K::Object({K::Optional("ready", before), K::Optional("tracking", before),
                                       K::Optional("quit", before)})),
      K::Optional(
          "cloud",
          K::Object(
              {K::Optional("positioning",
                           K::Object({K::Optional("positionNoiseMetres", noise),
                                      K::Optional("yawNoiseDeg", noise), K::Optional("latencySeconds", noise),
                                      K::Optional("confidence", K::Number().AtLeast(0).AtMost(1)),
                                      K::Optional("seed", K::Whole(0, 4294967295u)),
                                      K::Optional("refuse", K::Object({K::Required("count", count),
                                                                       K::Optional("information", K::Text()),
                                                                       K::Optional("status", K::Text())})),
                                      K::Optional("malform", K::Object({K::Required("count", count),
                                                                        K::Optional("text", K::Text())}))})),
               K::Optional("navigation",
                           K::Object({K::Optional(
                               "answers", K::List(NavigationAnswerKeys())
                                              .Items(0, 10000)
                                              .Expected("a list of at most 10000 route answers"))}))})),
  });
}

// Splits the mixed list into quitAt and the pauses, then orders the pauses. Each entry must
// already hold exactly one of "pause" and "quit", so an entry without "quit" is read as a pause.
void ReadLifecycle(const Json& list, const std::string& origin, SimScenario& s) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    if (const auto quit = entry.find("quit"); quit != entry.end()) {
      // The index is the entry's place in the file, counted from 0, so a second quit in the third
      // entry is reported at sim.lifecycle[2].
      if (s.quitAt) Fail(origin, "sim.lifecycle[" + std::to_string(i) + "]", "the app can be quit only once");
      s.quitAt = quit->at("t").get<double>();
      continue;
    }
    const Json& pause = entry.at("pause");
    s.pauses.push_back({pause.at("from").get<double>(), pause.at("to").get<double>(),
                        pause.value("frames", "stopped") == "running"});
  }
  // The file may list pauses in any order. Sorting by start must come before the overlap test,
  // which compares neighbours only.
  std::stable_sort(s.pauses.begin(), s.pauses.end(),
                   [](const SimPause& a, const SimPause& b) { return a.from < b.from; });
  // Touching pauses are allowed: 6 to 9 and 9 to 12 pass, while 6 to 9 and 8 to 12 fail, because 8
  // is less than 9. With no pause or just one, the loop does not run.
  for (std::size_t i = 1; i < s.pauses.size(); ++i)
    if (s.pauses[i].from < s.pauses[i - 1].to)
      Fail(origin, "sim.lifecycle",
           fmt::format("the pause from {:g} s starts before the one from {:g} s has ended", s.pauses[i].from,
                       s.pauses[i - 1].from));
}

// Each value() falls back to what the field already holds, so the defaults live in SimPositioning
// alone and are not repeated here.
void ReadPositioning(const Json& pos, SimPositioning& into) {
  into.positionNoiseMetres = pos.value("positionNoiseMetres", into.positionNoiseMetres);
  into.yawNoiseDeg = pos.value("yawNoiseDeg", into.yawNoiseDeg);
  into.latencySeconds = pos.value("latencySeconds", into.latencySeconds);
  into.confidence = pos.value("confidence", into.confidence);
  into.seed = pos.value("seed", into.seed);
  // Without this section the count stays 0. With it the count is required, but the two texts may
  // be left out and keep their defaults.
  if (const auto refuse = pos.find("refuse"); refuse != pos.end()) {
    into.refuseCount = refuse->at("count").get<int>();
    into.refuseInformation = refuse->value("information", into.refuseInformation);
    into.refuseStatus = refuse->value("status", into.refuseStatus);
  }
  if (const auto malform = pos.find("malform"); malform != pos.end()) {
    into.malformCount = malform->at("count").get<int>();
    into.malformText = malform->value("text", into.malformText);
  }
}

// Appends one answer per entry and keeps the file's order, which is the order the route requests
// use them in. A missing list adds nothing.
void ReadNavigation(const Json& nav, std::vector<SimRouteAnswer>& into) {
  const auto answers = nav.find("answers");
  if (answers == nav.end()) return;
  for (const Json& entry : *answers) {
    SimRouteAnswer a;
    // Testing for the key is enough, since the table refuses "route": false. Exactly one of the
    // five deciding keys is present, so the order of these branches does not matter and the last
    // one can rely on "failure".
    if (entry.contains("route")) {
      a.kind = SimRouteAnswer::Kind::Route;
    } else if (const auto result = entry.find("result"); result != entry.end()) {
      a.kind = SimRouteAnswer::Kind::Result;
      // Both 2 and "2" end up as the text "2".
      a.result = result->is_string() ? result->get<std::string>() : std::to_string(result->get<int>());
    } else if (const auto path = entry.find("path"); path != entry.end()) {
      // The table allows three names, so the last case can only be "missing".
      a.kind = *path == "empty"      ? SimRouteAnswer::Kind::EmptyPath
               : *path == "minusOne" ? SimRouteAnswer::Kind::MinusOne
                                     : SimRouteAnswer::Kind::NoPath;
    } else if (const auto text = entry.find("malformed"); text != entry.end()) {
      a.kind = SimRouteAnswer::Kind::Malformed;
      a.text = text->get<std::string>();
    } else {
      a.kind = entry.at("failure") == "http" ? SimRouteAnswer::Kind::HttpFailure
                                             : SimRouteAnswer::Kind::NetworkFailure;
    }
    // An HTTP failure without a status keeps the default 500. Other kinds carry that 500 too, so
    // it means something only together with HttpFailure.
    a.status = entry.value("status", a.status);
    a.delaySeconds = entry.value("delaySeconds", a.delaySeconds);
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

// The upper limit has a message of its own, so a time that is too long is told apart from a value
// that is no time at all.
JsonShape SimScenario::Seconds() {
  return JsonShape::Number()
      .AtLeast(0)
      .AtMost(kMaxDuration, TooLong())
      .Expected("a number of seconds of 0 or more");
}

std::string SimScenario::TooLong() {
  // The number follows kMaxDuration, but "(one hour)" is fixed text and has to be changed with it.
  return fmt::format("at most {:g} scenario seconds (one hour), the longest visit vessa-sim plays",
                     kMaxDuration);
}

const JsonShape& SimScenario::Keys() {
  // A function-local static: the merge runs once, on the first call, and later calls return the
  // same table.
  static const JsonShape keys = [] {
    JsonShape all = OwnKeys();
    // A reader of a new section or key must have its table in this list, or the check refuses
    // scenarios that use it.
    for (const JsonShape* reader :
         {&SimScenarioKeys::Taps(), &SimActivity::Keys(), &SimScenarioKeys::Recognition(),
          &SimOutcomeExpectations::Keys(), &standins::host::HostScenario::Keys(),
          &standin::trevane::TrevaneScenario::Keys()})
      all = JsonShape::Merge(all, *reader);
    return all;
  }();
  return keys;
}

SimScenario SimScenario::Load(const std::string& path) {
  std::error_code ec;
  // Tested before opening, because on some platforms a folder opens as a stream and fails only
  // when read. The error_code form does not throw; a path that does not exist gives false and is
  // reported by the open below.
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path + ": a folder, not a scenario file");
  // Binary mode keeps the bytes as they are, so line ends are not converted and the places
  // reported for parse errors match the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read scenario " + path);
  std::ostringstream buffer;
  // An empty file leaves the buffer empty, and FromText then refuses it as not being JSON.
  buffer << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read scenario " + path);
  return FromText(buffer.str(), path);
}

SimScenario SimScenario::FromText(const std::string& text, const std::string& origin) {
  SimScenario s;
  s.origin = origin;
  s.text = text;
  platform::io::Json::Fault fault;
  auto document = platform::io::Json::TryParse(text, fault);
  if (!document) {
    const std::string notJson = origin + ": not JSON (a scenario is one JSON object): ";
    if (fault.tooDeep)
      throw std::runtime_error(notJson + "nested deeper than " +
                               std::to_string(platform::io::Json::kMaxDepth) + " levels at " +
                               Place(text, fault.byte));
    // Such a number can be well-formed JSON, so this message leaves out the "not JSON" wording and
    // quotes the number instead of its place.
    if (!fault.tooLargeNumber.empty())
      throw std::runtime_error(origin + ": the number '" + fault.tooLargeNumber + "' is too large to read");
    // The library's text would quote the bytes read (of a binary file, say): the place is enough.
    throw std::runtime_error(notJson + "cannot be read at " + Place(text, fault.byte));
  }
  s.document = std::move(*document);
  // A lone array or number parses as JSON too, but the lookups by key below need an object.
  if (!s.document.is_object()) throw std::runtime_error(origin + ": expected a JSON object");
  try {
    Keys().Check(s.document);
  } catch (const platform::io::JsonError& e) {
    // Puts the origin before the key's message, and gives callers the same exception type as the
    // other failures here.
    throw std::runtime_error(origin + ": " + e.what());
  }
  // Every value below fits its key's table entry.
  const Json& d = s.document;
  if (const auto site = d.find("site"); site != d.end()) {
    s.siteName = site->value("name", std::string());
    s.utcOffsetMinutes = site->value("utcOffsetMinutes", 0);
  }
  if (const auto sim = d.find("sim"); sim != d.end()) {
    s.duration = sim->value("duration", s.duration);
    // The table requires width and height together, so both optionals are set or neither is.
    if (const auto screen = sim->find("screen"); screen != sim->end()) {
      s.screenWidth = screen->at("width").get<int>();
      s.screenHeight = screen->at("height").get<int>();
    }
    if (const auto lifecycle = sim->find("lifecycle"); lifecycle != sim->end())
      ReadLifecycle(*lifecycle, origin, s);
  }
  if (const auto expect = d.find("expect"); expect != d.end()) {
    // An absent milestone stays empty, which is different from a limit of 0 seconds.
    const auto before = [&](const char* key) -> std::optional<double> {
      const auto entry = expect->find(key);
      if (entry == expect->end()) return std::nullopt;
      return entry->at("before").get<double>();
    };
    s.readyBefore = before("ready");
    s.trackingBefore = before("tracking");
    s.quitBefore = before("quit");
    if (const auto messages = expect->find("hostMessages"); messages != expect->end())
      s.hostExpectations = static_cast<int>(messages->size());
  }
  if (const auto cloud = d.find("cloud"); cloud != d.end()) {
    if (const auto positioning = cloud->find("positioning"); positioning != cloud->end())
      ReadPositioning(*positioning, s.positioning);
    if (const auto navigation = cloud->find("navigation"); navigation != cloud->end())
      ReadNavigation(*navigation, s.routeAnswers);
  }
  // The whole document is passed because the activity script draws on both "cloud" and "expect".
  s.activity = SimActivity::Read(d, origin);
  // Only the section's presence is noted, so an empty "engine" object counts as well.
  s.hasEngine = d.contains("engine");
  return s;
}

}  // namespace vessa::app
