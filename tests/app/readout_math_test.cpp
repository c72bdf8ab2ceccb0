// The readout arithmetic, one table per rule.
#include "app/readout_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "storage/json.h"

namespace quorvel::app {
namespace {

// Infinities can stand in the tables because they compare equal to themselves. NaN equals nothing,
// itself included, so a NaN result of type double is checked with std::isnan after its table,
// while functions that return text can list "nan" as an ordinary expected string.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Three outcomes are kept apart: a readable number of at least 1 passes through, a smaller one is
// raised to 1, and unreadable text gives the fallback. The non-finite values split: "nan" and
// "-inf" end at 1 like any number that is too low, but positive infinity gives the fallback, also
// when it comes from overflow, as in "1e999".
TEST(EntryNumber, ReadsTextsAsNumbersOfAtLeastOne) {
  struct Case {
    std::string text;
    // Varied between 8 and 10, so that a row such as "abc" shows the result following the argument
    // and not a built-in default.
    double fallback;
    double expected;
  };
  // An underscore is accepted only singly and between digits: "6_0" reads as 60, while "1__0",
  // "_6" and "6_" make the whole text unreadable. No readable prefix is salvaged either: "6,5"
  // gives 8, not 6.
  const std::vector<Case> cases = {
      {"6", 8, 6},
      {" 6 ", 8, 6},
      {"\t6\n", 8, 6},
      {"6.5", 8, 6.5},
      {"1.0000001", 8, 1.0000001},
      {"1", 8, 1},
      {"0.5", 8, 1},
      {"0", 8, 1},
      {"-3", 8, 1},
      {"nan", 8, 1},
      {"-inf", 8, 1},
      {"-1e999", 8, 1},
      {"inf", 8, 8},
      {"Infinity", 10, 10},
      {"1e999", 8, 8},
      {"abc", 8, 8},
      {"abc", 10, 10},
      {"", 8, 8},
      {"   ", 10, 10},
      {"1e1", 8, 10},
      {"6_0", 8, 60},
      {"1_000.5", 8, 1000.5},
      {"1__0", 8, 8},
      {"_6", 8, 8},
      {"6_", 8, 8},
      {"6,5", 8, 8},
      {"0x10", 8, 8},
      {"\uff16", 8, 6},    // full-width six
      {"\u0666", 8, 6},    // Arabic-Indic six
      {"\u00a06", 8, 6},   // a blank above U+007F counts as a space
      {"\u001c6", 8, 8},   // U+001C is not ignored at the ends
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entry_number(c.text, c.fallback), c.expected) << '"' << c.text << '"';
  }
}

// Whether a value is whole is decided before rounding, so 1.96 becomes "2.0" and not "2". Rounding
// works on the exact double, with true ties going to the even digit. A negative value that rounds
// to zero keeps its sign, as -0.04 does, but negative zero itself is whole and prints as "0".
TEST(FmtCount, IntegralValuesWithoutPointOthersWithOneDecimal) {
  struct Case {
    double val;
    std::string expected;
  };
  // The rows of 1e20 lie beyond the range of a 64-bit integer, so whole values cannot be formatted
  // by way of a cast to long long.
  const std::vector<Case> cases = {
      {3, "3"},
      {-3, "-3"},
      {0.0, "0"},
      {-0.0, "0"},
      {2.0, "2"},
      {1e20, "100000000000000000000"},
      {-1e20, "-100000000000000000000"},
      {1.5, "1.5"},
      {-0.5, "-0.5"},
      {1.96, "2.0"},  // the same quantity as 2, shown with its point
      {0.25, "0.2"},  // exact ties go to the even digit
      {0.75, "0.8"},
      {1.25, "1.2"},
      {1.35, "1.4"},  // the double 1.35 lies above the tie
      {0.15, "0.1"},  // the double 0.15 lies below the tie
      {-0.04, "-0.0"},
      {-0.25, "-0.2"},
      {1e15 + 0.5, "1000000000000000.5"},
      {kNaN, "nan"},
      {-kNaN, "nan"},
      {kInf, "inf"},
      {-kInf, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmt_count(c.val), c.expected) << c.val;
  }
}

// The expected values are double literals compared exactly, so the result must be the double
// nearest to the two-place decimal. Multiplying by 100 first would turn the largest double into
// infinity, which is why that value has to come back unchanged.
TEST(RoundTrueCount, NearestTwoPlaceDecimalOfTheExactValue) {
  struct Case {
    double tc;
    double expected;
  };
  const std::vector<Case> cases = {
      {0.125, 0.12},   // exact tie, even digit
      {0.375, 0.38},   // exact tie, even digit
      {-0.125, -0.12},
      {2.675, 2.67},   // the double lies below 2.675
      {1.005, 1.0},    // the double lies below 1.005
      {0.115, 0.12},   // the double lies above 0.115
      {1.999, 2.0},
      {1.96, 1.96},
      {1.7169811320754718, 1.72},
      {0.0, 0.0},
      {1e300, 1e300},  // too big for a scaled-by-100 shortcut
      {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()},
      {5e-324, 0.0},
      {kInf, kInf},
      {-kInf, -kInf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_true_count(c.tc), c.expected) << c.tc;
  }
  EXPECT_TRUE(std::isnan(round_true_count(kNaN)));
}

// Length is counted in characters, not bytes: "B" with an Arabic-Indic two is two characters and
// gives 2. Whatever misses the pattern gives level 1 and no error, be it a wrong length, a zero, a
// non-digit or ill-formed text.
TEST(TrueCountLevel, SecondOfTwoCharactersWhenADigitOneToNine) {
  struct Case {
    std::string cc_type;
    int expected;
  };
  const std::vector<Case> cases = {
      {"B1", 1},
      {"B2", 2},
      {"b2", 2},
      {"X9", 9},
      {"U3", 3},          // the level ignores the first character
      {"BX", 1},
      {"B0", 1},
      {"B", 1},
      {"", 1},
      {"B22", 1},
      {"2", 1},
      {"B\u0662", 2},     // Arabic-Indic two
      {"B\uff12", 2},     // full-width two
      {"B\u096f", 9},     // Devanagari nine
      {"\u00e93", 3},     // two characters, four bytes
      {"B\u00b2", 1},     // superscript two is no decimal digit
      {"B\u0660", 1},     // Arabic-Indic zero
      {"B\xff", 1},       // ill-formed UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(true_count_level(c.cc_type), c.expected) << '"' << c.cc_type << '"';
  }
}

// The count is divided by the level and by the decks left, then rounded to two places. For 7,
// "B1", 6 decks and 100 cards: 312 - 100 = 212 cards are left, 212 / 52 is about 4.077 decks, and
// 7 / 4.077 gives 1.72. A type starting with U or u has no true count, nor has a shoe with no
// cards left.
TEST(TrueCount, DividesByLevelAndDecksRemaining) {
  struct Case {
    double running_count;
    std::string cc_type;
    double decks;
    long long cards_counted;
    std::optional<double> expected;
    // Formatting starts from the value already rounded to two places: 4 / 9 / 8 is about 0.056,
    // which becomes 0.06 and is shown as "0.1".
    std::string shown;  // fmt_count of the result, "N/A" for none
  };
  const std::vector<Case> cases = {
      {7, "B1", 6, 100, 1.72, "1.7"},
      {7, "B2", 6, 100, 0.86, "0.9"},
      {5, "B1", 6, 52, 1.0, "1"},
      {-0.5, "H3", 8, 0, -0.02, "-0.0"},
      {40, "B1", 8, 0, 5.0, "5"},   // first card: 416 / 52 = 8, not 415 / 52
      {0, "B1", 8, 0, 0.0, "0"},
      {4, "B2", 8, 0, 0.25, "0.2"},
      {4, "b2", 8, 0, 0.25, "0.2"},
      {4, "BX", 8, 0, 0.5, "0.5"},
      {4, "B0", 8, 0, 0.5, "0.5"},
      {4, "B", 8, 0, 0.5, "0.5"},
      {4, "", 8, 0, 0.5, "0.5"},
      {4, "X1", 8, 0, 0.5, "0.5"},
      {4, "B9", 8, 0, 0.06, "0.1"},
      {-16, "U1", 8, 0, std::nullopt, "N/A"},
      {4, "u1", 8, 0, std::nullopt, "N/A"},
      {4, "Uston", 8, 0, std::nullopt, "N/A"},
      {6, "B1", 1.5, 26, 6.0, "6"},  // 78 - 26 cards left
      {1, "B1", 1.5, 77, 52.0, "52"},
      {1, "B1", 1.5, 78, std::nullopt, "N/A"},
      {1, "B1", 2.7, 140, 130.0, "130"},  // 0.4 cards left: not truncated
      {1, "B1", 8, 416, std::nullopt, "N/A"},
      {1, "B1", 8, 500, std::nullopt, "N/A"},
      {5, "B1", 1e307, 0, 0.0, "0"},  // no finite shoe: nothing is left to divide
      {kInf, "B1", 8, 0, kInf, "inf"},
  };
  for (const Case& c : cases) {
    const std::optional<double> tc = true_count(c.running_count, c.cc_type, c.decks, c.cards_counted);
    // The optionals are compared whole, so an expected nullopt fails against any number, zero
    // included.
    EXPECT_EQ(tc, c.expected) << c.running_count << ' ' << c.cc_type << ' ' << c.decks << ' '
                              << c.cards_counted;
    EXPECT_EQ(tc ? fmt_count(*tc) : "N/A", c.shown);
  }
  EXPECT_TRUE(std::isnan(*true_count(kNaN, "B1", 8, 0)));
}

// The limit is not rounded: at 2.7 decks it is 4 * 2.7 + 1 = 11.8, so 12 turns insurance on and 11
// does not. The 11 also tells this rule from "more than 4 * decks", since 10.8 would let it pass.
TEST(InsuranceOn, FromFourTimesDecksPlusOne) {
  struct Case {
    long long insurance_count;
    double decks;
    bool expected;
  };
  const std::vector<Case> cases = {
      {33, 8, true}, {32, 8, false}, {25, 6, true}, {24, 6, false}, {7, 1.5, true},
      {6, 1.5, false}, {5, 1, true}, {4, 1, false}, {12, 2.7, true}, {11, 2.7, false},
      {-20, 1, false}, {1000, 1e308, false},  // 4 * decks overflows: never on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(insurance_on(c.insurance_count, c.decks), c.expected)
        << c.insurance_count << " at " << c.decks;
  }
}

// There are three tiers: one deck, exactly two decks, and everything else, so 1.5 decks bets like
// 6. In that last tier a count of 16 gives 8 and 15.5 gives 6; 12 gives 6 and 11.9 gives 4.
// Negative zero counts as zero and gives 2, and NaN reaches no threshold and gives 1.
TEST(BetMultiplier, FirstThresholdReachedInTheDeckTier) {
  // Each threshold and a value just below it.
  const std::vector<double> rcs = {100, 16, 15.5, 12, 11.9, 8, 7, 6, 5, 4, 3, 2, 1.5, 0, -0.0,
                                   -0.5, -16, kInf, -kInf, kNaN};
  struct Case {
    std::string decks_text;  // read as the Decks entry reads it
    // One multiplier for each entry of rcs, matched by position; a count added there needs a new
    // number in every row.
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"1", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 1, 1, 4, 1, 1}},
      {"1.0", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 1, 1, 4, 1, 1}},
      {"0.5", {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 2, 2, 1, 1, 4, 1, 1}},
      {"2", {6, 6, 6, 6, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 1, 1, 6, 1, 1}},
      {"2.0", {6, 6, 6, 6, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 1, 1, 6, 1, 1}},
      {"1.5", {8, 8, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 8, 1, 1}},
      {"2.5", {8, 8, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 8, 1, 1}},
      {"6", {8, 8, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 8, 1, 1}},
      {"abc", {8, 8, 6, 6, 4, 4, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 8, 1, 1}},  // 8 decks
  };
  for (const Case& c : cases) {
    // The loop below indexes both vectors with the same i, so a row that is too short must stop
    // the test before it is read past its end.
    ASSERT_EQ(c.expected.size(), rcs.size()) << c.decks_text;
    // Going through entry_number puts "0.5" in the one-deck tier, because it is raised to 1, and
    // "abc" in the last tier through the fallback.
    const double decks = entry_number(c.decks_text, DECKS_FALLBACK);
    for (std::size_t i = 0; i < rcs.size(); ++i) {
      EXPECT_EQ(bet_multiplier(decks, rcs[i]), c.expected[i])
          << "decks " << c.decks_text << ", rc " << rcs[i];
    }
  }
}

// The product decides the format, not the unit: 1234567.5 x 2 is whole and loses its decimals,
// while 12.5 x 3 = 37.5 needs two. A product that overflows is shown as "$inf".
TEST(BetText, WholeDollarsOrTwoDecimals) {
  struct Case {
    double unit;
    int multiplier;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {10, 1, "$10"},
      {10, 2, "$20"},
      {10, 3, "$30"},
      {10, 4, "$40"},
      {10, 6, "$60"},
      {10, 8, "$80"},
      {12.5, 3, "$37.50"},
      {1.333, 3, "$4.00"},  // 3.999: not whole, so two decimals
      {2.5, 1, "$2.50"},
      {1.125, 1, "$1.12"},  // exact tie, even digit
      {1.375, 1, "$1.38"},
      {1.005, 1, "$1.00"},  // the double lies below 1.005
      {1234567.5, 2, "$2469135"},
      {1234567.25, 1, "$1234567.25"},  // no digit grouping
      {1e20, 8, "$800000000000000000000"},
      {1e308, 8, "$inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bet_text(c.unit, c.multiplier), c.expected) << c.unit << " x " << c.multiplier;
  }
}

// Chains the three functions from typed text to the amount shown: "8" decks at a count of 6 gives
// multiplier 3, and 3 x 12.5 becomes "$37.50".
TEST(BetText, FromEntriesAndRunningCount) {
  struct Case {
    std::string decks_text;
    std::string unit_text;
    double rc;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"1", "10", 2, "$40"},    {"2", "10", 7, "$40"},   {"6", "10", 12, "$60"},
      {"1", "10", -1, "$10"},   {"2", "10", -1, "$10"},  {"6", "10", -1, "$10"},
      {"8", "", 16, "$80"},     {"8", "12.5", 6, "$37.50"},
  };
  for (const Case& c : cases) {
    const double unit = entry_number(c.unit_text, UNIT_FALLBACK);
    const double decks = entry_number(c.decks_text, DECKS_FALLBACK);
    EXPECT_EQ(bet_text(unit, bet_multiplier(decks, c.rc)), c.expected)
        << c.decks_text << " decks, unit " << c.unit_text << ", rc " << c.rc;
  }
}

// Here the fraction of a card is dropped: 2.7 * 52 = 140.4 gives 140, whereas the true count above
// still divides by the remaining 0.4.
TEST(ShoeTotal, IntegerPartOfDecksTimes52) {
  struct Case {
    double decks;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {8, "416"},
      {6, "312"},
      {1, "52"},
      {1.5, "78"},
      {2.7, "140"},
      {1e20, "5200000000000000000000"},
      {1e307, std::nullopt},  // decks * 52 overflows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shoe_total_digits(c.decks), c.expected) << c.decks;
    // The text and the numeric form must agree on when a shoe has no finite total, so that a
    // caller can test either one.
    EXPECT_EQ(shoe_total(c.decks).has_value(), c.expected.has_value()) << c.decks;
  }
  EXPECT_EQ(shoe_total(2.7), 140.0);

  // The largest finite shoes keep every digit.
  const std::optional<std::string> huge = shoe_total_digits(3e306);
  ASSERT_TRUE(huge.has_value());
  // 3e306 * 52 is about 1.56e308, a number of 309 digits. Only the leading digits are compared,
  // since 3e306 has no exact double and the tail depends on the nearest one.
  EXPECT_EQ(huge->size(), 309u);
  EXPECT_EQ(huge->substr(0, 3), "156");
}

// The texts follow Python's notation. A string on its own is returned unchanged, but inside a list
// or object it is quoted and escaped. Single quotes are the normal choice; a text holding only
// single quotes gets double ones, and one holding both kinds keeps single quotes with the inner
// one escaped.
TEST(SettingText, StoredValueAsEntryText) {
  using storage::Json;
  using storage::JsonArray;
  using storage::JsonInteger;
  using storage::JsonObject;

  JsonObject one_member;
  one_member.set("k", Json(2));
  JsonObject two_members;
  // "b" is stored before "a" so that output sorted by key would fail; the nested list shows that
  // the conversion recurses into members.
  two_members.set("b", Json(true));
  two_members.set("a", Json(JsonArray{Json(6.5), Json(nullptr)}));

  struct Case {
    Json value;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Json("6"), "6"},
      {Json(" 6 "), " 6 "},
      {Json(""), ""},
      {Json(JsonInteger{"6"}), "6"},
      {Json(JsonInteger{"-12"}), "-12"},
      {Json(JsonInteger{"123456789012345678901"}), "123456789012345678901"},
      {Json(6.5), "6.5"},
      {Json(6.0), "6.0"},
      {Json(1e16), "1e+16"},
      {Json(1.5e-5), "1.5e-05"},
      {Json(kNaN), "nan"},
      {Json(kInf), "inf"},
      {Json(-kInf), "-inf"},
      {Json(true), "True"},
      {Json(false), "False"},
      {Json(nullptr), "None"},
      {Json(JsonArray{Json("a"), Json(1)}), "['a', 1]"},
      {Json(JsonArray{}), "[]"},
      {Json(one_member), "{'k': 2}"},
      {Json(JsonObject{}), "{}"},
      {Json(two_members), "{'b': True, 'a': [6.5, None]}"},  // stored member order
      {Json(JsonArray{Json("it's")}), "[\"it's\"]"},
      {Json(JsonArray{Json("'\"")}), "['\\'\"']"},
      {Json(JsonArray{Json("a\tb\nc\\\x01")}), "['a\\tb\\nc\\\\\\x01']"},
      {Json(JsonArray{Json("\u00e9")}), "['\u00e9']"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(setting_text(c.value), c.expected);
  }
}

}  // namespace
}  // namespace quorvel::app
