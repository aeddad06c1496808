// The expectations of a visit on what the system did by itself, read from the scenario's "expect" section
// and checked against the run's summary:
//   "autoScans":          {"atLeast": 1, "atMost": 5}   automatic scans started during the visit
//   "yawRelocalisations": {"atLeast": 1, "after": 8, "before": 14}   coupling requests made because the phone
//                         turned too far from the heading of its last localisation, counted within
//                         [after, before] scenario seconds (bounds included; each bound optional)
// Each entry needs "atLeast" or "atMost" (whole numbers, 0 or more, atLeast not above atMost); the span
// ("after", "before") belongs to yawRelocalisations alone. Other keys of "expect" belong to other readers;
// a key these entries do not list is refused.
//
// Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/SimReport.h"
#include "platform/io/JsonShape.h"

namespace vessa::app {

// How many events must have happened, optionally within a span of scenario seconds.
struct SimCountBound {
  std::optional<long long> atLeast;
  std::optional<long long> atMost;
  std::optional<double> after;   // scenario seconds
  std::optional<double> before;  // scenario seconds

  // "at least 1 between 8.000 and 14.000 s", "at most 0", ...
  std::string Describe() const;
  bool Holds(long long count) const;
};

class SimOutcomeExpectations {
 public:
  using Json = nlohmann::ordered_json;

  // Reads the entries of the scenario document's "expect" section (none when it has none). Throws
  // std::runtime_error naming `origin` and the key of a malformed value.
  static SimOutcomeExpectations Read(const Json& scenarioDocument, const std::string& origin);
  // The keys of those entries, with their types and ranges.
  static const platform::io::JsonShape& Keys();

  // One text per expectation that does not hold, named by its key ("expect.autoScans: ...").
  std::vector<std::string> Check(const SimSummary& summary) const;

  std::optional<SimCountBound> autoScans;
  std::optional<SimCountBound> yawRelocalisations;
};

}  // namespace vessa::app
