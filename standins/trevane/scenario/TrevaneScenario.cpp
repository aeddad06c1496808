#include "standins/trevane/scenario/TrevaneScenario.h"

#include "standins/trevane/scenario/ScenarioNumbers.h"
#include "standins/trevane/scenario/TrackedKinds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace standin::trevane {
namespace {

using nlohmann::json;

Vec3 ReadVec3(const json& j, const char* key) {
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw std::runtime_error(std::string("engine: \"") + key + "\" must be [x, y] or [x, y, z]");
  return {j[0].get<double>(), j[1].get<double>(), j.size() == 3 ? j[2].get<double>() : 0.0};
}

int32_t ReadState(const json& j) {
  if (j.is_number()) return ScenarioNumbers::As<int32_t>(j, "state");
  const std::string s = j.get<std::string>();
  if (s == "TRACKING") return 0;
  if (s == "PAUSED") return 1;
  if (s == "STOPPED") return 2;
  throw std::runtime_error("engine: unknown tracking state \"" + s + "\"");
}

int32_t ReadReason(const json& j) {
  if (j.is_number()) return ScenarioNumbers::As<int32_t>(j, "reason");
  const std::string s = j.get<std::string>();
  if (s == "SHADE") return 0;
  if (s == "SHAKE") return 1;
  if (s == "RESUME") return 2;
  if (s == "FAST_MOTION") return 3;
  throw std::runtime_error("engine: unknown reason \"" + s + "\"");
}

// The reader's own words for a JSON library error, without the library's "[json.exception...]" prefix:
// a missing key is "missing key \"t\"".
std::string Plain(const json::exception& e) {
  std::string text = e.what();
  if (e.id == 403) {
    // "[json.exception.out_of_range.403] key 't' not found"
    const auto open = text.find('\''), close = text.rfind('\'');
    if (open != std::string::npos && close > open)
      return "missing key \"" + text.substr(open + 1, close - open - 1) + "\"";
  }
  if (const auto end = text.find("] "); text.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
    text.erase(0, end + 2);
  return text;
}

// Reads each entry of the list engine.<key> (when there is one); a value it cannot read is refused naming
// the entry: "engine.trajectory[2]: missing key \"t\"", "engine.reasons[0]: type must be number, ...".
template <class Read>
void EachEntry(const json& engine, const char* key, Read read) {
  if (!engine.contains(key)) return;
  const json& list = engine.at(key);
  const std::string path = std::string("engine.") + key;
  if (!list.is_array()) throw std::runtime_error(path + ": expected a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    try {
      read(list[i]);
    } catch (const json::exception& e) {
      throw std::runtime_error(at + ": " + Plain(e));
    } catch (const std::runtime_error& e) {
      // The reader's own refusals start with "engine: ".
      const std::string text = e.what();
      if (text.rfind("engine: ", 0) != 0) throw;
      throw std::runtime_error(at + ": " + text.substr(8));
    }
  }
}

Rigid SlamFrameInUtm(const Vec3& position, double yawDeg) {
  // -z of the SLAM frame points to the heading yawDeg (clockwise from north), y is up.
  const double h = Radians(yawDeg);
  const Vec3 z{-std::sin(h), -std::cos(h), 0}, y{0, 0, 1};
  return {Quat::FromAxes(y.Cross(z), y, z), position};
}

template <class T>
void ReadIf(const json& j, const char* key, T& target) {
  ScenarioNumbers::ReadIf(j, key, target);
}

const char* kDefaultScenario = R"({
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

std::shared_ptr<const TrevaneScenario> TrevaneScenario::Default() {
  static const std::shared_ptr<const TrevaneScenario> scenario = Parse(kDefaultScenario);
  return scenario;
}

std::shared_ptr<const TrevaneScenario> TrevaneScenario::Parse(const std::string& jsonText) {
  auto s = std::make_shared<TrevaneScenario>();
  json root;
  // Copies of a parsed value recurse once per level: a text nested thousands of levels deep is refused while
  // it is read, at the depth every JSON reader of the platform allows (256).
  constexpr int kMaxDepth = 256;
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxDepth)
      throw std::runtime_error("scenario is not JSON: nested deeper than " + std::to_string(kMaxDepth) +
                               " levels");
    return true;
  };
  try {
    root = json::parse(jsonText, limitDepth);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("scenario is not JSON: ") + e.what());
  }
  if (!root.is_object()) throw std::runtime_error("scenario must be a JSON object");
  const json engine = root.value("engine", json::object());
  try {
    if (root.contains("site") && root.at("site").contains("location")) {
      const json& location = root.at("site").at("location");
      ReadIf(location, "latitude", s->siteLatitude);
      ReadIf(location, "longitude", s->siteLongitude);
      ReadIf(location, "altitude", s->siteAltitude);
    }
    ReadIf(engine, "frameRate", s->frameRate);
    if (!(s->frameRate > 0)) throw std::runtime_error("engine: \"frameRate\" must be positive");
    ReadIf(engine, "startTimestampNs", s->startTimestampNs);
    EachEntry(engine, "trajectory", [&](const json& k) {
      Key key;
      key.t = k.at("t").get<double>();
      key.position = ReadVec3(k.at("position"), "position");
      key.yawDeg = k.value("yawDeg", 0.0);
      key.pitchDeg = k.value("pitchDeg", 0.0);
      key.rollDeg = k.value("rollDeg", 0.0);
      s->trajectory.push_back(key);
    });
    std::stable_sort(s->trajectory.begin(), s->trajectory.end(),
                     [](const Key& a, const Key& b) { return a.t < b.t; });
    if (s->trajectory.empty()) s->trajectory.push_back(Key{});
    Vec3 originPos = s->trajectory.front().position;
    double originYaw = s->trajectory.front().yawDeg;
    if (engine.contains("slamOrigin")) {
      const json& o = engine.at("slamOrigin");
      if (o.contains("position")) originPos = ReadVec3(o.at("position"), "slamOrigin.position");
      originYaw = o.value("yawDeg", originYaw);
    }
    s->slamOrigin_ = SlamFrameInUtm(originPos, originYaw);
    if (engine.contains("drift")) {
      const json& d = engine.at("drift");
      ReadIf(d, "positionPerMetre", s->driftPositionPerMetre);
      ReadIf(d, "yawDegPerMetre", s->driftYawDegPerMetre);
      ReadIf(d, "couplingGain", s->couplingGain);
      if (d.contains("direction")) {
        Vec3 dir = ReadVec3(d.at("direction"), "drift.direction");
        const double n = dir.Norm();
        s->driftDirection = n > 0 ? dir * (1.0 / n) : Vec3{1, 0, 0};
      }
      s->couplingGain = std::clamp(s->couplingGain, 0.0, 1.0);
    }
    EachEntry(engine, "tracking", [&](const json& span) {
      s->tracking.push_back({span.value("from", 0.0), ReadState(span.at("state"))});
    });
    std::stable_sort(s->tracking.begin(), s->tracking.end(),
                     [](const StateSpan& a, const StateSpan& b) { return a.from < b.from; });
    EachEntry(engine, "trackingLoss", [&](const json& span) {
      s->trackingLoss.emplace_back(span.at("from").get<double>(), span.at("to").get<double>());
    });
    EachEntry(engine, "reasons", [&](const json& r) {
      s->reasons.push_back({r.at("t").get<double>(), ReadReason(r.at("reason"))});
    });
    std::stable_sort(s->reasons.begin(), s->reasons.end(),
                     [](const ReasonEvent& a, const ReasonEvent& b) { return a.t < b.t; });
    if (engine.contains("intrinsics")) {
      const json& k = engine.at("intrinsics");
      ReadIf(k, "fx", s->fx);
      ReadIf(k, "fy", s->fy);
      ReadIf(k, "cx", s->cx);
      ReadIf(k, "cy", s->cy);
      if (k.contains("distortion")) {
        const json& d = k.at("distortion");
        if (!d.is_array() || d.size() != 5)
          throw std::runtime_error("engine: \"distortion\" must hold 5 values");
        for (size_t i = 0; i < 5; ++i)
          s->distortion[i] = d[i].get<double>();
      }
    }
    if (engine.contains("depthIntrinsics")) {
      const json& k = engine.at("depthIntrinsics");
      const char* names[4] = {"fx", "fy", "cx", "cy"};
      for (size_t i = 0; i < 4; ++i)
        ReadIf(k, names[i], s->depthIntrinsics[i]);
      if (!(s->depthIntrinsics[0] > 0 && s->depthIntrinsics[1] > 0))
        throw std::runtime_error("engine: \"depthIntrinsics\" needs positive \"fx\" and \"fy\"");
    }
    if (engine.contains("recognition")) {
      const json& r = engine.at("recognition");
      RecognitionModel& m = s->recognition;
      ReadIf(r, "minVisibleShare", m.minVisibleShare);
      ReadIf(r, "positionErrorPerMetre", m.positionErrorPerMetre);
      ReadIf(r, "yawErrorDegPerMetre", m.yawErrorDegPerMetre);
      ReadIf(r, "seed", m.seed);
      if (!(m.minVisibleShare > 0 && m.minVisibleShare <= 1))
        throw std::runtime_error("engine: \"recognition.minVisibleShare\" must be above 0 and at most 1");
      if (!(m.positionErrorPerMetre >= 0) || !(m.yawErrorDegPerMetre >= 0))
        throw std::runtime_error("engine: \"recognition\" errors must be 0 or more");
    }
    ReadIf(engine, "onlineIntrinsicsEveryFrames", s->onlineIntrinsicsEveryFrames);
    ReadIf(engine, "capabilities", s->capabilities);
    ReadIf(engine, "mappingState", s->mappingState);
    ReadIf(engine, "alignState", s->alignState);
    ReadIf(engine, "lightIntensity", s->lightIntensity);
    ReadIf(engine, "pointCloudMaxPoints", s->pointCloudMaxPoints);
    if (engine.contains("maskInfo")) {
      const json& m = engine.at("maskInfo");
      s->maskInfo = {ScenarioNumbers::ValueOr<int32_t>(m, "width", 320),
                     ScenarioNumbers::ValueOr<int32_t>(m, "height", 240),
                     ScenarioNumbers::ValueOr<int32_t>(m, "stride", 320),
                     ScenarioNumbers::ValueOr<int32_t>(m, "channel", 1),
                     ScenarioNumbers::ValueOr<int32_t>(m, "bufferSize", 320 * 240)};
    }
    if (engine.contains("displayOrientedPose")) {
      const std::string mode = engine.at("displayOrientedPose").get<std::string>();
      if (mode != "sensor" && mode != "rotate")
        throw std::runtime_error("engine: \"displayOrientedPose\" must be \"sensor\" or \"rotate\"");
      s->displayPoseFollowsRotation = mode == "rotate";
    }
    if (engine.contains("availability")) {
      const json& a = engine.at("availability");
      ReadIf(a, "engines", s->availableEngines);
      ReadIf(a, "availability", s->availability);
      if (a.contains("install")) {
        s->install.clear();
        for (const json& step : a.at("install")) {
          if (step.is_number()) {
            s->install.push_back({ScenarioNumbers::As<int32_t>(step, "install"), 0});
          } else if (step == "requested") {
            s->install.push_back({0, 1});
          } else if (step == "installed") {
            s->install.push_back({0, 0});
          } else {
            throw std::runtime_error(
                "engine: install steps are \"requested\", \"installed\" or a status code");
          }
        }
        if (s->install.empty()) s->install.push_back({0, 0});
      }
    }
    if (engine.contains("trackables")) {
      const json& tr = engine.at("trackables");
      if (tr.contains("planes")) {
        s->planes.clear();
        for (const json& p : tr.at("planes")) {
          PlaneScript plane;
          ReadIf(p, "appearFrame", plane.appearFrame);
          ReadIf(p, "growUntilFrame", plane.growUntilFrame);
          ReadIf(p, "subsumedFrame", plane.subsumedFrame);
          ReadIf(p, "subsumedBy", plane.subsumedBy);
          if (p.contains("center")) plane.center = ReadVec3(p.at("center"), "center");
          ReadIf(p, "yawDeg", plane.yawDeg);
          ReadIf(p, "type", plane.type);
          ReadIf(p, "label", plane.label);
          ReadIf(p, "extentX", plane.extentX);
          ReadIf(p, "extentZ", plane.extentZ);
          ReadIf(p, "growPerFrame", plane.growPerFrame);
          ReadIf(p, "polygonVertices", plane.polygonVertices);
          if (plane.type < 0 || plane.type > 2)
            throw std::runtime_error("engine: plane \"type\" must be 0, 1 or 2");
          if (plane.polygonVertices < 3)
            throw std::runtime_error("engine: \"polygonVertices\" must be at least 3");
          if (!(plane.extentX > 0) || !(plane.extentZ > 0))
            throw std::runtime_error("engine: plane extents must be positive");
          s->planes.push_back(plane);
        }
        for (const PlaneScript& plane : s->planes)
          if (plane.subsumedFrame >= 0 &&
              (plane.subsumedBy < 0 || plane.subsumedBy >= static_cast<int32_t>(s->planes.size())))
            throw std::runtime_error("engine: a subsumed plane needs \"subsumedBy\" naming another plane");
      }
      if (tr.contains("points")) {
        s->points.clear();
        for (const json& p : tr.at("points")) {
          PointScript point;
          ReadIf(p, "appearFrame", point.appearFrame);
          point.position = ReadVec3(p.at("position"), "position");
          s->points.push_back(point);
        }
      }
      ParseTrackedKinds(tr, *s);
    }
    if (engine.contains("scene")) {
      const json& sc = engine.at("scene");
      ReadIf(sc, "groundZ", s->scene.groundZ);
      if (sc.contains("buildings"))
        for (const json& b : sc.at("buildings")) {
          const Vec3 a = ReadVec3(b.at("from"), "buildings.from"), c = ReadVec3(b.at("to"), "buildings.to");
          s->scene.buildings.push_back({a.x, a.y, c.x, c.y, b.value("height", 10.0)});
        }
      for (auto [key, target] :
           {std::pair{"trees", &s->scene.trees}, std::pair{"people", &s->scene.people}}) {
        if (!sc.contains(key)) continue;
        for (const json& c : sc.at(key)) {
          const Vec3 p = ReadVec3(c.at("position"), "position");
          target->push_back({p.x, p.y, c.value("radius", 0.5), c.value("height", 2.0)});
        }
      }
      if (sc.contains("recognisables"))
        for (const json& r : sc.at("recognisables")) {
          SyntheticScene::Recognisable object;
          object.name = r.at("name").get<std::string>();
          object.position = ReadVec3(r.at("position"), "recognisables.position");
          if (r.contains("size")) object.size = ReadVec3(r.at("size"), "recognisables.size");
          ReadIf(r, "class2D", object.class2D);
          ReadIf(r, "index3D", object.index3D);
          ReadIf(r, "range", object.range);
          if (object.name.empty() || object.name.size() > 255)
            throw std::runtime_error("engine: a recognisable needs a \"name\" of 1..255 bytes");
          if (!(object.size.x > 0 && object.size.y > 0 && object.size.z > 0))
            throw std::runtime_error("engine: recognisable " + object.name + " needs a positive \"size\"");
          if (object.class2D < 0 || object.index3D < 1 || !(object.range > 0))
            throw std::runtime_error("engine: recognisable " + object.name +
                                     " needs \"class2D\" >= 0, \"index3D\" >= 1 and a positive \"range\"");
          s->scene.recognisables.push_back(std::move(object));
        }
    }
  } catch (const json::exception& e) {
    throw std::runtime_error("engine: " + Plain(e));
  }
  return s;
}

Rigid TrevaneScenario::GroundTruth(double t) const {
  const Key* a = &trajectory.front();
  const Key* b = a;
  for (size_t i = 0; i + 1 < trajectory.size(); ++i) {
    if (t >= trajectory[i].t) {
      a = &trajectory[i];
      b = &trajectory[i + 1];
    }
  }
  if (t >= trajectory.back().t) a = b = &trajectory.back();
  const double span = b->t - a->t;
  const double f = span > 0 ? std::clamp((t - a->t) / span, 0.0, 1.0) : 0.0;
  double dyaw = std::remainder(b->yawDeg - a->yawDeg, 360.0);
  const double yaw = Radians(a->yawDeg + dyaw * f);
  const double pitch = Radians(a->pitchDeg + (b->pitchDeg - a->pitchDeg) * f);
  const double roll = Radians(a->rollDeg + (b->rollDeg - a->rollDeg) * f);
  const Vec3 position = a->position + (b->position - a->position) * f;

  const Vec3 forward{std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), std::sin(pitch)};
  const Vec3 down0{std::sin(yaw) * std::sin(pitch), std::cos(yaw) * std::sin(pitch), -std::cos(pitch)};
  const Vec3 right0 = down0.Cross(forward);
  const Vec3 right = right0 * std::cos(roll) - down0 * std::sin(roll);
  const Vec3 down = down0 * std::cos(roll) + right0 * std::sin(roll);
  return {Quat::FromAxes(right, down, forward), position};
}

Rigid TrevaneScenario::UtmToSlamCamera(const Rigid& utmCamera) const {
  // Camera axes (right, down, forward) -> (right, up, backward) is a half turn about x.
  const Rigid flip{{1, 0, 0, 0}, {}};
  return slamOrigin_.Inverse() * utmCamera * flip;
}

Rigid TrevaneScenario::SlamToUtmCamera(const Rigid& slamCamera) const {
  const Rigid flip{{1, 0, 0, 0}, {}};
  return slamOrigin_ * slamCamera * flip;
}

int32_t TrevaneScenario::TrackingStateAt(double t) const {
  for (const auto& [from, to] : trackingLoss)
    if (t >= from && t < to) return 1;
  int32_t state = 0;
  for (const StateSpan& span : tracking)
    if (t >= span.from) state = span.state;
  return state;
}

}  // namespace standin::trevane
