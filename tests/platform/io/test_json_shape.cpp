// The key tables readers check their documents against: every kind of value with its range, the key path
// and words of each refusal (the nearest known key or name for a slip), spans, free-form objects, and the
// tables of several readers of one document merged into one that is closed where any reader closes it.
#include <gtest/gtest.h>

#include <string>

#include "platform/io/Json.h"
#include "platform/io/JsonError.h"
#include "platform/io/JsonShape.h"

namespace platform::io {
namespace {

using K = JsonShape;

// The refusal of `text` by `shape` ("" when it passes).
std::string Refusal(const JsonShape& shape, const std::string& text, const std::string& path = "") {
  // Parsing happens inside the try as well, so a JsonError thrown by the parser would come back as
  // text just like one from the check.
  try {
    shape.Check(Json::Parse(text), path);
    return "";
  } catch (const JsonError& e) {
    return e.what();
  }
}

const JsonShape& Table() {
  // Built once, on the first call, and shared by reference afterwards. Only "t" is required, so
  // the other rows carry a valid "t" and fail on the one key they are about.
  static const K table = K::Object({
      K::Required("t", K::Number().AtLeast(0)),
      K::Optional("name", K::Text().NotEmpty()),
      K::Optional("count", K::WholeOf<std::int32_t>()),
      K::Optional("pixels", K::Whole(1, 16384)),
      K::Optional("share", K::Number().Above(0).AtMost(1)),
      K::Optional("small", K::Float()),
      K::Optional("kind", K::Names({"alpha", "beta"}, "kind")),
      K::Optional("values", K::List(K::Number()).Items(2, 3)),
      K::Optional("answers", K::FreeObject(K::Boolean())),
      K::Optional("state", K::Either({K::Names({"RUNNING", "STOPPED"}, "state"), K::WholeOf<std::int32_t>()},
                                     "a state name or its number")),
      K::Optional("span", K::Object({K::Optional("from", K::Number()), K::Optional("to", K::Number())})
                              .With(K::Later("from", "to"))),
      K::Optional("window", K::Object({K::Optional("after", K::Number()), K::Optional("before", K::Number())})
                                .With(K::NotEarlier("after", "before"))),
      K::Optional("entries", K::List(K::Object({K::Required("id", K::Text())}))),
      K::Optional("any", K::Any()),
  });
  return table;
}

TEST(JsonShape, EachValueIsCheckedAgainstItsKeyAndRefusedByItsPath) {
  // The first row sits on the limits that must still pass: 3.0 counts as whole, 16384 and a share
  // of 1 are inclusive upper bounds, 3e38 is below the largest float (about 3.4e38), and a window
  // may start and end at 2. The refused rows step just past such limits: a share of 0 fails
  // because its lower bound is exclusive, 2147483648 is one above the 32-bit range, 1e39 is too
  // large for a float, and a span from 2 to 2 fails because its end must be strictly later.
  const struct {
    const char* text;
    const char* refusal;  // "" when the value fits
  } cases[] = {
      {R"({"t": 1, "name": "x", "count": 3.0, "pixels": 16384, "share": 1, "small": 3e38, "kind": "beta",
           "values": [1, 2, 3], "answers": {"any name at all": true}, "state": 2, "span": {"from": 1, "to": 2},
           "window": {"after": 2, "before": 2}, "entries": [{"id": "a"}],
           "any": {"deep": [1, {"x": null}]}})",
       ""},
      {R"({})", "t: missing"},
      {R"({"t": -1})", "t: expected a number of 0 or more"},
      {R"({"t": "soon"})", "t: expected a number of 0 or more"},
      {R"({"t": 1, "coutn": 2})", "coutn: unknown key (did you mean \"count\"?)"},
      {R"({"t": 1, "Count": 2})", "Count: unknown key (did you mean \"count\"?)"},
      {R"({"t": 1, "zzz": 2})", "zzz: unknown key (the top level takes \"t\", \"name\", \"count\""},
      {R"({"t": 1, "name": ""})", "name: expected a text of at least one character"},
      {R"({"t": 1, "count": 3.5})", "count: expected a whole number from -2147483648 to 2147483647"},
      {R"({"t": 1, "count": 2147483648})",
       "count: integer out of range (expected a whole number from -2147483648 to 2147483647)"},
      {R"({"t": 1, "count": -9.3e18})", "count: integer out of range"},
      {R"({"t": 1, "pixels": 0})", "pixels: expected a whole number from 1 to 16384"},
      {R"({"t": 1, "share": 0})", "share: expected a number above 0 and at most 1"},
      {R"({"t": 1, "small": 1e39})", "small: expected a number a float holds"},
      {R"({"t": 1, "kind": "alpah"})", "kind: unknown kind \"alpah\" (did you mean \"alpha\"?)"},
      {R"({"t": 1, "kind": "gamma"})", "kind: unknown kind \"gamma\"; the kinds are \"alpha\", \"beta\""},
      {R"({"t": 1, "values": [1]})", "values: expected a list of 2 to 3 values"},
      {R"({"t": 1, "values": [1, "2"]})", "values[1]: expected a number"},
      {R"({"t": 1, "answers": {"a": 1}})", "answers.a: expected true or false"},
      {R"({"t": 1, "state": "STOPED"})", "state: unknown state \"STOPED\" (did you mean \"STOPPED\"?)"},
      {R"({"t": 1, "state": true})", "state: expected a state name or its number"},
      {R"({"t": 1, "span": {"from": 2, "to": 2}})", "span.to: must be later than from"},
      {R"({"t": 1, "window": {"after": 3, "before": 2}})", "window.before: must not be earlier than after"},
      {R"({"t": 1, "entries": [{"id": "a"}, {"idd": "b"}]})",
       "entries[1].idd: unknown key (did you mean \"id\"?)"},
      {R"([])", "expected an object"},
  };
  for (const auto& c : cases) {
    // Adds the document's text to any failure below, since the rows share the same two checks.
    SCOPED_TRACE(c.text);
    const std::string refusal = Refusal(Table(), c.text);
    // The empty refusal needs its own branch: every string starts with "", so the prefix test
    // below would accept any refusal for a row that should pass.
    if (*c.refusal == 0)
      EXPECT_EQ(refusal, "") << "a value that fits its key must pass";
    else
      EXPECT_EQ(refusal.rfind(c.refusal, 0), 0u) << "the refusal names the path and says why: " << refusal;
  }
  // Here the whole message is compared. The given path is joined to the key with a point, and a
  // text where a number belongs is refused with the same range wording as a fraction.
  EXPECT_EQ(Refusal(Table(), R"({"t": 1, "count": "x"})", "engine.entry"),
            "engine.entry.count: expected a whole number from -2147483648 to 2147483647")
      << "a table checked below the top names the path from there";
}

TEST(JsonShape, TablesOfSeveralReadersMergeIntoOneClosedWhereAnyIsClosed) {
  // Two readers share the section "site" (each lists its own keys, the rest is the other's); the main
  // reader's table is closed.
  const K host = K::Object({K::Optional("site", K::Object({K::Optional("name", K::Text())}).Open()),
                            K::Optional("host", K::Object({K::Optional("apiKey", K::Text())}))})
                     .Open();
  // This reader knows a different key of "site" than the one above. Open() on the section and
  // again on the top level lets each pass over the other's keys; each level is opened on its own.
  const K engine = K::Object({K::Optional("site", K::Object({K::Optional("location", K::Number())}).Open()),
                              K::Optional("engine", K::Object({}))})
                       .Open();
  // With no Open() here, both the top level and "site" are closed, and that decides the result of
  // the merge with the open tables.
  const K main = K::Object({K::Optional("site", K::Object({K::Optional("zone", K::Whole(-720, 840))}))});
  const K readers = K::Merge(host, engine);
  // A merged table is merged again, so the keys and types of all three readers have to survive two
  // steps.
  const K all = K::Merge(main, readers);

  // "location" is unknown to this reader within "site" and "sim" at its top level, so the case
  // needs both levels open.
  EXPECT_EQ(Refusal(host, R"({"site": {"name": "a", "location": 3}, "sim": {}})"), "")
      << "one reader leaves the others' keys to them";
  // The top level is open but the "host" section was built without Open(), so being open does not
  // pass down to nested objects. Keys also differ by case: "apikey" is only a near miss for
  // "apiKey".
  EXPECT_EQ(Refusal(host, R"({"host": {"apikey": "k"}})"),
            "host.apikey: unknown key (did you mean \"apiKey\"?)")
      << "a section a reader owns alone is closed";
  // "other" is listed by neither reader, so it passes only because "site" is open in both.
  EXPECT_EQ(Refusal(readers, R"({"site": {"name": "a", "location": 3, "other": 1}})"), "")
      << "open where every reader leaves it open";
  // "site" draws one key from each reader: name, location and zone, with 60 inside the range -720
  // to 840. Empty "host" and "engine" sections fit because none of their keys is required.
  EXPECT_EQ(Refusal(all, R"({"site": {"name": "a", "location": 3, "zone": 60}, "host": {}, "engine": {}})"),
            "")
      << "the merged table takes every reader's keys";
  // The main reader closes "site", yet the hint names a key that only the engine reader listed, so
  // suggestions come from the merged keys.
  EXPECT_EQ(Refusal(all, R"({"site": {"locaton": 3}})"),
            "site.locaton: unknown key (did you mean \"location\"?)");
  EXPECT_EQ(
      Refusal(all, R"({"sim": {}})").rfind("sim: unknown key (the top level takes \"site\", \"host\", ", 0),
      0u)
      << "closed at the top where the main reader is";
  // Only the engine reader gives "location" a type, and that type must still hold after both
  // merges.
  EXPECT_EQ(Refusal(all, R"({"site": {"location": "north"}})"), "site.location: expected a number")
      << "each reader's types are kept";
}

}  // namespace
}  // namespace platform::io
