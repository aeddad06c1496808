#include "app/SimScenario.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vessa::app {

namespace {

double PositiveSeconds(const SimScenario::Json& value, const std::string& origin, const std::string& key,
                       bool allowZero) {
  if (!value.is_number()) throw std::runtime_error(origin + " " + key + ": expected a number of seconds");
  const double v = value.get<double>();
  if (!std::isfinite(v) || v < 0 || (!allowZero && v == 0))
    throw std::runtime_error(origin + " " + key + ": expected a number of seconds above 0");
  return v;
}

}  // namespace

SimScenario SimScenario::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read scenario " + path);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return FromText(buffer.str(), path);
}

SimScenario SimScenario::FromText(const std::string& text, const std::string& origin) {
  SimScenario s;
  s.origin = origin;
  s.text = text;
  try {
    s.document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw std::runtime_error(origin + ": not JSON: " + e.what());
  }
  if (!s.document.is_object()) throw std::runtime_error(origin + ": expected a JSON object");
  const Json& d = s.document;
  if (auto site = d.find("site"); site != d.end()) {
    if (!site->is_object()) throw std::runtime_error(origin + " site: expected an object");
    if (auto name = site->find("name"); name != site->end()) {
      if (!name->is_string()) throw std::runtime_error(origin + " site.name: expected a text");
      s.siteName = name->get<std::string>();
    }
  }
  if (auto sim = d.find("sim"); sim != d.end()) {
    if (!sim->is_object()) throw std::runtime_error(origin + " sim: expected an object");
    if (auto duration = sim->find("duration"); duration != sim->end())
      s.duration = PositiveSeconds(*duration, origin, "sim.duration", false);
    if (auto screen = sim->find("screen"); screen != sim->end()) {
      if (!screen->is_object()) throw std::runtime_error(origin + " sim.screen: expected an object");
      auto pixels = [&](const char* key) {
        auto v = screen->find(key);
        if (v == screen->end() || !v->is_number_integer() || v->get<std::int64_t>() < 1 ||
            v->get<std::int64_t>() > 16384)
          throw std::runtime_error(origin + " sim.screen." + key +
                                   ": expected a whole number of pixels, 1 to 16384");
        return static_cast<int>(v->get<std::int64_t>());
      };
      s.screenWidth = pixels("width");
      s.screenHeight = pixels("height");
    }
  }
  if (auto expect = d.find("expect"); expect != d.end()) {
    if (!expect->is_object()) throw std::runtime_error(origin + " expect: expected an object");
    if (auto ready = expect->find("ready"); ready != expect->end()) {
      if (!ready->is_object()) throw std::runtime_error(origin + " expect.ready: expected an object");
      auto before = ready->find("before");
      if (before == ready->end()) throw std::runtime_error(origin + " expect.ready.before: missing");
      s.readyBefore = PositiveSeconds(*before, origin, "expect.ready.before", true);
    }
    if (auto tracking = expect->find("tracking"); tracking != expect->end()) {
      if (!tracking->is_object()) throw std::runtime_error(origin + " expect.tracking: expected an object");
      auto before = tracking->find("before");
      if (before == tracking->end()) throw std::runtime_error(origin + " expect.tracking.before: missing");
      s.trackingBefore = PositiveSeconds(*before, origin, "expect.tracking.before", true);
    }
    if (auto messages = expect->find("hostMessages"); messages != expect->end() && messages->is_array())
      s.hostExpectations = static_cast<int>(messages->size());
  }
  if (auto cloud = d.find("cloud"); cloud != d.end()) {
    if (!cloud->is_object()) throw std::runtime_error(origin + " cloud: expected an object");
    if (auto pos = cloud->find("positioning"); pos != cloud->end()) {
      if (!pos->is_object()) throw std::runtime_error(origin + " cloud.positioning: expected an object");
      auto number = [&](const char* key, double& into) {
        auto v = pos->find(key);
        if (v == pos->end()) return;
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0)
          throw std::runtime_error(origin + " cloud.positioning." + key + ": expected a number of 0 or more");
        into = v->get<double>();
      };
      number("positionNoiseMetres", s.positioning.positionNoiseMetres);
      number("yawNoiseDeg", s.positioning.yawNoiseDeg);
      number("latencySeconds", s.positioning.latencySeconds);
      if (auto v = pos->find("confidence"); v != pos->end()) {
        if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0 ||
            v->get<double>() > 1)
          throw std::runtime_error(origin + " cloud.positioning.confidence: expected a number from 0 to 1");
        s.positioning.confidence = v->get<double>();
      }
      if (auto v = pos->find("seed"); v != pos->end()) {
        if (!v->is_number_unsigned() || v->get<std::uint64_t>() > 0xFFFFFFFFull)
          throw std::runtime_error(origin +
                                   " cloud.positioning.seed: expected a whole number from 0 to 4294967295");
        s.positioning.seed = static_cast<std::uint32_t>(v->get<std::uint64_t>());
      }
    }
  }
  if (auto engine = d.find("engine"); engine != d.end()) s.hasEngine = true;
  return s;
}

}  // namespace vessa::app
