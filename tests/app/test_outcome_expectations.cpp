// The visit's expectations on automatic scans and yaw re-localisations: malformed entries are refused with
// the key named, and a summary is held against the bounds (counts, the span of scenario seconds with its
// bounds included, a component missing from the scene), with a failure text that says what was seen.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "app/SimOutcomeExpectations.h"

namespace {

using vessa::app::SimOutcomeExpectations;
using vessa::app::SimSummary;
using vessa::app::SimYawRelocalisations;
using Json = nlohmann::ordered_json;

// Wraps the text of one "expect" object into a whole visit and reads it under the name
// "visit.json", which is why each expected error opens with that name. The text must be valid
// JSON: a slip in it makes Json::parse throw nlohmann's own exception, which is not a
// std::runtime_error and so passes the catch below.
SimOutcomeExpectations Read(const std::string& expect) {
  return SimOutcomeExpectations::Read(Json::parse(R"({"expect": )" + expect + "}"), "visit.json");
}

TEST(SimOutcomeExpectations, MalformedEntriesAreRefusedWithTheirKey) {
  const struct {
    const char* expect;
    // Only the opening of the message, down to where it tells this error from its neighbours; the
    // wording after it may change without breaking the row.
    const char* error;
  } cases[] = {
      {R"({"autoScans": 1})", "visit.json expect.autoScans: expected an object"},
      {R"({"autoScans": {}})", "visit.json expect.autoScans: needs \"atLeast\" or \"atMost\""},
      {R"({"autoScans": {"atLeast": -1}})", "visit.json expect.autoScans.atLeast: expected a whole number"},
      {R"({"autoScans": {"atLeast": 1.5}})", "visit.json expect.autoScans.atLeast: expected a whole number"},
      {R"({"autoScans": {"atLeast": 3, "atMost": 2}})", "visit.json expect.autoScans: \"atLeast\" is above"},
      {R"({"yawRelocalisations": {"atLeast": 1, "before": "soon"}})",
       "visit.json expect.yawRelocalisations.before: expected a number of seconds"},
      {R"({"yawRelocalisations": {"atLeast": 1, "after": -2}})",
       "visit.json expect.yawRelocalisations.after: expected a number of seconds"},
      {R"({"yawRelocalisations": {"atMost": 1, "after": 9, "before": 8}})",
       "visit.json expect.yawRelocalisations.before: must not be earlier than after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    try {
      // The result is dropped because only the throw matters. ADD_FAILURE does not leave the test,
      // so the remaining rows still run.
      Read(c.expect);
      ADD_FAILURE() << "a malformed expectation must stop the visit before it runs";
    } catch (const std::runtime_error& e) {
      // rfind with start position 0 can match only at the very beginning, so 0 means the message
      // starts with the expected text and npos means it does not.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
  const auto none = SimOutcomeExpectations::Read(Json::parse(R"({"expect": {"ready": {"before": 3}}})"), "v");
  EXPECT_FALSE(none.autoScans || none.yawRelocalisations) << "without the keys nothing is expected";
}

TEST(SimOutcomeExpectations, SummariesAreHeldAgainstTheBounds) {
  SimSummary turned;
  turned.autoScans = 1;
  // The first list holds the turns out of bounds, the second the coupling requests that followed;
  // the bounds count the second. With "before" 14 only 10.0 counts, so 1 misses "atLeast" 2, while
  // the span 10 to 25.5 includes both its ends and holds 2.
  turned.yawRelocalisations = SimYawRelocalisations{{10.0}, {10.0, 25.5}};
  // Left unset rather than zero, and the difference matters: "atMost" 0 on automatic scans fails
  // here for want of the component, although nothing started.
  SimSummary nothing;  // neither component in the scene
  SimSummary idle;
  idle.autoScans = 0;
  // Present but with both lists empty, so the count is a real 0: it meets "atMost" 0 and fails
  // "atLeast" 1.
  idle.yawRelocalisations = SimYawRelocalisations{};
  const struct {
    const char* name;
    const char* expect;
    const SimSummary* summary;
    const char* failure;  // nullptr: holds
  } cases[] = {
      {"enough scans", R"({"autoScans": {"atLeast": 1}})", &turned, nullptr},
      {"no scan", R"({"autoScans": {"atLeast": 1}})", &idle,
       "expect.autoScans: automatic scans at least 1: 0 started"},
      {"too many scans", R"({"autoScans": {"atMost": 0}})", &turned,
       "expect.autoScans: automatic scans at most 0: 1 started"},
      {"no scan component", R"({"autoScans": {"atMost": 0}})", &nothing,
       "expect.autoScans: automatic scans at most 0: no automatic-scan component in the scene"},
      {"both requests", R"({"yawRelocalisations": {"atLeast": 2, "atMost": 2}})", &turned, nullptr},
      {"span with its bounds included",
       R"({"yawRelocalisations": {"atLeast": 2, "after": 10, "before": 25.5}})", &turned, nullptr},
      {"span holds one", R"({"yawRelocalisations": {"atLeast": 2, "before": 14}})", &turned,
       "expect.yawRelocalisations: yaw re-localisations at least 2 by 14.000 s: 1 (coupling requests after a "
       "turn: 10.000, 25.500 s; "
       "turns out of bounds: 10.000 s)"},
      {"none after the span's start", R"({"yawRelocalisations": {"atLeast": 1, "after": 26}})", &turned,
       "expect.yawRelocalisations: yaw re-localisations at least 1 from 26.000 s on: 0"},
      {"none expected", R"({"yawRelocalisations": {"atMost": 0}})", &idle, nullptr},
      {"no turn", R"({"yawRelocalisations": {"atLeast": 1, "after": 8, "before": 14}})", &idle,
       "expect.yawRelocalisations: yaw re-localisations at least 1 between 8.000 and 14.000 s: 0 (coupling "
       "requests after a turn: none; "
       "turns out of bounds: none)"},
      {"no judge", R"({"yawRelocalisations": {"atLeast": 1}})", &nothing,
       "expect.yawRelocalisations: yaw re-localisations at least 1: no yaw judge or coupling component in "
       "the scene"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failures = Read(c.expect).Check(*c.summary);
    if (c.failure == nullptr) {
      // failures.front() is evaluated only when the check fails, that is when the list has an
      // element; googletest skips the streamed message on success.
      EXPECT_TRUE(failures.empty()) << "the expectation must hold: " << failures.front();
    } else {
      // Has to be an ASSERT, since the next line indexes the list. It ends the whole test, so
      // later rows do not run after a wrong count.
      ASSERT_EQ(failures.size(), 1u) << "an expectation that does not hold is one failure";
      EXPECT_EQ(failures[0].rfind(c.failure, 0), 0u) << failures[0];
    }
  }
}

}  // namespace
