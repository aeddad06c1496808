#include "app/SimOutcomeExpectations.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace vessa::app {

namespace {

using Json = SimOutcomeExpectations::Json;

SimCountBound ReadBound(const Json& entry, const std::string& origin, const std::string& key, bool span) {
  const std::string path = origin + " expect." + key;
  if (!entry.is_object()) throw std::runtime_error(path + ": expected an object");
  SimCountBound bound;
  auto count = [&](const char* name) -> std::optional<long long> {
    auto v = entry.find(name);
    if (v == entry.end()) return std::nullopt;
    if (!v->is_number_integer() || v->get<long long>() < 0)
      throw std::runtime_error(path + "." + name + ": expected a whole number of 0 or more");
    return v->get<long long>();
  };
  bound.atLeast = count("atLeast");
  bound.atMost = count("atMost");
  if (!bound.atLeast && !bound.atMost) throw std::runtime_error(path + ": needs \"atLeast\" or \"atMost\"");
  if (bound.atLeast && bound.atMost && *bound.atLeast > *bound.atMost)
    throw std::runtime_error(path + ": \"atLeast\" is above \"atMost\"");
  if (span) {
    auto seconds = [&](const char* name) -> std::optional<double> {
      auto v = entry.find(name);
      if (v == entry.end()) return std::nullopt;
      if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0)
        throw std::runtime_error(path + "." + name + ": expected a number of seconds of 0 or more");
      return v->get<double>();
    };
    bound.after = seconds("after");
    bound.before = seconds("before");
    if (bound.after && bound.before && *bound.after > *bound.before)
      throw std::runtime_error(path + ": \"after\" is later than \"before\"");
  }
  return bound;
}

std::string Times(const std::vector<double>& times) {
  if (times.empty()) return "none";
  std::string list;
  for (double t : times)
    list += fmt::format("{}{:.3f}", list.empty() ? "" : ", ", t);
  return list + " s";
}

}  // namespace

std::string SimCountBound::Describe() const {
  std::string text;
  if (atLeast) text = fmt::format("at least {}", *atLeast);
  if (atMost) text += fmt::format("{}at most {}", text.empty() ? "" : " and ", *atMost);
  if (after && before)
    text += fmt::format(" between {:.3f} and {:.3f} s", *after, *before);
  else if (after)
    text += fmt::format(" from {:.3f} s on", *after);
  else if (before)
    text += fmt::format(" by {:.3f} s", *before);
  return text;
}

bool SimCountBound::Holds(long long count) const {
  return (!atLeast || count >= *atLeast) && (!atMost || count <= *atMost);
}

SimOutcomeExpectations SimOutcomeExpectations::Read(const Json& scenarioDocument, const std::string& origin) {
  SimOutcomeExpectations out;
  if (!scenarioDocument.is_object()) return out;
  const auto expect = scenarioDocument.find("expect");
  if (expect == scenarioDocument.end() || !expect->is_object()) return out;
  if (auto v = expect->find("autoScans"); v != expect->end())
    out.autoScans = ReadBound(*v, origin, "autoScans", false);
  if (auto v = expect->find("yawRelocalisations"); v != expect->end())
    out.yawRelocalisations = ReadBound(*v, origin, "yawRelocalisations", true);
  return out;
}

std::vector<std::string> SimOutcomeExpectations::Check(const SimSummary& summary) const {
  std::vector<std::string> failures;
  if (autoScans) {
    const std::string what = "automatic scans " + autoScans->Describe();
    if (!summary.autoScans)
      failures.push_back(what + ": no automatic-scan component in the scene");
    else if (!autoScans->Holds(*summary.autoScans))
      failures.push_back(fmt::format("{}: {} started", what, *summary.autoScans));
  }
  if (yawRelocalisations) {
    const SimCountBound& b = *yawRelocalisations;
    const std::string what = "yaw re-localisations " + b.Describe();
    if (!summary.yawRelocalisations) {
      failures.push_back(what + ": no yaw judge or coupling component in the scene");
    } else {
      const auto& r = *summary.yawRelocalisations;
      // Bounds included, as for Ready and Tracking.
      constexpr double kSlack = 1e-9;
      const auto count = std::count_if(r.requests.begin(), r.requests.end(), [&](double t) {
        return (!b.after || t + kSlack >= *b.after) && (!b.before || t <= *b.before + kSlack);
      });
      if (!b.Holds(count))
        failures.push_back(fmt::format("{}: {} (coupling requests after a turn: {}; turns out of bounds: {})",
                                       what, count, Times(r.requests), Times(r.outOfBounds)));
    }
  }
  return failures;
}

}  // namespace vessa::app
