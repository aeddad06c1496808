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
  }
  if (auto expect = d.find("expect"); expect != d.end()) {
    if (!expect->is_object()) throw std::runtime_error(origin + " expect: expected an object");
    if (auto ready = expect->find("ready"); ready != expect->end()) {
      if (!ready->is_object()) throw std::runtime_error(origin + " expect.ready: expected an object");
      auto before = ready->find("before");
      if (before == ready->end()) throw std::runtime_error(origin + " expect.ready.before: missing");
      s.readyBefore = PositiveSeconds(*before, origin, "expect.ready.before", true);
    }
    if (auto messages = expect->find("hostMessages"); messages != expect->end() && messages->is_array())
      s.hostExpectations = static_cast<int>(messages->size());
  }
  if (auto engine = d.find("engine"); engine != d.end()) s.hasEngine = true;
  return s;
}

}  // namespace vessa::app
