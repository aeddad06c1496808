/*
 * Compares the messages the host recorded with those the scenario expects, and returns one text
 * for each entry that does not hold. Entries are checked independently, so one message can satisfy
 * several. A message counts for an entry when its method, time and leading arguments fit, and that
 * count is then judged by the entry's own rule.
 */
#include "standins/host/HostExpectations.h"

#include <cmath>
#include <sstream>

namespace standins::host {

using platform::host::HostKind;
using platform::host::HostValue;

namespace {

// The kind of the received value picks the rule. Kinds without a case here never match, not even a
// null.
bool Matches(const Json& want, const HostValue& have) {
  switch (have.kind()) {
    case HostKind::Null:
      return want.is_null();
    case HostKind::Bool:
      return want.is_boolean() && want.get<bool>() == have.asBool();
    case HostKind::Text:
      return want.is_string() && want.get<std::string>() == have.asText();
    case HostKind::Int32:
    case HostKind::Int64: {
      if (!want.is_number()) return false;
      const double h = have.kind() == HostKind::Int32 ? have.asInt() : static_cast<double>(have.asLong());
      // Compared as doubles, so 3 and 3.0 both match an integer 3, and 3.5 does not.
      return want.get<double>() == h;
    }
    case HostKind::Float:
    case HostKind::Double: {
      if (!want.is_number()) return false;
      const double h = have.kind() == HostKind::Float ? have.asFloat() : have.asDouble();
      const double w = want.get<double>();
      // The tolerance is relative above 1 and absolute below: for 200 it is 0.0002, for 0.1 it is
      // 0.000001, enough to absorb float rounding.
      return std::abs(w - h) <= 1e-6 * std::max(1.0, std::abs(w));
    }
    default:
      return false;
  }
}

std::string Describe(const ExpectedMessage& e) {
  std::ostringstream s;
  s << e.method;
  if (e.args) s << e.args->dump();
  if (e.after) s << " after " << *e.after << " s";
  if (e.before) s << " before " << *e.before << " s";
  return s.str();
}

}  // namespace

bool HostExpectations::ArgsMatch(const Json& args, const platform::host::HostArgs& actual) {
  // Only the leading arguments are compared: ["a"] fits ("a", 5) but not (), and [] fits any call.
  if (!args.is_array() || args.size() > actual.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!Matches(args[i], actual[i])) return false;
  }
  return true;
}

std::vector<std::string> HostExpectations::Check(const std::vector<ExpectedMessage>& expected,
                                                 const std::vector<HostMessage>& messages) {
  std::vector<std::string> failures;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ExpectedMessage& e = expected[i];
    // Named by its place in the file, so the entry that did not hold is found at once.
    const std::string key = "expect.hostMessages[" + std::to_string(i) + "]: ";
    int n = 0;
    for (const auto& m : messages) {
      if (m.method != e.method) continue;
      // Both bounds are inclusive: after 5 and before 10 keep messages at exactly 5 and 10.
      if (e.after && m.time < *e.after) continue;
      if (e.before && m.time > *e.before) continue;
      if (e.args && !ArgsMatch(*e.args, m.args)) continue;
      ++n;
    }
    // Absence is tested before a count, and a count is exact, so a third arrival fails a count of
    // 2. With neither, one arrival is enough.
    if (e.absent) {
      if (n > 0)
        failures.push_back(key + "host message " + Describe(e) + " arrived " + std::to_string(n) +
                           " times, expected none");
    } else if (e.count) {
      if (n != *e.count) {
        failures.push_back(key + "host message " + Describe(e) + " arrived " + std::to_string(n) +
                           " times, expected " + std::to_string(*e.count));
      }
    } else if (n == 0) {
      failures.push_back(key + "host message " + Describe(e) + " never arrived");
    }
  }
  return failures;
}

}  // namespace standins::host
