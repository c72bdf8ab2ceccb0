/*
 * Pins down, by exact comparison, the messages that validate_text gives for a strategy text. Each
 * test lists texts with the messages expected for them and passes the list to expect_messages,
 * which runs them through one StrategyManager. Together the cases fix an order of checks within a
 * line: field count, then name, type and level, each ending the line at its first fault, and last
 * the cards, where every bad one is reported. A faulty line does not stop the lines after it.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "storage/strategy_manager.h"
#include "strategy_home_fixture.h"

namespace quorvel::storage {
namespace {

using Messages = std::vector<std::string>;

// Characters that would run into a following hex escape's digits.
const std::string EN_DASH = "\xE2\x80\x93";
const std::string NBSP = "\xC2\xA0";
const std::string NON_BREAKING_HYPHEN = "\xE2\x80\x91";
const std::string MINUS_SIGN = "\xE2\x88\x92";
const std::string FULLWIDTH_B = "\xEF\xBC\xA2";
// Kept apart from the text after it because "\x1F1" would be read as one escape with the value
// 0x1F1, not as this byte followed by the digit 1.
const std::string UNIT_SEPARATOR = "\x1F";

// Starts at the colon so that a test can put its own line number in front. The range holds an en
// dash, so a plain hyphen in the validator's wording would fail the comparison.
const std::string TYPE_MESSAGE = ": type must be B1" + EN_DASH + "U5 (e.g. U1, B2)";
const std::string LEVEL_MESSAGE = ": level must be 1" + EN_DASH + "5";

// Cards count from 1 at the third field, so card 10 is field 12.
std::string numeric(int line, int card) {
  return "Line " + std::to_string(line) + ": card " + std::to_string(card) + " must be numeric";
}
std::string range(int line, int card) {
  return "Line " + std::to_string(line) + ": card " + std::to_string(card) +
         " value must be between -9 and 9";
}
// A line with the given name, type and cards, joined as written.
std::string line_of(std::string_view name, std::string_view type, std::string_view cards) {
  // Nothing is escaped or counted: a line reaches the required 12 fields only when cards holds ten
  // values, and line_of("", "B1", "1") has 3.
  return std::string(name) + "," + std::string(type) + "," + std::string(cards);
}

struct Case {
  std::string text;
  Messages expected;
};

void expect_messages(const std::vector<Case>& cases) {
  StrategyManager manager;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares the whole list, so a missing, extra or reordered message fails too. EXPECT lets the
    // remaining cases run, and the trace above names the text at fault.
    EXPECT_EQ(manager.validate_text(c.text), c.expected);
  }
}

TEST_F(StrategyHomeTest, ValidTextsGiveNoMessages) {
  expect_messages({
      {"", {}},
      {"# comment\n\n  \t\n   # indented comment, with commas\n\xE3\x80\x80\n", {}},
      {"Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1", {}},
      {"  Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\t\n", {}},
      {"Hi-Lo , B1 ,\t-1, 1 ,1,1,1,1,0,0,0, -1 ", {}},
      {"\xC2\xA0Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\xE2\x80\x80", {}},
      // Duplicates and built-in names are nobody's business here.
      {"Red Seven,U1,-1,1,1,1,1,1,0.5,0,0,-1\nRed Seven,U1,-1,1,1,1,1,1,0.5,0,0,-1\n", {}},
      {std::string(detail::DEFAULT_STRATEGIES_TXT), {}},
  });
}

TEST_F(StrategyHomeTest, FieldCountIsCheckedFirstAndAlone) {
  // The first line also has an empty name, a bad type and letters for cards, yet only its count is
  // reported. A trailing comma opens one more empty field, which makes 13.
  expect_messages({
      {",X9,a,b,c,d,e,f,g,h,i", {"Line 1: expected 12 fields, got 11"}},
      {"Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1,", {"Line 1: expected 12 fields, got 13"}},
      {"just words", {"Line 1: expected 12 fields, got 1"}},
      {",,,,,,,,,,,,,,,,,,,", {"Line 1: expected 12 fields, got 20"}},
  });
}

TEST_F(StrategyHomeTest, NameThenTypeThenLevelStopTheLine) {
  expect_messages({
      {line_of(" \t", "X", "a,a,a,a,a,a,a,a,a,a"), {"Line 1: strategy name cannot be blank"}},
      {line_of(NBSP, "B1", "1,1,1,1,1,1,1,1,1,1"), {"Line 1: strategy name cannot be blank"}},
      {line_of("N", "B7", "a,a,a,a,a,a,a,a,a,a"), {"Line 1" + LEVEL_MESSAGE}},
      {line_of("N", "Q", "a,a,a,a,a,a,a,a,a,a"), {"Line 1" + TYPE_MESSAGE}},
  });
}

TEST_F(StrategyHomeTest, TypeIsALetterAndOneAsciiDigit) {
  const std::string cards = "1,1,1,1,1,1,1,1,1,1";
  std::vector<Case> cases;
  for (const std::string_view type : {"b3", "u5", "B1", "U2", " U4\t"}) {
    cases.push_back({line_of("N", type, cards), {}});
  }
  // A valid letter with one ASCII digit outside 1 to 5 gets the level message; B12, with two
  // digits, gets the type message below.
  for (const std::string_view type : {"B0", "U6", "b9", "u0"}) {
    cases.push_back({line_of("N", type, cards), {"Line 1" + LEVEL_MESSAGE}});
  }
  for (const std::string_view type : {"B", "B12", "X1", "Bx", "", "U 1", "1B",
                                      "B\xC2\xB2",         // superscript two
                                      "B\xD9\xA1",         // Arabic-Indic digit one
                                      "B\xE2\x91\xA0",     // circled digit one
                                      "B\xEF\xBC\x91"}) {  // fullwidth digit one
    cases.push_back({line_of("N", type, cards), {"Line 1" + TYPE_MESSAGE}});
  }
  for (const std::string& type : {FULLWIDTH_B + "1", "B" + EN_DASH}) {
    cases.push_back({line_of("N", type, cards), {"Line 1" + TYPE_MESSAGE}});
  }
  expect_messages(cases);
}

TEST_F(StrategyHomeTest, EveryCardIsCheckedInOrder) {
  // An underscore may stand between digits: 1_0e-1 is 1 and passes, 1_0 is 10 and is out of range,
  // 1__0 is not numeric. Infinities and NaN count as numbers, so they get the range message.
  expect_messages({
      {line_of("N", "B1", " -1 ,+0.5,.5,5.,1e0,-9.99,9.5," + NBSP + "0,-0,1_0e-1"), {}},
      {line_of("N", "B1", "10,-10,1e1,1_0,inf,-infinity,nan,NAN,-nan,+Inf"),
       {range(1, 1), range(1, 2), range(1, 3), range(1, 4), range(1, 5), range(1, 6), range(1, 7),
        range(1, 8), range(1, 9), range(1, 10)}},
      {line_of(
           "N", "B1",
           ",1 5,0x1,1__0,\xC2\xBD,1" + NON_BREAKING_HYPHEN + "1,1e,--1,1.2.3," + MINUS_SIGN + "1"),
       {numeric(1, 1), numeric(1, 2), numeric(1, 3), numeric(1, 4), numeric(1, 5), numeric(1, 6),
        numeric(1, 7), numeric(1, 8), numeric(1, 9), numeric(1, 10)}},
      {line_of("N", "B1", "a,1,1,12,1,1,1,1,1,b"), {numeric(1, 1), range(1, 4), numeric(1, 10)}},
      // Card fields are not trimmed: U+001F is a blank but no number may hold it.
      {line_of("N", "B1", "1," + UNIT_SEPARATOR + "1,1,1,1,1,1,1,1,1"), {numeric(1, 2)}},
  });
}

TEST_F(StrategyHomeTest, LinesAreNumberedByTextLines) {
  const std::string bad = "Bad,B1,1,1";
  // Comments and empty lines give no message but still advance the number. "\r\n" is one break,
  // while a lone "\r", U+2028, U+0085 and U+001D each end a line as well.
  expect_messages({
      {"# one\n# two\n\n" + bad, {"Line 4: expected 12 fields, got 4"}},
      {"\n\n\n\n\n\n\n\n\n" + bad + "\n", {"Line 10: expected 12 fields, got 4"}},
      {bad + "\r\n" + bad + "\r" + bad,
       {"Line 1: expected 12 fields, got 4", "Line 2: expected 12 fields, got 4",
        "Line 3: expected 12 fields, got 4"}},
      // A form feed ends a line, also in the middle of a strategy.
      {"Hi-Lo,B1,-1,1,1,1\f1,1,0,0,0,-1",
       {"Line 1: expected 12 fields, got 6", "Line 2: expected 12 fields, got 6"}},
      {"x\xE2\x80\xA8y\xC2\x85z\x1Dw",
       {"Line 1: expected 12 fields, got 1", "Line 2: expected 12 fields, got 1",
        "Line 3: expected 12 fields, got 1", "Line 4: expected 12 fields, got 1"}},
      {line_of("N", "B1", "1,1,1,1,1,1,1,1,1,x") + "\n\n" + line_of("", "B1", "1") + "\n" +
           line_of("M", "U9", "1,1,1,1,1,1,1,1,1,1"),
       {numeric(1, 10), "Line 3: expected 12 fields, got 3", "Line 4" + LEVEL_MESSAGE}},
  });
}

}  // namespace
}  // namespace quorvel::storage
