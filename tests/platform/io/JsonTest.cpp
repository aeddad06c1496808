// JSON helpers: value as text, record filling by field name, parse errors.
#include <gtest/gtest.h>

#include "platform/io/JsonFields.h"

namespace platform::io {
namespace {

// Pins down how JSON text is parsed, written back and mapped onto records. Parse reports bad text
// by throwing JsonError and TryParse by an empty result, so several tests put the same text
// through both. Parsed values are also compared with those of the library's own ordered_json
// reader. For records, ServiceInfo sits inside Config both singly and in a list, and JsonFields
// fills them through the table each one returns from DescribeJson.
struct ServiceInfo {
  std::string name;
  std::string url = "default-url";
  bool placelimit = false;
  std::string vpsType;
  static const JsonFields<ServiceInfo>& DescribeJson() {
    // Built on the first call and shared by later ones. The strings are the keys expected in the
    // JSON, each tied to its member by pointer.
    static const auto fields = JsonFields<ServiceInfo>()
                                   .Field("name", &ServiceInfo::name)
                                   .Field("url", &ServiceInfo::url)
                                   .Field("placelimit", &ServiceInfo::placelimit)
                                   .Field("vpsType", &ServiceInfo::vpsType);
    return fields;
  }
};

// The defaults of NavigationUrl, Retries and Scale differ from empty and zero, so a test can tell
// a field left alone from one that was cleared.
struct Config {
  std::vector<ServiceInfo> QuorServices;
  std::string NavigationUrl = "nav-default";
  int Retries = 3;
  double Scale = 1.0;
  std::vector<std::string> Paths;
  ServiceInfo Main;
  static const JsonFields<Config>& DescribeJson() {
    static const auto fields = JsonFields<Config>()
                                   .Field("QuorServices", &Config::QuorServices)
                                   .Field("NavigationUrl", &Config::NavigationUrl)
                                   .Field("Retries", &Config::Retries)
                                   .Field("Scale", &Config::Scale)
                                   .Field("Paths", &Config::Paths)
                                   .Field("Main", &Config::Main);
    return fields;
  }
};

TEST(Json, ValueAsTextTable) {
  struct Case {
    const char* json;
    const char* text;
  };
  // A string loses its quotes, so "0" and 0 give the same text, while arrays and objects stay
  // compact JSON. 18446744073709551615 is the largest unsigned 64-bit value and would lose digits
  // as a double. Fractions keep 15 significant digits: 3456789.123456789 has 16, so its end rounds
  // to .12345679.
  const Case cases[] = {
      {R"("abc")", "abc"},
      {R"("0")", "0"},
      {"0", "0"},
      {"-12", "-12"},
      {"18446744073709551615", "18446744073709551615"},
      {"0.1", "0.1"},
      {"1e-05", "1E-05"},
      {"3456789.123456789", "3456789.12345679"},
      {"true", "true"},
      {"null", ""},
      {R"([1,"a"])", R"([1,"a"])"},
      {R"({"b":1,"a":2})", R"({"b":1,"a":2})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Json::AsText(Json::Parse(c.json)), c.text) << c.json;
  }
  auto object = Json::Parse(R"({"retCode": 0, "signature": "s"})");
  EXPECT_EQ(Json::MemberText(object, "retCode"), "0");
  // A missing member gives no text at all, which differs from the empty text of a null value.
  EXPECT_FALSE(Json::MemberText(object, "missing"));
}

TEST(Json, KeyOrderIsKept) {
  // Sorted keys would come out as a, m, z, so this order shows that the text's own order survives.
  auto value = Json::Parse(R"({"z":1,"a":2,"m":3})");
  EXPECT_EQ(Json::Dump(value), R"({"z":1,"a":2,"m":3})");
}

TEST(Json, ParseErrorsAreExceptionsWithAMessage) {
  try {
    Json::Parse("{\"a\": ");
    FAIL() << "invalid JSON must throw";
  } catch (const JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("JSON parse error"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(Json::TryParse("[1,"));
}

// Nested brackets are cheap to send and costly to hold: a tree this deep overflows the stack when it is
// copied or written out. Every reader goes through Parse/TryParse, so the limit there protects them all.
std::string Nested(int levels, std::string_view open = "[", std::string_view close = "]") {
  // Nested(2) gives {"a":[[0]],"b":1}, which is three levels with the outer object. The member
  // after the brackets makes the reader carry on once it has climbed back out.
  std::string text = R"({"a":)";
  for (int i = 0; i < levels; ++i)
    text += open;
  text += "0";
  for (int i = 0; i < levels; ++i)
    text += close;
  return text + R"(,"b":1})";
}

TEST(Json, TextsNestedDeeperThanTheLimitAreParseErrors) {
  // The object around the brackets is one level of its own.
  const std::string deepest = Nested(Json::kMaxDepth - 1);
  const ordered_json kept = Json::Parse(deepest);
  const ordered_json copy = kept;  // copies and dumps recurse once per level
  EXPECT_EQ(Json::Dump(copy), deepest) << "a text at the depth limit must read, copy and write back whole";
  EXPECT_TRUE(Json::TryParse(deepest));

  struct Case {
    const char* what;
    std::string text;
  };
  // Nested(kMaxDepth) is one level too deep because of its outer object. The unclosed text is
  // broken in two ways, yet the message checked below must name the depth, so the limit has to
  // strike before the end of the text is reached.
  const Case cases[] = {
      {"one level over", Nested(Json::kMaxDepth)},
      {"arrays of 40 KB", Nested(20'000)},
      {"objects", Nested(Json::kMaxDepth, R"({"k":)", "}")},
      {"unclosed", std::string(100'000, '[')},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Json::TryParse(c.text)) << c.what << ": a text nested past the limit must not read";
    try {
      Json::Parse(c.text);
      ADD_FAILURE() << c.what << ": a text nested past the limit must throw";
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()).find("JSON parse error"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("nested deeper than 256"), std::string::npos) << e.what();
    }
  }
  // Brackets inside strings (escaped quotes included) are text, not nesting.
  const std::string quoted = R"({"s":")" + std::string(10'000, '[') + R"(\"[[[[", "t": "\\"})";
  // The value of t is an escaped backslash, so the quote after it does close the string. A scan
  // that took that quote for an escaped one would run past the end.
  EXPECT_EQ(Json::Parse(quoted)["t"], "\\") << "brackets in a string must not count as nesting";
}

// The reader builds what the library's own reader builds, key order and repeated keys included (first place,
// last value), for small objects and for objects large enough to have their keys indexed.
TEST(Json, ReadsAsTheLibraryReadsKeyOrderAndRepeatedKeysIncluded) {
  // Forty members over 25 keys: k0 to k14 come twice, so k0 keeps its first place but ends with 25
  // instead of 0. The object under "last" uses k0 again at deeper levels, where it must not be
  // mixed up with the outer one.
  std::string wide = "{";
  for (int i = 0; i < 40; ++i)
    wide += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
  wide += "\"last\":{\"k0\":[1,{\"k0\":2,\"k0\":3}]}}";
  const std::string texts[] = {
      "null",
      "[]",
      "{}",
      R"({"b":1,"a":2,"b":3})",
      R"([{"x":[1,2,{"y":null}]},true,false,-1,18446744073709551615,1.5e-3,"\u00e9\ud83d\ude00"])",
      R"({"a":{"a":{"a":1},"a":2}})",
      wide,
  };
  for (const std::string& text : texts) {
    const ordered_json ours = Json::Parse(text);
    const ordered_json library = ordered_json::parse(text);
    EXPECT_EQ(ours, library) << text;
    // Equality alone is too weak here, since the library holds 1 and 1.0 to be equal although they
    // are written differently.
    EXPECT_EQ(Json::Dump(ours), Json::Dump(library)) << "the same members in the same order: " << text;
    EXPECT_EQ(Json::TryParse(text), library) << text;
  }
  // These cover a cut-off text, a trailing comma, a missing colon, a second value, an unknown
  // escape and a number too large for a double. The last is a range error in the library, not a
  // syntax error, hence the catch of its base exception below.
  for (const char* broken : {"{\"a\":", "[1,]", "{\"a\" 1}", "1 2", "\"\\x\"", "[1e400]"}) {
    std::string library;
    try {
      [[maybe_unused]] const ordered_json value = ordered_json::parse(broken);
    } catch (const ordered_json::exception& e) {
      library = e.what();
    }
    try {
      (void)Json::Parse(broken);
      ADD_FAILURE() << "must be refused: " << broken;
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()), "JSON parse error: " + library) << "the library's own text";
    }
    EXPECT_FALSE(Json::TryParse(broken)) << broken;
  }
}

TEST(Json, FillsRecordFieldsByNameAndKeepsDefaultsForMissingKeys) {
  Config config = JsonFields<Config>::Read(std::string_view(R"({
    "QuorServices": [{"name": "a", "url": "http://a", "placelimit": true, "vpsType": "x"},
                     {"name": "b"}],
    "Retries": 5,
    "Paths": ["p1", "p2"],
    "Main": {"name": "main", "placelimit": null},
    "Unknown": {"ignored": true}
  })"));
  // Stops the test on a wrong size, as the lines below index both elements.
  ASSERT_EQ(config.QuorServices.size(), 2u);
  EXPECT_EQ(config.QuorServices[0].url, "http://a");
  EXPECT_TRUE(config.QuorServices[0].placelimit);
  EXPECT_EQ(config.QuorServices[1].name, "b");
  EXPECT_EQ(config.QuorServices[1].url, "default-url") << "a missing key leaves the field's default";
  EXPECT_EQ(config.NavigationUrl, "nav-default");
  EXPECT_EQ(config.Retries, 5);
  EXPECT_EQ(config.Scale, 1.0);
  EXPECT_EQ(config.Paths, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(config.Main.name, "main");
  EXPECT_FALSE(config.Main.placelimit) << "null leaves the default";
}

TEST(Json, WrongTypesThrowWithTheFieldPath) {
  try {
    // The first element is valid and has no placelimit, so the path must carry the zero-based
    // index 1 of the second.
    JsonFields<Config>::Read(std::string_view(R"({"QuorServices": [{"name": "a"}, {"placelimit": "yes"}]})"));
    FAIL() << "a text where a boolean belongs must throw";
  } catch (const JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("QuorServices[1].placelimit"), std::string::npos) << e.what();
  }
  // This text is valid JSON of the wrong shape, while the next one is not JSON; both end in the
  // same exception type.
  EXPECT_THROW(JsonFields<Config>::Read(std::string_view("[1]")), JsonError) << "a record needs an object";
  EXPECT_THROW(JsonFields<Config>::Read(std::string_view("{")), JsonError);
}

TEST(Json, IntegerFieldsTakeOnlyWholeNumbersTheyCanHold) {
  EXPECT_EQ(JsonFields<Config>::Read(R"({"Retries": 7})").Retries, 7) << "a text literal reads as JSON text";
  EXPECT_EQ(JsonFields<Config>::Read(std::string(R"({"Retries": 4.0})")).Retries, 4)
      << "a whole number written with a fraction fills an integer";
  // 2.5 has a fraction and 1e20 exceeds even 64 bits. 3000000000 fits 64 bits but not a 32-bit
  // int, whose maximum is 2147483647; cut down, it would turn into -1294967296. The largest
  // unsigned 64-bit value would turn into -1.
  for (const char* bad : {R"({"Retries": 2.5})", R"({"Retries": 1e20})", R"({"Retries": 3000000000})",
                          R"({"Retries": -3000000000})", R"({"Retries": 18446744073709551615})"}) {
    EXPECT_THROW(JsonFields<Config>::Read(bad), JsonError)
        << bad << ": an integer field refuses what it cannot hold instead of cutting it";
  }
}

}  // namespace
}  // namespace platform::io
