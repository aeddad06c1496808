// The one number text of the platform: general form with 7 (float) or 15 (double) significant digits.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/io/NumberText.h"

namespace platform::io {
namespace {

TEST(NumberText, FloatTable) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {1e-05f, "1E-05"},
      {123456789.0f, "1.234568E+08"},
      {-0.0f, "0"},
      {500123.25f, "500123.2"},
      {3456789.123456789f, "3456789"},
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {0.0001f, "0.0001"},
      {1234567.0f, "1234567"},
      {12345678.0f, "1.234568E+07"},
      {100.0f, "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText::Format(c.value), c.text) << "float " << c.value << ": up to 7 significant digits";
  }
}

// The switch to exponent form moves with the precision: 123456789 stays plain here though its
// float text needs an exponent, and 999999999999999 (15 digits) is plain while 1e15 (16 digits) is
// not.
TEST(NumberText, DoubleTable) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1e-05, "1E-05"},
      {123456789.0, "123456789"},
      {-0.0, "0"},
      {500123.25, "500123.25"},
      {3456789.123456789, "3456789.12345679"},
      {0.0001, "0.0001"},
      {1e15, "1E+15"},
      {999999999999999.0, "999999999999999"},
      {-1.0 / 3.0, "-0.333333333333333"},
      {1e-300, "1E-300"},
      {567.805678, "567.805678"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText::Format(c.value), c.text) << "double " << c.value << ": up to 15 significant digits";
  }
}

TEST(NumberText, IntegersArePlainDecimal) {
  EXPECT_EQ(NumberText::Format(0), "0");
  EXPECT_EQ(NumberText::Format(-42), "-42");
  // This value has 19 digits and lies above 2^53, so a detour through double or the 15-digit form
  // would change its last digits.
  EXPECT_EQ(NumberText::Format(static_cast<long long>(1734567890123456789LL)), "1734567890123456789");
}

TEST(NumberText, IgnoresTheProcessLocale) {
  // A locale with a decimal comma, when the machine has one; the text must not change.
  const char* chosen = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // setlocale returns null and leaves the locale as it was when the machine lacks the one asked
  // for.
  if (!chosen) chosen = std::setlocale(LC_ALL, "fr_FR.UTF-8");
  EXPECT_EQ(NumberText::Format(2.5), "2.5") << "the decimal point is always \".\"";
  EXPECT_EQ(NumberText::ParseDouble("2.5"), 2.5);
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_ALL, "C");
}

TEST(NumberText, ParsesWhatItWritesAndRefusesJunk) {
  for (double v : {0.1, -123.456, 1e-05, 3456789.12345679, 1e300}) {
    auto back = NumberText::ParseDouble(NumberText::Format(v));
    ASSERT_TRUE(back);
    // Rounding to 15 significant digits moves a value by at most 5e-15 of its size, so the
    // tolerance is relative; a fixed one could not suit both 1e-05 and 1e300.
    EXPECT_NEAR(*back, v, std::abs(v) * 1e-14);
  }
  EXPECT_EQ(NumberText::ParseDouble(" +1.5 "), 1.5);
  EXPECT_EQ(NumberText::ParseFloat("-0.25"), -0.25f);
  EXPECT_TRUE(std::isinf(*NumberText::ParseDouble("Infinity")));
  EXPECT_TRUE(std::isnan(*NumberText::ParseDouble("NaN")));
  // The whole text must be a number: one leading sign is accepted, two are not, and an exponent
  // mark needs digits after it.
  for (const char* junk : {"", " ", "1,5", "1.5x", "abc", "--1", "+-1", "1e"}) {
    EXPECT_FALSE(NumberText::ParseDouble(junk)) << "\"" << junk << "\" is not a number";
  }
  EXPECT_EQ(NumberText::ParseInt("42"), 42);
  EXPECT_EQ(NumberText::ParseInt("-7"), -7);
  EXPECT_FALSE(NumberText::ParseInt("4.2"));
  // 99999999999 is above 2147483647, so the 32-bit parse must refuse it instead of wrapping; the
  // 64-bit parse below takes the same text.
  EXPECT_FALSE(NumberText::ParseInt("99999999999"));
  EXPECT_EQ(NumberText::ParseInt64("99999999999"), 99999999999LL);
}

}  // namespace
}  // namespace platform::io
