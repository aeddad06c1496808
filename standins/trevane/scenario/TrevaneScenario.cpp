/*
 * Turns a JSON scenario into an object that answers where the camera is and how tracking stands at
 * a given time. Parse() checks the text against the key table first and then reads values over the
 * defaults, which is why the reading code tests so little. It also sorts the timed lists and makes
 * sure the trajectory has a key, and the time queries depend on both. The origin pose fixed during
 * parsing links the map frame to the SLAM frame for the two camera conversions. Default() sends a
 * built-in text through the same path.
 */
#include "standins/trevane/scenario/TrevaneScenario.h"

#include "platform/io/Json.h"
#include "platform/io/JsonError.h"
#include "standins/trevane/scenario/TrackedKinds.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace standin::trevane {
namespace {

using platform::io::JsonShape;
using platform::io::ordered_json;

// --- The engine section's keys ---

JsonShape Vector() {
  // The upper and lower item counts are what allow ReadVec3() to index the list without checking
  // it.
  return JsonShape::List(JsonShape::Number()).Items(2, 3).Expected("[x, y] or [x, y, z]");
}

// Negative times are refused, so the time axis of a scenario starts at 0.
JsonShape Seconds() {
  return JsonShape::Number().AtLeast(0).Expected("a time of 0 or more seconds");
}

// A name of the engine's own (a tracking state, a reason) or its number.
JsonShape NameOrNumber(std::vector<std::string> names, const std::string& noun) {
  // Plain numbers are accepted beside the names, so a scenario can give a code that has no name.
  // ByName() later resolves both forms to a number.
  return JsonShape::Either({JsonShape::Names(std::move(names), noun), JsonShape::WholeOf<int32_t>()},
                           "a " + noun + " name or its number");
}

// A building is the wall between its two ends: one point is no wall, and would draw nothing.
JsonShape::Rule EndsApart() {
  // A rule across two keys, which the shape of a single key can't express. It returns a fault tied
  // to "to", or nothing when the ends differ.
  return [](const ordered_json& b) -> std::optional<JsonShape::Fault> {
    const auto from = b.find("from"), to = b.find("to");
    // A missing end is not this rule's concern, since both keys are declared as required.
    if (from == b.end() || to == b.end()) return std::nullopt;
    // Height is left out of the comparison, because Parse() keeps just x and y of each end: [5, 5,
    // 0] and [5, 5, 9] would still be a single point on the map.
    if ((*from)[0] == (*to)[0] && (*from)[1] == (*to)[1])
      return JsonShape::Fault{"to", "must differ from from"};
    return std::nullopt;
  };
}

// Builds the table for the "engine" section. Parse() relies on it for types, list lengths and
// ranges, so loosening an entry here means adding a test there. Conditions that need several
// entries at once, such as a plane naming another by index, are checked in Parse().
JsonShape EngineKeys() {
  using K = JsonShape;
  const K int32 = K::WholeOf<int32_t>(), frame = K::WholeOf<int64_t>(), number = K::Number();
  const K column = K::Object(
      {K::Required("position", Vector()), K::Optional("radius", number), K::Optional("height", number)});
  // Planes and points are declared here because Parse() reads them itself. A polygon needs at
  // least 3 vertices, and extents must be above 0.
  std::vector<K::Key> trackables = {
      K::Optional("planes", K::List(K::Object({
                                K::Optional("appearFrame", frame),
                                K::Optional("growUntilFrame", frame),
                                K::Optional("subsumedFrame", frame),
                                K::Optional("subsumedBy", int32),
                                K::Optional("center", Vector()),
                                K::Optional("yawDeg", number),
                                K::Optional("type", K::Whole(0, 2)),
                                K::Optional("label", int32),
                                K::Optional("extentX", number.Above(0)),
                                K::Optional("extentZ", number.Above(0)),
                                K::Optional("growPerFrame", number),
                                K::Optional("polygonVertices", K::Whole(3, 2147483647)),
                            }))),
      K::Optional("points",
                  K::List(K::Object({K::Optional("appearFrame", frame), K::Required("position", Vector())}))),
  };
  // The remaining kinds bring their own keys, so the table and the parser for them stay together
  // in one place.
  for (K::Key& key : TrackedKindKeys())
    trackables.push_back(std::move(key));
  return K::Object({
      K::Optional("frameRate", number.Above(0)),
      K::Optional("startTimestampNs", frame),
      K::Optional("slamOrigin",
                  K::Object({K::Optional("position", Vector()), K::Optional("yawDeg", number)})),
      K::Optional("trajectory",
                  K::List(K::Object({K::Required("t", Seconds()), K::Required("position", Vector()),
                                     K::Optional("yawDeg", number), K::Optional("pitchDeg", number),
                                     K::Optional("rollDeg", number)}))),
      K::Optional("drift",
                  K::Object({K::Optional("positionPerMetre", number), K::Optional("yawDegPerMetre", number),
                             K::Optional("direction", Vector()), K::Optional("couplingGain", number)})),
      K::Optional("tracking",
                  K::List(K::Object({K::Optional("from", Seconds()),
                                     K::Required("state", NameOrNumber({"TRACKING", "PAUSED", "STOPPED"},
                                                                       "tracking state"))}))),
      K::Optional("trackingLoss",
                  K::List(K::Object({K::Required("from", Seconds()), K::Required("to", Seconds())})
                              .With(K::Later("from", "to")))),
      K::Optional(
          "reasons",
          K::List(K::Object(
              {K::Required("t", Seconds()),
               K::Required("reason", NameOrNumber({"SHADE", "SHAKE", "RESUME", "FAST_MOTION"}, "reason"))}))),
      K::Optional("intrinsics", K::Object({K::Optional("fx", number), K::Optional("fy", number),
                                           K::Optional("cx", number), K::Optional("cy", number),
                                           K::Optional("distortion", K::List(number).Items(5, 5))})),
      K::Optional("depthIntrinsics",
                  K::Object({K::Optional("fx", number.Above(0)), K::Optional("fy", number.Above(0)),
                             K::Optional("cx", number), K::Optional("cy", number)})),
      K::Optional("recognition", K::Object({K::Optional("minVisibleShare", number.Above(0).AtMost(1)),
                                            K::Optional("positionErrorPerMetre", number.AtLeast(0)),
                                            K::Optional("yawErrorDegPerMetre", number.AtLeast(0)),
                                            K::Optional("seed", K::WholeOf<uint64_t>())})),
      K::Optional("onlineIntrinsicsEveryFrames", int32),
      K::Optional("capabilities", K::WholeOf<uint64_t>()),
      K::Optional("mappingState", int32),
      K::Optional("alignState", int32),
      K::Optional("lightIntensity", K::Float()),
      K::Optional("pointCloudMaxPoints", int32),
      K::Optional("maskInfo", K::Object({K::Optional("width", int32), K::Optional("height", int32),
                                         K::Optional("stride", int32), K::Optional("channel", int32),
                                         K::Optional("bufferSize", int32)})),
      K::Optional("displayOrientedPose", K::Names({"sensor", "rotate"}, "display-oriented pose")),
      K::Optional("availability",
                  K::Object({K::Optional("engines", int32), K::Optional("availability", int32),
                             K::Optional("install",
                                         K::List(K::Either(
                                             {K::Names({"requested", "installed"}, "install answer"), int32},
                                             "\"requested\", \"installed\" or a status "
                                             "code")))})),
      K::Optional("trackables", K::Object(std::move(trackables))),
      K::Optional(
          "scene",
          K::Object({
              K::Optional("groundZ", number),
              K::Optional("buildings",
                          K::List(K::Object({K::Required("from", Vector()), K::Required("to", Vector()),
                                             K::Optional("height", number)})
                                      .With(EndsApart()))),
              K::Optional("trees", K::List(column)),
              K::Optional("people", K::List(column)),
              K::Optional("recognisables",
                          K::List(K::Object({K::Required("name", K::Text().NotEmpty()),
                                             K::Required("position", Vector()), K::Optional("size", Vector()),
                                             K::Optional("class2D", K::Whole(0, 2147483647)),
                                             K::Optional("index3D", K::Whole(1, 2147483647)),
                                             K::Optional("range", number.Above(0))}))),
          })),
  });
}

// --- Reading the checked values ---

template <class T>
void ReadIf(const ordered_json& j, const char* key, T& target) {
  // An absent key leaves the target as it was, so the initial values of the scenario's fields act
  // as the defaults.
  if (const auto it = j.find(key); it != j.end()) target = it->get<T>();
}

// The list at `key`, empty when there is none.
const ordered_json& Entries(const ordered_json& j, const char* key) {
  // Static because a reference to it is returned and must outlive the call. Callers can then loop
  // over an absent list exactly as over an empty one.
  static const ordered_json kNone = ordered_json::array();
  const auto it = j.find(key);
  return it == j.end() ? kNone : *it;
}

// A missing third number means 0, so a map position written as [351170, 3456820] has height 0.
Vec3 ReadVec3(const ordered_json& j) {
  return {j[0].get<double>(), j[1].get<double>(), j.size() == 3 ? j[2].get<double>() : 0.0};
}

// Numbers pass through unchanged, and a name becomes its position in the list: "PAUSED" in
// TRACKING, PAUSED, STOPPED gives 1. The order of the names is therefore the encoding and must not
// be rearranged.
int32_t ByName(const ordered_json& j, std::initializer_list<const char*> names) {
  if (j.is_number()) return j.get<int32_t>();
  int32_t index = 0;
  for (const char* name : names) {
    if (j.get_ref<const std::string&>() == name) return index;
    ++index;
  }
  return index;  // not reached: the table lists the names
}

// Gives the pose of the SLAM frame in map coordinates, where x is east, y north and z up.
Rigid SlamFrameInUtm(const Vec3& position, double yawDeg) {
  // -z of the SLAM frame points to the heading yawDeg (clockwise from north), y is up.
  const double h = Radians(yawDeg);
  // For yaw 0, z is (0, -1, 0) and y is (0, 0, 1), so x = y cross z = (1, 0, 0), which is east.
  // For yaw 90, z is (-1, 0, 0) and x becomes (0, -1, 0), south, which is to the right when facing
  // east.
  const Vec3 z{-std::sin(h), -std::cos(h), 0}, y{0, 0, 1};
  return {Quat::FromAxes(y.Cross(z), y, z), position};
}

// Goes through Parse() like any other scenario, so it has to satisfy the same table and checks.
// The first plane is absorbed at frame 10, the frame in which plane 1 appears. The origin is set
// slightly off the first camera key and turned by 15 degrees, so the two frames don't coincide.
const char* const kDefaultScenario = R"({
  "engine": {
    "slamOrigin": {"position": [351200.4, 3456779.7, 5.5], "yawDeg": 15},
    "trajectory": [
      {"t": 0, "position": [351200, 3456780, 5.5], "yawDeg": 0, "pitchDeg": 5},
      {"t": 20, "position": [351200, 3456798, 5.5], "yawDeg": 0, "pitchDeg": 5},
      {"t": 30, "position": [351205, 3456805, 5.5], "yawDeg": 60, "pitchDeg": 3},
      {"t": 60, "position": [351220, 3456810, 5.5], "yawDeg": 90, "pitchDeg": 3}
    ],
    "trackables": {
      "planes": [
        {"appearFrame": 3, "subsumedFrame": 10, "subsumedBy": 1, "center": [0, -1.4, -2.5],
         "extentX": 1.0, "extentZ": 1.0, "growPerFrame": 0.1},
        {"appearFrame": 10, "center": [0, -1.4, -3], "extentX": 3.0, "extentZ": 4.0}
      ],
      "points": [
        {"appearFrame": 5, "position": [0.4, -0.3, -3]},
        {"appearFrame": 5, "position": [-0.6, 0.2, -4]},
        {"appearFrame": 6, "position": [0.1, 0.5, -6]}
      ]
    },
    "scene": {
      "groundZ": 4.0,
      "buildings": [{"from": [351170, 3456820], "to": [351230, 3456820], "height": 20},
                    {"from": [351240, 3456825], "to": [351240, 3456780], "height": 14}],
      "trees": [{"position": [351192, 3456800], "radius": 2.0, "height": 7},
                {"position": [351208, 3456792], "radius": 1.5, "height": 6}],
      "people": [{"position": [351202, 3456790], "radius": 0.3, "height": 1.7},
                 {"position": [351197, 3456806], "radius": 0.3, "height": 1.8}]
    }
  }
})";

}  // namespace

// Built once, on first use, and shared by later calls. The root and "site" are marked Open() while
// "engine" is not, as the first two can hold keys that this class doesn't read.
const JsonShape& TrevaneScenario::Keys() {
  static const JsonShape keys =
      JsonShape::Object(
          {
              JsonShape::Optional(
                  "site", JsonShape::Object(
                              {JsonShape::Optional(
                                  "location",
                                  JsonShape::Object({JsonShape::Optional("latitude", JsonShape::Number()),
                                                     JsonShape::Optional("longitude", JsonShape::Number()),
                                                     JsonShape::Optional("altitude", JsonShape::Number())}))})
                              .Open()),
              JsonShape::Optional("engine", EngineKeys()),
          })
          .Open();
  return keys;
}

// Parsed on the first call and then shared. The object is const, so one holder can't change the
// scenario under another.
std::shared_ptr<const TrevaneScenario> TrevaneScenario::Default() {
  static const std::shared_ptr<const TrevaneScenario> scenario = Parse(kDefaultScenario);
  return scenario;
}

// Reports bad input as std::runtime_error, whichever step finds it. The scenario is a local until
// the end, so a failure never hands out a half-read one.
std::shared_ptr<const TrevaneScenario> TrevaneScenario::Parse(const std::string& jsonText) {
  auto s = std::make_shared<TrevaneScenario>();
  ordered_json root;
  try {
    root = platform::io::Json::Parse(jsonText);
  } catch (const platform::io::JsonError& e) {
    // Drops the parser's own prefix, so that the message doesn't announce a JSON error twice.
    std::string what = e.what();
    if (const std::string prefix = "JSON parse error: "; what.rfind(prefix, 0) == 0)
      what.erase(0, prefix.size());
    throw std::runtime_error("scenario is not JSON: " + what);
  }
  // Comes before the table check, so that text such as [] or 5 gets a plain message about the
  // root.
  if (!root.is_object()) throw std::runtime_error("scenario must be a JSON object");
  try {
    // The gate for everything that follows: the unchecked at(), get() and index calls below depend
    // on it. The error is rethrown under the one exception type that callers of Parse() have to
    // handle.
    Keys().Check(root);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(e.what());
  }
  // Every value below fits its key's table entry.
  if (const auto site = root.find("site"); site != root.end() && site->contains("location")) {
    const ordered_json& location = site->at("location");
    ReadIf(location, "latitude", s->siteLatitude);
    ReadIf(location, "longitude", s->siteLongitude);
    ReadIf(location, "altitude", s->siteAltitude);
  }
  // With an empty object standing in for an absent section, the code below needs no separate
  // branch. It is static because `engine` is a reference to it.
  static const ordered_json kNoEngine = ordered_json::object();
  const auto found = root.find("engine");
  const ordered_json& engine = found == root.end() ? kNoEngine : *found;
  ReadIf(engine, "frameRate", s->frameRate);
  ReadIf(engine, "startTimestampNs", s->startTimestampNs);
  // Angles left out of a key are 0 and are not carried over from the key before.
  for (const ordered_json& k : Entries(engine, "trajectory")) {
    Key key;
    key.t = k.at("t").get<double>();
    key.position = ReadVec3(k.at("position"));
    key.yawDeg = k.value("yawDeg", 0.0);
    key.pitchDeg = k.value("pitchDeg", 0.0);
    key.rollDeg = k.value("rollDeg", 0.0);
    s->trajectory.push_back(key);
  }
  // GroundTruth() searches for neighbouring keys and needs them in order of time. The stable sort
  // keeps keys with equal times as written, so two keys at t = 5 form a jump from the first to the
  // second.
  std::stable_sort(s->trajectory.begin(), s->trajectory.end(),
                   [](const Key& a, const Key& b) { return a.t < b.t; });
  // Guarantees at least one key, because front() and back() are used without a test here and in
  // GroundTruth().
  if (s->trajectory.empty()) s->trajectory.push_back(Key{});
  // Must come after the sort: the fallback origin is the earliest key, not the first one written.
  // Position and yaw fall back separately, so a "slamOrigin" with just a yaw keeps the position of
  // that key.
  Vec3 originPos = s->trajectory.front().position;
  double originYaw = s->trajectory.front().yawDeg;
  if (const auto o = engine.find("slamOrigin"); o != engine.end()) {
    if (o->contains("position")) originPos = ReadVec3(o->at("position"));
    originYaw = o->value("yawDeg", originYaw);
  }
  s->slamOrigin_ = SlamFrameInUtm(originPos, originYaw);
  if (const auto d = engine.find("drift"); d != engine.end()) {
    ReadIf(*d, "positionPerMetre", s->driftPositionPerMetre);
    ReadIf(*d, "yawDegPerMetre", s->driftYawDegPerMetre);
    ReadIf(*d, "couplingGain", s->couplingGain);
    if (d->contains("direction")) {
      const Vec3 dir = ReadVec3(d->at("direction"));
      const double n = dir.Norm();
      // Scaled to length 1 so that the amount of drift comes from the rate alone: [3, 4] has
      // length 5 and becomes (0.6, 0.8, 0). A zero vector has no direction and is replaced by the
      // x axis, which avoids dividing by 0.
      s->driftDirection = n > 0 ? dir * (1.0 / n) : Vec3{1, 0, 0};
    }
    // Out-of-range gains are pulled to the nearest bound instead of being refused: 1.5 becomes 1.
    s->couplingGain = std::clamp(s->couplingGain, 0.0, 1.0);
  }
  // A span stores just its start and holds until the next one begins. Without "from" it starts at
  // 0. The names must stay in the order of the state numbers that TrackingStateAt() returns.
  for (const ordered_json& span : Entries(engine, "tracking"))
    s->tracking.push_back(
        {span.value("from", 0.0), ByName(span.at("state"), {"TRACKING", "PAUSED", "STOPPED"})});
  // TrackingStateAt() takes the last span that has started, so the order matters. Of two spans
  // with the same start, the one written later wins.
  std::stable_sort(s->tracking.begin(), s->tracking.end(),
                   [](const StateSpan& a, const StateSpan& b) { return a.from < b.from; });
  // Left in written order, since a time counts as lost if it falls in any one of the intervals.
  for (const ordered_json& span : Entries(engine, "trackingLoss"))
    s->trackingLoss.emplace_back(span.at("from").get<double>(), span.at("to").get<double>());
  for (const ordered_json& r : Entries(engine, "reasons"))
    s->reasons.push_back(
        {r.at("t").get<double>(), ByName(r.at("reason"), {"SHADE", "SHAKE", "RESUME", "FAST_MOTION"})});
  // Puts the events in order of time, with those at the same time kept as written.
  std::stable_sort(s->reasons.begin(), s->reasons.end(),
                   [](const ReasonEvent& a, const ReasonEvent& b) { return a.t < b.t; });
  if (const auto k = engine.find("intrinsics"); k != engine.end()) {
    ReadIf(*k, "fx", s->fx);
    ReadIf(*k, "fy", s->fy);
    ReadIf(*k, "cx", s->cx);
    ReadIf(*k, "cy", s->cy);
    // The table demands exactly 5 values, which is what makes the fixed loop valid. The list
    // replaces the coefficients as a whole.
    if (const auto d = k->find("distortion"); d != k->end())
      for (size_t i = 0; i < 5; ++i)
        s->distortion[i] = (*d)[i].get<double>();
  }
  if (const auto k = engine.find("depthIntrinsics"); k != engine.end()) {
    // The order of the names is the layout of the array: element 0 is fx and element 3 is cy. A
    // component left out keeps its default.
    const char* names[4] = {"fx", "fy", "cx", "cy"};
    for (size_t i = 0; i < 4; ++i)
      ReadIf(*k, names[i], s->depthIntrinsics[i]);
  }
  if (const auto r = engine.find("recognition"); r != engine.end()) {
    RecognitionModel& m = s->recognition;
    ReadIf(*r, "minVisibleShare", m.minVisibleShare);
    ReadIf(*r, "positionErrorPerMetre", m.positionErrorPerMetre);
    ReadIf(*r, "yawErrorDegPerMetre", m.yawErrorDegPerMetre);
    ReadIf(*r, "seed", m.seed);
  }
  ReadIf(engine, "onlineIntrinsicsEveryFrames", s->onlineIntrinsicsEveryFrames);
  ReadIf(engine, "capabilities", s->capabilities);
  ReadIf(engine, "mappingState", s->mappingState);
  ReadIf(engine, "alignState", s->alignState);
  ReadIf(engine, "lightIntensity", s->lightIntensity);
  ReadIf(engine, "pointCloudMaxPoints", s->pointCloudMaxPoints);
  // Missing fields get fixed numbers that aren't derived from the given ones. With just "width":
  // 640 the stride stays 320 and the buffer size 76800, so a scenario that changes the mask's size
  // should give those too.
  if (const auto m = engine.find("maskInfo"); m != engine.end())
    s->maskInfo = {m->value("width", 320), m->value("height", 240), m->value("stride", 320),
                   m->value("channel", 1), m->value("bufferSize", 320 * 240)};
  if (const auto mode = engine.find("displayOrientedPose"); mode != engine.end())
    s->displayPoseFollowsRotation = *mode == "rotate";
  if (const auto a = engine.find("availability"); a != engine.end()) {
    ReadIf(*a, "engines", s->availableEngines);
    ReadIf(*a, "availability", s->availability);
    if (a->contains("install")) {
      // A given list replaces the default answers instead of adding to them.
      s->install.clear();
      for (const ordered_json& step : a->at("install")) {
        // A number becomes a status with a second value of 0. A name has status 0, and the second
        // value tells "requested" (1) from "installed" (0).
        if (step.is_number())
          s->install.push_back({step.get<int32_t>(), 0});
        else
          s->install.push_back({0, step == "requested" ? 1 : 0});
      }
      // An empty list is read as a single "installed" answer, so the list has at least one entry
      // after parsing.
      if (s->install.empty()) s->install.push_back({0, 0});
    }
  }
  if (const auto tr = engine.find("trackables"); tr != engine.end()) {
    if (tr->contains("planes")) {
      // Giving "planes" discards the default ones, even when the list is empty.
      s->planes.clear();
      for (const ordered_json& p : tr->at("planes")) {
        PlaneScript plane;
        ReadIf(p, "appearFrame", plane.appearFrame);
        ReadIf(p, "growUntilFrame", plane.growUntilFrame);
        ReadIf(p, "subsumedFrame", plane.subsumedFrame);
        ReadIf(p, "subsumedBy", plane.subsumedBy);
        if (p.contains("center")) plane.center = ReadVec3(p.at("center"));
        ReadIf(p, "yawDeg", plane.yawDeg);
        ReadIf(p, "type", plane.type);
        ReadIf(p, "label", plane.label);
        ReadIf(p, "extentX", plane.extentX);
        ReadIf(p, "extentZ", plane.extentZ);
        ReadIf(p, "growPerFrame", plane.growPerFrame);
        ReadIf(p, "polygonVertices", plane.polygonVertices);
        s->planes.push_back(plane);
      }
      // A second pass, because a plane may name one that comes later in the list, as plane 0 of
      // the default scenario does with plane 1. "subsumedBy" counts from 0, so with 2 planes the
      // values 0 and 1 are in range and 2 is refused. A negative "subsumedFrame" means the plane
      // is not absorbed, and its link is not looked at.
      for (size_t i = 0; i < s->planes.size(); ++i) {
        const PlaneScript& plane = s->planes[i];
        if (plane.subsumedFrame >= 0 &&
            (plane.subsumedBy < 0 || plane.subsumedBy >= static_cast<int32_t>(s->planes.size())))
          throw std::runtime_error(
              "engine.trackables.planes[" + std::to_string(i) +
              "].subsumedBy: a subsumed plane needs \"subsumedBy\" naming another plane");
      }
    }
    if (tr->contains("points")) {
      s->points.clear();
      for (const ordered_json& p : tr->at("points")) {
        PointScript point;
        ReadIf(p, "appearFrame", point.appearFrame);
        point.position = ReadVec3(p.at("position"));
        s->points.push_back(point);
      }
    }
    // Reads the other kinds from the same section. Its errors are already std::runtime_error with
    // a path, so they pass through as they are.
    ParseTrackedKinds(*tr, *s);
  }
  if (const auto sc = engine.find("scene"); sc != engine.end()) {
    ReadIf(*sc, "groundZ", s->scene.groundZ);
    for (const ordered_json& b : Entries(*sc, "buildings")) {
      // The ends' heights are read but dropped: a building is a line on the map plus a height,
      // which is 10 if not given.
      const Vec3 a = ReadVec3(b.at("from")), c = ReadVec3(b.at("to"));
      s->scene.buildings.push_back({a.x, a.y, c.x, c.y, b.value("height", 10.0)});
    }
    // Trees and people have the same layout, so one loop serves both by pairing each key with the
    // list it fills. A missing radius becomes 0.5 and a missing height 2.
    for (auto [key, target] : {std::pair{"trees", &s->scene.trees}, std::pair{"people", &s->scene.people}})
      for (const ordered_json& c : Entries(*sc, key)) {
        const Vec3 p = ReadVec3(c.at("position"));
        target->push_back({p.x, p.y, c.value("radius", 0.5), c.value("height", 2.0)});
      }
    const ordered_json& recognisables = Entries(*sc, "recognisables");
    for (size_t i = 0; i < recognisables.size(); ++i) {
      const ordered_json& r = recognisables[i];
      // The path is prepared up front for the two checks below, which the key table doesn't cover.
      const std::string at = "engine.scene.recognisables[" + std::to_string(i) + "]";
      SyntheticScene::Recognisable object;
      object.name = r.at("name").get<std::string>();
      object.position = ReadVec3(r.at("position"));
      if (r.contains("size")) object.size = ReadVec3(r.at("size"));
      ReadIf(r, "class2D", object.class2D);
      ReadIf(r, "index3D", object.index3D);
      ReadIf(r, "range", object.range);
      // size() counts bytes, not characters: 100 characters of three UTF-8 bytes each are 300 and
      // too long. The lower bound of 1 comes from the table.
      if (object.name.size() > 255) throw std::runtime_error(at + ".name: a name of 1..255 bytes");
      // A size of two numbers is refused here, because ReadVec3() sets its third side to 0.
      // Written as a negated "greater than" so that a NaN would fail too.
      if (!(object.size.x > 0 && object.size.y > 0 && object.size.z > 0))
        throw std::runtime_error(at + ".size: each side must be positive");
      s->scene.recognisables.push_back(std::move(object));
    }
  }
  return s;
}

// Gives the true camera pose in map coordinates at time t, interpolated between the two
// surrounding keys. Halfway between the default keys at t = 20 and t = 30, the yaw is 30 and the
// position is (351202.5, 3456801.5, 5.5). Times outside the trajectory hold its nearest end. Needs
// the sorted, non-empty list that Parse() leaves.
Rigid TrevaneScenario::GroundTruth(double t) const {
  const Key* a = &trajectory.front();
  const Key* b = a;
  // The last key not later than t wins, together with its successor. If t lies before the first
  // key nothing matches, and a and b both stay on that key.
  for (size_t i = 0; i + 1 < trajectory.size(); ++i) {
    if (t >= trajectory[i].t) {
      a = &trajectory[i];
      b = &trajectory[i + 1];
    }
  }
  // Without this the last segment would remain chosen. With both ends on the final key the span is
  // 0 and the pose is exactly that key's.
  if (t >= trajectory.back().t) a = b = &trajectory.back();
  const double span = b->t - a->t;
  // A span of 0 occurs when both ends are the same key or share a time, and must not be divided
  // by.
  const double f = span > 0 ? std::clamp((t - a->t) / span, 0.0, 1.0) : 0.0;
  // Turns the short way round: from 350 to 10 the difference of -340 becomes +20, so halfway the
  // camera faces 360, which is north, and not 180. Pitch and roll are blended directly, without
  // this wrap.
  double dyaw = std::remainder(b->yawDeg - a->yawDeg, 360.0);
  const double yaw = Radians(a->yawDeg + dyaw * f);
  const double pitch = Radians(a->pitchDeg + (b->pitchDeg - a->pitchDeg) * f);
  const double roll = Radians(a->rollDeg + (b->rollDeg - a->rollDeg) * f);
  const Vec3 position = a->position + (b->position - a->position) * f;

  // Yaw 0 looks along +y, north, and yaw 90 along +x, east, while a positive pitch raises the
  // view.
  const Vec3 forward{std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
  // The camera's down axis before roll, at right angles to forward for any yaw and pitch. At pitch
  // 0 it is (0, 0, -1).
  const Vec3 down0{std::sin(yaw) * std::sin(pitch), std::cos(yaw) * std::sin(pitch), -std::cos(pitch)};
  // The order of the factors sets the handedness: facing north, (0, 0, -1) cross (0, 1, 0) is (1,
  // 0, 0), east. Swapping them would mirror the camera.
  const Vec3 right0 = down0.Cross(forward);
  // Roll turns right and down about the view direction and leaves forward alone. At a roll of 90,
  // right becomes -down0, pointing up, and down becomes right0. Both lines need the axes from
  // before the roll, hence the separate names.
  const Vec3 right = right0 * std::cos(roll) - down0 * std::sin(roll);
  const Vec3 down = down0 * std::cos(roll) + right0 * std::sin(roll);
  return {Quat::FromAxes(right, down, forward), position};
}

// Takes a camera pose in the map frame, with axes right, down and forward, to one in the SLAM
// frame with axes right, up and backward.
Rigid TrevaneScenario::UtmToSlamCamera(const Rigid& utmCamera) const {
  // Camera axes (right, down, forward) -> (right, up, backward) is a half turn about x.
  const Rigid flip{{1, 0, 0, 0}, {}};
  // The sides matter: the inverse origin on the left changes the reference frame, while the flip
  // on the right renames the camera's own axes and leaves its position as it is.
  return slamOrigin_.Inverse() * utmCamera * flip;
}

// Undoes UtmToSlamCamera(). The same flip serves both directions, because two half turns about x
// make a full one. After a round trip the quaternion can have the opposite sign, which is still
// the same rotation.
Rigid TrevaneScenario::SlamToUtmCamera(const Rigid& slamCamera) const {
  const Rigid flip{{1, 0, 0, 0}, {}};
  return slamOrigin_ * slamCamera * flip;
}

// Gives the state number at time t, with losses taking precedence over the listed spans. With
// STOPPED from 10 and a loss from 12 to 15, t = 12 gives 1 and t = 15 gives 2.
int32_t TrevaneScenario::TrackingStateAt(double t) const {
  // The end of an interval is excluded, so tracking is back at exactly `to`. The 1 is the number
  // ByName() gives "PAUSED".
  for (const auto& [from, to] : trackingLoss)
    if (t >= from && t < to) return 1;
  // 0 is the number of "TRACKING", which applies before the first span begins and when there are
  // none. The loop goes through to the end, so the latest span that has started decides.
  int32_t state = 0;
  for (const StateSpan& span : tracking)
    if (t >= span.from) state = span.state;
  return state;
}

}  // namespace standin::trevane
