/*
 * These tests fix the exact behaviour of parse_number and of three formatters: shortest
 * round-trip, fixed decimals and integer. Parsing is checked for its grammar, for correct
 * rounding, for overflow and underflow, and for very long input; a rejected text gives nullopt,
 * which differs from a parsed NaN. One test feeds format_shortest back into parse_number, so the
 * two must agree on their notation. NaN and negative zero get checks of their own where == cannot
 * judge them.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::text {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// expected is nullopt where the text must be rejected. A NaN cannot stand here, since it never
// compares equal, and -0.0 would pass for 0.0 under ==.
struct NumberCase {
  std::string text;
  std::optional<double> expected;
};

TEST(TextParseNumber, ReadsNumeralsAndRejectsEverythingElse) {
  // An underscore needs a digit directly on both sides, so "1e1_0" is 1e10 while "1_e1" fails.
  // Decimal digits of different scripts may mix: U+0967, a point, U+0966 and U+0665 read as 1.05.
  // Fractions, superscripts and circled digits are not decimal digits. U+00A0, U+0085 and U+3000
  // are trimmed as blanks, but the control characters U+001C and U+001F are not. The last row
  // gives its length explicitly, or the string would end before the NUL and be a plain "1".
  const std::vector<NumberCase> cases = {
      // Plain numerals and their optional parts.
      {"0", 0.0},
      {"6", 6.0},
      {"+2", 2.0},
      {"-9.99", -9.99},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5", -0.5},
      {"1e0", 1.0},
      {"1e1", 10.0},
      {"1E1", 10.0},
      {"1e+2", 100.0},
      {"1e-3", 0.001},
      {"2.5e-1", 0.25},
      {"007", 7.0},
      // Underscores between digits, also in the exponent.
      {"1_0", 10.0},
      {"6_0", 60.0},
      {"1_000.5", 1000.5},
      {"1.2_5", 1.25},
      {"1e1_0", 1e10},
      {"1__0", std::nullopt},
      {"_6", std::nullopt},
      {"6_", std::nullopt},
      {"1_e1", std::nullopt},
      {"1e_1", std::nullopt},
      {"1._5", std::nullopt},
      {"1_.5", std::nullopt},
      {"+_1", std::nullopt},
      // Blanks at the ends.
      {" 1_0 ", 10.0},
      {"\t\n\v\f\r 7 \r\n", 7.0},
      {"\u00a06", 6.0},
      {"6\u3000", 6.0},
      {"\u20286\u2029", 6.0},
      {"\u001c6", std::nullopt},
      {"6\u001f", std::nullopt},
      {"\u00856", 6.0},
      // Digits of other scripts.
      {"\uff16", 6.0},
      {"\u0666", 6.0},
      {"\u0967.\u0966\u0665", 1.05},
      {"1_\u0660", 10.0},
      {"\u00bd", std::nullopt},
      {"\u00b2", std::nullopt},
      {"\u2464", std::nullopt},
      // Words, any case, with a sign.
      {"inf", kInf},
      {"-inf", -kInf},
      {"+INF", kInf},
      {"Infinity", kInf},
      {"-iNfInItY", -kInf},
      {"infinit", std::nullopt},
      {"infinityy", std::nullopt},
      {"in f", std::nullopt},
      // Forms that are no numbers.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"\u00a0", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+.", std::nullopt},
      {"e5", std::nullopt},
      {".e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1e5.0", std::nullopt},
      {"1.2.3", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"- 1", std::nullopt},
      {"1 5", std::nullopt},
      {"1\u00a05", std::nullopt},
      {"6,5", std::nullopt},
      {"1,000", std::nullopt},
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"\u22121", std::nullopt},
      {"1d", std::nullopt},
      {"abc", std::nullopt},
      {"nan(1)", std::nullopt},
      {"1\xff", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parse_number(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextParseNumber, NanInAnyCaseAndSign) {
  for (const char* text : {"nan", "NaN", "NAN", "-nan", "+nan", " nan "}) {
    const std::optional<double> value = parse_number(text);
    // Stops the test here on a rejected text, as the next line dereferences the optional.
    ASSERT_TRUE(value.has_value()) << text;
    EXPECT_TRUE(std::isnan(*value)) << text;
  }
  EXPECT_EQ(parse_number("nana"), std::nullopt);
}

TEST(TextParseNumber, RoundsCorrectly) {
  // Doubles around 2^53 = 9007199254740992 and above are 2 apart, so ...993 is a tie that goes to
  // ...992, and ...995 one that goes to ...996. A single 1 far behind the point lifts ...993 over
  // the tie, to ...994. At the bottom, 3e-324 is more than half the smallest denormal (about
  // 4.94e-324) and rounds up to it.
  const std::vector<NumberCase> cases = {
      {"0.1", 0.1},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      // Below half an ulp past the largest double, it still rounds down.
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"3e-324", std::numeric_limits<double>::denorm_min()},
      // 9007199254740993 lies halfway between two doubles: the even one wins.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740995", 9007199254740996.0},
      // Many digits still decide the rounding.
      {"9007199254740993.0000000000000000000000000001", 9007199254740994.0},
      {"0.30000000000000000000000000000000000000000000000001", 0.3},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parse_number(c.text), c.expected) << c.text;
  }
}

TEST(TextParseNumber, OverflowGivesInfinityAndUnderflowZeroOfTheSign) {
  // The size of the value decides, not the exponent as written: "0.001e312" is 1e309 and
  // overflows, "1000e-330" is 1e-327 and vanishes. Zero digits stay zero under any exponent, even
  // one too long for an integer type. 2e-324 is under half the smallest denormal, so it becomes
  // zero and keeps its sign.
  const std::vector<NumberCase> cases = {
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1.8e308", kInf},
      {"1e999999999999999999999", kInf},
      {"-1e+999999999999999999999", -kInf},
      {"123456789e308", kInf},
      {"0.001e312", kInf},
      {"1e-999999999999", 0.0},
      {"2e-324", 0.0},
      {"-2e-324", -0.0},
      {"1e-400", 0.0},
      {"1000e-330", 0.0},
      {"0.0001e-321", 0.0},
      {"0e999999999999999999999", 0.0},
      {"0.0e-999999999999", 0.0},
      {"-0", -0.0},
  };
  for (const NumberCase& c : cases) {
    const std::optional<double> value = parse_number(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(*value, *c.expected) << c.text;
    // Since -0.0 == 0.0, only the sign bit shows whether an underflow kept its minus.
    EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected)) << c.text;
  }
}

// Short numerals without sign-less surprises take a quick road; every one of
// these must read exactly as the general reading does, at the edges of that
// road too (15 digits, one point, one sign).
TEST(TextParseNumber, ReadsShortPlainNumeralsExactly) {
  // The rows step over the 15-digit edge. At 17 digits, 9.9999999999999999 lies only 1e-16 below
  // ten, while the next double down is about 1.8e-15 away, so it reads as 10.0. Leading zeros
  // lengthen a numeral without changing its value, as in the 20-character form of 1. Malformed
  // short texts must be rejected here as well.
  const std::vector<NumberCase> cases = {
      {"9.99999999999999", 9.99999999999999},       // 15 digits
      {"9.999999999999999", 9.999999999999999},     // 16
      {"9.9999999999999999", 10.0},                 // 17: rounds up to ten
      {"-9.9999999999999999", -10.0},
      {"999999999999999", 999999999999999.0},
      {"9999999999999999", 9999999999999999.0},
      {"99999999999999999", 1e17},
      {"0.000000000000001", 1e-15},
      {"0.0000000000000001", 1e-16},
      {"00000000000000000001", 1.0},
      {"123456789.012345", 123456789.012345},
      {"0.3", 0.3},
      {"-0.5", -0.5},
      {"+.25", 0.25},
      {"7.", 7.0},
      {"1.5.", std::nullopt},
      {"1..5", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {".", std::nullopt},
      {"-.", std::nullopt},
      {"1-", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parse_number(c.text), c.expected) << c.text;
  }
  // The table above compares with == and could not notice a lost minus on zero, so the sign bit is
  // tested separately.
  for (const char* zero : {"-0", "-0.0", "-.0", "-000"}) {
    const std::optional<double> value = parse_number(zero);
    ASSERT_TRUE(value.has_value()) << zero;
    EXPECT_EQ(*value, 0.0) << zero;
    EXPECT_TRUE(std::signbit(*value)) << zero;
  }
  EXPECT_FALSE(std::signbit(*parse_number("+0")));
}

TEST(TextParseNumber, HandlesVeryLongNumerals) {
  // Pasted runs of digits go through the exact path, not a shortcut.
  std::string digits = "1";
  // The value is 1e100000, far past the largest double; the next check is the mirror case,
  // 1e-100001, which underflows to zero.
  digits.append(100000, '0');
  EXPECT_EQ(parse_number(digits), kInf);
  EXPECT_EQ(parse_number("0." + std::string(100000, '0') + "1"), 0.0);
  std::string grouped = "1";
  // Ten thousand groups of three zeros make 1e30000, so the underscores must be handled at length
  // too.
  for (int i = 0; i < 10000; ++i) grouped += "_000";
  EXPECT_EQ(parse_number(grouped), kInf);
}

// Shared by the format_shortest and format_integer tables; expected also labels a failure.
struct FormatCase {
  double value;
  std::string expected;
};

TEST(TextFormatShortest, WritesTheShortestRoundTripText) {
  // Plain notation runs from 0.0001 up to just below 1e16, and whole numbers get ".0" there.
  // Outside that range an exponent with a sign and at least two digits is used, as in "1e-05", and
  // a one-digit mantissa gets no ".0". The digits are the fewest that read back as the same
  // double: 0.1 + 0.2 needs 17, the smallest denormal only "5e-324".
  const std::vector<FormatCase> cases = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {10.0, "10.0"},
      {100.25, "100.25"},
      {123456789012345.6, "123456789012345.6"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {-1e16, "-1e+16"},
      {1.5e16, "1.5e+16"},
      {1e22, "1e+22"},
      {1e100, "1e+100"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1e-05"},
      {1.5e-5, "1.5e-05"},
      {-1.5e-5, "-1.5e-05"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::nan(""), "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(format_shortest(c.value), c.expected) << c.expected;
  }
}

TEST(TextFormatShortest, ReadsBackAsTheSameValue) {
  // NaN is left out, because it would compare unequal even after a correct round trip.
  for (double value : {0.1, 2.0 / 3.0, 1e-7, 123.456, 5e-324, 1.7976931348623157e308, 4.35e15,
                       -7.0e-5}) {
    EXPECT_EQ(parse_number(format_shortest(value)), value) << format_shortest(value);
  }
}

struct FixedCase {
  double value;
  int decimals;
  std::string expected;
};

TEST(TextFormatFixed, RoundsTheExactValueTiesToEven) {
  // Rounding looks at the stored binary value. 0.25 and 0.125 are exact, so they are true ties and
  // go to the even digit: "0.2" and "0.12". 2.675 is stored slightly below its decimal form and
  // gives "2.67". A negative value that rounds to zero keeps its minus, while NaN loses its sign,
  // and neither NaN nor infinity gets decimals.
  const std::vector<FixedCase> cases = {
      {0.0, 1, "0.0"},
      {1.0, 1, "1.0"},
      {7.0, 0, "7"},
      {0.25, 1, "0.2"},
      {0.75, 1, "0.8"},
      {0.35, 1, "0.3"},  // the double written 0.35 lies below it
      {0.45, 1, "0.5"},  // and the one written 0.45 above
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.675, 2, "2.67"},
      {1.25, 1, "1.2"},
      {1.35, 1, "1.4"},
      {1.96, 1, "2.0"},
      {9.96, 1, "10.0"},
      {12.5 * 3, 2, "37.50"},
      {1.333 * 3, 2, "4.00"},
      {1e20, 1, "100000000000000000000.0"},
      {1e-7, 3, "0.000"},
      {0.1, 20, "0.10000000000000000555"},
      {-1.25, 1, "-1.2"},
      {-0.04, 1, "-0.0"},
      {-0.0, 1, "-0.0"},
      {-0.0, 2, "-0.00"},
      {-1e-300, 2, "-0.00"},
      {std::nan(""), 1, "nan"},
      {-std::nan(""), 2, "nan"},
      {kInf, 1, "inf"},
      {-kInf, 2, "-inf"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected)
        << c.expected << " (" << c.decimals << ")";
  }
}

TEST(TextFormatFixed, WritesAllDigitsOfTheLargestDouble) {
  const std::string text = format_fixed(-std::numeric_limits<double>::max(), 2);
  // One character for the minus, 309 integer digits and three for ".00" make 313, so the output
  // must not be cut to a small fixed buffer.
  EXPECT_EQ(text.size(), 1 + 309 + 3);
  EXPECT_EQ(text.substr(0, 8), "-1797693");
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

TEST(TextFormatInteger, WritesEveryDigit) {
  // No exponent appears at any size, and negative zero is written "0", unlike in the other two
  // formatters. The digits are those of the stored double: the literal 9007199254740993.0 already
  // becomes ...992 when compiled, and 1e23 is really 99999999999999991611392.
  const std::vector<FormatCase> cases = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-416.0, "-416"},
      {9007199254740993.0, "9007199254740992"},
      {1e20, "100000000000000000000"},
      {-1e20, "-100000000000000000000"},
      {1e23, "99999999999999991611392"},
      {std::numeric_limits<double>::max(),
       "1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895"
       "5863276687817154045895351438246423432132688946418276846754670353751698604991057655128207"
       "6245490090389328944075868508455133942304583236903222948165808559332123348274797826204144"
       "723168738177180919299881250404026184124858368"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(format_integer(c.value), c.expected) << c.expected;
  }
}

}  // namespace
}  // namespace quorvel::text
