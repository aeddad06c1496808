/*
 * Turns the "expect" entries on automatic scans and yaw re-localisations into optional count
 * bounds and tests a run's summary against them. Read lets the schema from Keys() refuse malformed
 * input first and then copies the numbers with ReadBound, which does no range checks of its own.
 * Check words each broken bound through Describe and returns an empty list when everything holds.
 * An entry the scenario leaves out stays empty and is not tested.
 */
#include "app/SimOutcomeExpectations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/io/JsonError.h"

namespace vessa::app {

namespace {

using Json = SimOutcomeExpectations::Json;

using platform::io::JsonShape;

// The bounds of an entry, "atLeast" not above "atMost".
JsonShape Bound(bool span) {
  using K = JsonShape;
  // The ceiling is the largest long long because the values are fetched as that type here and in
  // ReadBound; a larger unsigned number would not fit.
  const K count = K::Whole(0, static_cast<std::uint64_t>(std::numeric_limits<long long>::max()));
  std::vector<K::Key> keys = {K::Optional("atLeast", count), K::Optional("atMost", count)};
  if (span) {
    const K seconds = K::Number().AtLeast(0).Expected("a number of seconds of 0 or more");
    keys.push_back(K::Optional("after", seconds));
    keys.push_back(K::Optional("before", seconds));
  }
  K bound = K::Object(std::move(keys)).With([](const Json& entry) -> std::optional<K::Fault> {
    if (!entry.contains("atLeast") && !entry.contains("atMost"))
      return K::Fault{"", "needs \"atLeast\" or \"atMost\""};
    // Both contains tests must come before the comparison, since operator[] on a const Json has no
    // defined result for a missing key. Equal bounds pass: atLeast 2 with atMost 2 asks for
    // exactly two.
    if (entry.contains("atLeast") && entry.contains("atMost") &&
        entry["atLeast"].get<long long>() > entry["atMost"].get<long long>())
      return K::Fault{"", "\"atLeast\" is above \"atMost\""};
    return std::nullopt;
  });
  return span ? bound.With(K::NotEarlier("after", "before")) : bound;
}

SimCountBound ReadBound(const Json& entry) {
  SimCountBound bound;
  // A missing key stays nullopt and not 0, because 0 is a real limit: "atMost": 0 demands that
  // nothing happened.
  const auto count = [&](const char* name) -> std::optional<long long> {
    if (!entry.contains(name)) return std::nullopt;
    return entry.at(name).get<long long>();
  };
  const auto seconds = [&](const char* name) -> std::optional<double> {
    if (!entry.contains(name)) return std::nullopt;
    return entry.at(name).get<double>();
  };
  bound.atLeast = count("atLeast");
  bound.atMost = count("atMost");
  bound.after = seconds("after");
  bound.before = seconds("before");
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

// An unset bound passes any count, and both limits are inclusive. The span is not looked at here,
// so the caller has to count just the events inside it.
bool SimCountBound::Holds(long long count) const {
  return (!atLeast || count >= *atLeast) && (!atMost || count <= *atMost);
}

// Both objects are open so that keys of other readers pass. The schema is built on the first call
// and shared afterwards.
const JsonShape& SimOutcomeExpectations::Keys() {
  using K = JsonShape;
  static const K keys =
      K::Object({K::Optional("expect", K::Object({K::Optional("autoScans", Bound(false)),
                                                  K::Optional("yawRelocalisations", Bound(true))})
                                           .Open())})
          .Open();
  return keys;
}

SimOutcomeExpectations SimOutcomeExpectations::Read(const Json& scenarioDocument, const std::string& origin) {
  SimOutcomeExpectations out;
  // A document that is not an object gives no expectations and no error.
  if (!scenarioDocument.is_object()) return out;
  try {
    Keys().Check(scenarioDocument);
  } catch (const platform::io::JsonError& e) {
    throw std::runtime_error(origin + " " + e.what());
  }
  const auto expect = scenarioDocument.find("expect");
  if (expect == scenarioDocument.end()) return out;
  if (auto v = expect->find("autoScans"); v != expect->end()) out.autoScans = ReadBound(*v);
  if (auto v = expect->find("yawRelocalisations"); v != expect->end()) out.yawRelocalisations = ReadBound(*v);
  return out;
}

std::vector<std::string> SimOutcomeExpectations::Check(const SimSummary& summary) const {
  std::vector<std::string> failures;
  if (autoScans) {
    const std::string what = "expect.autoScans: automatic scans " + autoScans->Describe();
    // Without the component there is no count to compare, so the entry fails even when it reads
    // "at most 0".
    if (!summary.autoScans)
      failures.push_back(what + ": no automatic-scan component in the scene");
    else if (!autoScans->Holds(*summary.autoScans))
      failures.push_back(fmt::format("{}: {} started", what, *summary.autoScans));
  }
  if (yawRelocalisations) {
    const SimCountBound& b = *yawRelocalisations;
    const std::string what = "expect.yawRelocalisations: yaw re-localisations " + b.Describe();
    if (!summary.yawRelocalisations) {
      failures.push_back(what + ": no yaw judge or coupling component in the scene");
    } else {
      const auto& r = *summary.yawRelocalisations;
      // Bounds included, as for Ready and Tracking.
      constexpr double kSlack = 1e-9;
      // The slack absorbs rounding in the times: with "after" 8, a request at 7.9999999995 s still
      // counts and one at 7.999 s does not.
      const auto count = std::count_if(r.requests.begin(), r.requests.end(), [&](double t) {
        return (!b.after || t + kSlack >= *b.after) && (!b.before || t <= *b.before + kSlack);
      });
      // The message lists all request times, also those outside the span, so a near miss can be
      // seen beside a count of 0.
      if (!b.Holds(count))
        failures.push_back(fmt::format("{}: {} (coupling requests after a turn: {}; turns out of bounds: {})",
                                       what, count, Times(r.requests), Times(r.outOfBounds)));
    }
  }
  return failures;
}

}  // namespace vessa::app
