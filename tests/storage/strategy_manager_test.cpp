/*
 * Tests StrategyManager and the default strategy text it ships. Construction creates, replaces or
 * repairs strategies.txt; afterwards load(), list_custom() and get_text() read the file again on
 * each call, and save_text() rewrites it. Because of that, many tests build the manager first,
 * over the default file, and put their own content in place afterwards, while the start-up tests
 * write the file first. Failures while starting or saving reach the caller as exceptions, whereas
 * failures while reading later give an empty result or the default text.
 */
#include "storage/strategy_manager.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "strategy_home_fixture.h"
#include "support/as_other_user.h"

namespace quorvel::storage {
namespace {

using Values = std::array<double, 10>;

// Differs from the corrected line in the value for card 6, which is 2 here and 1 there. Type B
// means balanced, so a full deck should sum to zero: with four cards per rank and sixteen of value
// ten, the corrected line gives 4 * 8 - 16 * 2 = 0, and this one gives 4.
constexpr std::string_view FAULTY_HI_OPT_II = "Hi-Opt II,B2,0,1,1,2,2,2,1,0,0,-2";
constexpr std::string_view FIXED_HI_OPT_II = "Hi-Opt II,B2,0,1,1,2,2,1,1,0,0,-2";
// When the file contains this text and has no strategy line, start-up replaces the file with the
// default. The match is exact in case and may fall anywhere in a line.
constexpr std::string_view PLACEHOLDER = "# Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1";

// A valid strategy line of that name, with values unlike any default line.
std::string strategy(std::string_view name) {
  // Makes twelve fields, the number a strategy line must have: name, type and ten values.
  return std::string(name) + ",U2,1,2,3,4,5,-5,-4,-3,-2,-1\n";
}
// The ten values that strategy() writes, as load() should return them; the two must be changed
// together.
constexpr Values STRATEGY_VALUES{1, 2, 3, 4, 5, -5, -4, -3, -2, -1};

// Characters that would run into a following hex escape's digits.
const std::string NBSP = "\xC2\xA0";
// U+0085, a line break for save_text() although it is neither CR nor LF.
const std::string NEXT_LINE = "\xC2\x85";
// U+0667, a decimal digit outside ASCII that the number rule accepts as 7.
const std::string ARABIC_INDIC_SEVEN = "\xD9\xA7";
// U+00BD, a character with a numeric value that is no digit, so it must not parse as a number.
const std::string VULGAR_HALF = "\xC2\xBD";
const std::string UNIT_SEPARATOR = "\x1F";

// Cuts at LF by hand, so a fault of the library splitter cannot hide here.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into text, which has to outlive the result. An LF ends a line and does not
  // start another, so "a\n" gives one line and "a\n\nb" gives three, the middle one empty.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// --- The default content ---------------------------------------------------

TEST(DefaultStrategiesText, IsTwentySixLfLinesWithTheExactHeader) {
  const std::string_view text = detail::DEFAULT_STRATEGIES_TXT;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string_view::npos);
  const std::vector<std::string_view> lines = lines_of(text);
  // Five header lines and twenty-one strategies.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "# Custom Strategies \xE2\x80\x94 Quorvel");
  EXPECT_EQ(lines[1], "# Format: Name,Type,A,2,3,4,5,6,7,8,9,10");
  EXPECT_EQ(lines[2], "#   Type = B (balanced) or U (unbalanced) + level 1-5  e.g. B1, U2");
  EXPECT_EQ(lines[3], "#   True Count is calculated for balanced (B) strategies only.");
  EXPECT_EQ(lines[4], "#   Add your own strategies below or edit these existing ones.");
  // Values are written as the table writes them, never "1.0".
  EXPECT_EQ(text.find(".0,"), std::string_view::npos);
  EXPECT_EQ(text.find(".0\n"), std::string_view::npos);
}

// Typed from the table of the default strategies, not derived from the
// constant, so a slip in either one shows.
TEST(DefaultStrategiesText, IsExactlyTheTableOfDefaultStrategies) {
  constexpr std::string_view expected_lines[] = {
      "# Custom Strategies \xE2\x80\x94 Quorvel",
      "# Format: Name,Type,A,2,3,4,5,6,7,8,9,10",
      "#   Type = B (balanced) or U (unbalanced) + level 1-5  e.g. B1, U2",
      "#   True Count is calculated for balanced (B) strategies only.",
      "#   Add your own strategies below or edit these existing ones.",
      "Canfield Expert,B1,0,0,1,1,1,1,1,0,-1,-1",
      "Canfield Master,B2,0,1,1,2,2,2,1,0,-1,-2",
      "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1",
      "Hi-Opt I,B1,0,0,1,1,1,1,0,0,0,-1",
      "Hi-Opt II,B2,0,1,1,2,2,1,1,0,0,-2",
      "KISS 2,U1,0,0.5,1,1,1,1,0,0,0,-1",
      "KISS 3,U1,-1,0.5,1,1,1,1,1,0,0,-1",
      "K-O,U1,-1,1,1,1,1,1,1,0,0,-1",
      "Mentor,B2,-1,1,2,2,2,2,1,0,-1,-2",
      "Omega II,B2,0,1,1,2,2,2,1,0,-1,-2",
      "REKO,U1,-1,1,1,1,1,1,1,0,0,-1",
      "Revere Adv. Plus-Minus,B1,0,1,1,1,1,1,0,0,-1,-1",
      "Revere Point Count,B2,-2,1,2,2,2,2,1,0,0,-2",
      "Revere RAPC,B4,-4,2,3,3,4,3,2,0,-1,-3",
      "Revere 14 Count,B4,0,2,2,3,4,2,1,0,-2,-3",
      "Silver Fox,B1,-1,1,1,1,1,1,1,0,-1,-1",
      "Unbalanced Zen 2,U2,-1,1,2,2,2,2,1,0,0,-2",
      "Uston Adv. Plus-Minus,B1,-1,0,1,1,1,1,1,0,0,-1",
      "Uston APC,B3,0,1,2,2,3,2,2,1,-1,-3",
      "Wong Halves,B3,-1,0.5,1,1,1.5,1,0.5,0,-0.5,-1",
      "Zen Count,B2,-1,1,1,2,2,2,1,0,0,-2",
  };
  // Stops the build if a row is lost or added here, before any comparison runs.
  static_assert(std::size(expected_lines) == 26);
  std::string expected;
  for (const std::string_view line : expected_lines) {
    expected += line;
    // The last row gets its LF too, so the constant must end with one.
    expected += '\n';
  }
  EXPECT_EQ(detail::DEFAULT_STRATEGIES_TXT, expected);
}

TEST(DefaultStrategiesText, EveryStrategyLineParses) {
  const std::vector<std::string_view> lines = lines_of(detail::DEFAULT_STRATEGIES_TXT);
  ASSERT_EQ(lines.size(), 26u);
  // Skips the five header lines, which are comments.
  for (std::size_t i = 5; i < lines.size(); ++i) {
    EXPECT_TRUE(detail::_parse_line(lines[i]).has_value()) << lines[i];
    // Searches from the first comma on, because names such as "Wong Halves" may hold blanks while
    // the type and values may not.
    EXPECT_EQ(lines[i].find(' ', lines[i].find(',')), std::string_view::npos)
        << "blank in " << lines[i];
  }
  // Index 9 is the fifth strategy after the five header lines.
  EXPECT_EQ(lines[9], FIXED_HI_OPT_II);
  const auto wong = detail::_parse_line(lines[24]);
  ASSERT_TRUE(wong);
  EXPECT_EQ(wong->name, "Wong Halves");
  EXPECT_EQ(wong->cc_type, "B3");
  // Halves are exact in binary, so comparing the doubles with == is sound.
  EXPECT_EQ(wong->values, (Values{-1, 0.5, 1, 1, 1.5, 1, 0.5, 0, -0.5, -1}));
}

// --- Creating, replacing and repairing the file at start-up ----------------

TEST_F(StrategyHomeTest, FirstStartCreatesFolderAndDefaultFile) {
  StrategyManager manager;
  EXPECT_TRUE(std::filesystem::is_directory(settings_dir()));
  EXPECT_EQ(STRATEGIES_FILE(), strategies_path());
  EXPECT_EQ(read_strategies(), detail::DEFAULT_STRATEGIES_TXT);
  // The names come in file order. The built-in Red Seven and Uston SS are not among them, since
  // list_custom() reports what the file holds.
  EXPECT_EQ(manager.list_custom(), (std::vector<std::string>{"Canfield Expert",
                                                             "Canfield Master",
                                                             "Hi-Lo",
                                                             "Hi-Opt I",
                                                             "Hi-Opt II",
                                                             "KISS 2",
                                                             "KISS 3",
                                                             "K-O",
                                                             "Mentor",
                                                             "Omega II",
                                                             "REKO",
                                                             "Revere Adv. Plus-Minus",
                                                             "Revere Point Count",
                                                             "Revere RAPC",
                                                             "Revere 14 Count",
                                                             "Silver Fox",
                                                             "Unbalanced Zen 2",
                                                             "Uston Adv. Plus-Minus",
                                                             "Uston APC",
                                                             "Wong Halves",
                                                             "Zen Count"}));
}

TEST_F(StrategyHomeTest, PlaceholderOnlyFileIsReplacedByDefault) {
  const std::string marker(PLACEHOLDER);
  // Each file contains the marker but no line that counts as a strategy: comments do not count,
  // nor do lines without twelve fields. The marker is found behind "## note: " as well, so it need
  // not start its line.
  const std::vector<std::string> files = {
      marker + "\n",
      "# My strategies\n\n" + marker + "\n   \n# more\n",
      // The default header with its only strategy commented out that way.
      "# Custom Strategies\n# Format: Name,Type,A,2,3,4,5,6,7,8,9,10\n" + marker + "\n",
      "# a\r\n" + marker + "\r\n",
      "## note: " + marker + " was the example\n",
      // Lines of another field count are no strategy lines.
      marker + "\nShort,B1,1,1\nno comma at all\n",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    write_strategies(file);
    StrategyManager manager;
    EXPECT_EQ(read_strategies(), detail::DEFAULT_STRATEGIES_TXT);
  }
}

TEST_F(StrategyHomeTest, FileNeedingNothingIsNotWritten) {
  // An empty file stays empty and is not filled with the defaults; these are for a missing file or
  // a placeholder. CR line ends alone are no reason to rewrite, and the faulty text with one more
  // comma has thirteen fields and is left as it is.
  const std::vector<std::string> files = {
      "",
      "# only a comment\n\n  \n",
      "no strategy here\nnor,here\n",
      // The marker is matched in exactly that case.
      "# hi-lo,b1,-1,1,1,1,1,1,0,0,0,-1\n",
      // A placeholder with a strategy line stays, wherever that line is and
      // whatever its values.
      std::string(PLACEHOLDER) + "\n" + strategy("Mine"),
      std::string(PLACEHOLDER) + "\nno comma\nShort,B1\nMine,B1,x,x,x,x,x,x,x,x,x,x\n",
      "Mine,B1,1,1,1,1,1,1,1,1,1,1\r\n# comment\r\n",
      "Old\rMac\rLine,B1,1,1,1,1,1,1,1,1,1,1\r",
      // Near misses of the faulty line are not it.
      "# " + std::string(FAULTY_HI_OPT_II) + "\n",
      std::string(FAULTY_HI_OPT_II) + ",\n",
      "hi-opt ii,B2,0,1,1,2,2,2,1,0,0,-2\n",
      std::string(detail::DEFAULT_STRATEGIES_TXT),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    write_strategies(file);
    // Without the old time stamp, a rewrite with identical bytes would go unnoticed, because the
    // content check would still pass.
    set_old_mtime();
    StrategyManager manager;
    EXPECT_EQ(read_strategies(), file);
    EXPECT_EQ(mtime(), OLD_MTIME);
  }
}

TEST_F(StrategyHomeTest, FaultyDefaultLineIsCorrectedInPlace) {
  const std::string faulty(FAULTY_HI_OPT_II);
  const std::string fixed(FIXED_HI_OPT_II);
  struct Case {
    std::string file, expected;
  };
  // Blanks around the faulty line, including a no-break space, do not hide it, and they are
  // dropped with the correction. Each copy is corrected, other lines keep their content, and a
  // file without a final LF does not gain one.
  const std::vector<Case> cases = {
      {"# c\n  " + faulty + " \t\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n",
       "# c\n" + fixed + "\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n"},
      {"Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n" + faulty, "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n" + fixed},
      {faulty + "\n" + faulty + "\n", fixed + "\n" + fixed + "\n"},
      // Reading turns CR LF and lone CR into LF, so the rewrite has LF only.
      {"# c\r\n" + faulty + "\r\nA,B1,1,1,1,1,1,1,1,1,1,1\r",
       "# c\n" + fixed + "\nA,B1,1,1,1,1,1,1,1,1,1,1\n"},
      // Other breaks end a text line too, and stay as that line's end.
      {faulty + "\f" + "tail\n", fixed + "\f" + "tail\n"},
      {"\xC2\xA0" + faulty + "\xE2\x80\xA8" + "tail", fixed + "\xE2\x80\xA8" + "tail"},
      // A placeholder next to a real line does not stop the repair.
      {std::string(PLACEHOLDER) + "\n" + faulty + "\n",
       std::string(PLACEHOLDER) + "\n" + fixed + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_strategies(c.file);
    StrategyManager manager;
    EXPECT_EQ(read_strategies(), c.expected);
  }
}

TEST_F(StrategyHomeTest, OldDefaultContentBecomesTheNewOne) {
  std::string old(detail::DEFAULT_STRATEGIES_TXT);
  // Turns the current default into the former one by swapping a single line. If the corrected line
  // were not found, replace() would throw and fail the test.
  old.replace(old.find(FIXED_HI_OPT_II), FIXED_HI_OPT_II.size(), FAULTY_HI_OPT_II);
  write_strategies(old);
  StrategyManager manager;
  EXPECT_EQ(read_strategies(), detail::DEFAULT_STRATEGIES_TXT);
}

TEST_F(StrategyHomeTest, StartUpFailuresReachTheCaller) {
  write_strategies("Good,B1,1,1,1,1,1,1,1,1,1,1\nBad \xFF\xFE byte\n");
  // std::system_error derives from std::runtime_error, so this check accepts either. The file must
  // keep its bytes: text that cannot be decoded is not replaced by the default.
  EXPECT_THROW(StrategyManager{}, std::runtime_error);
  EXPECT_EQ(read_strategies(), "Good,B1,1,1,1,1,1,1,1,1,1,1\nBad \xFF\xFE byte\n");

  // A file where the folder should be.
  std::filesystem::remove_all(settings_dir());
  { std::ofstream(settings_dir()) << "not a folder"; }
  // The folder cannot be created while a plain file holds its name.
  EXPECT_THROW(StrategyManager{}, std::runtime_error);

  // Something that exists but cannot be read as a file.
  std::filesystem::remove(settings_dir());
  // A folder named strategies.txt exists, so it must not be taken for a missing file that only
  // needs creating.
  std::filesystem::create_directories(strategies_path());
  EXPECT_THROW(StrategyManager{}, std::runtime_error);
}

// --- load -------------------------------------------------------------------

const StrategyRecord RED_SEVEN{"Red Seven", "U1", {-1, 1, 1, 1, 1, 1, 0.5, 0, 0, -1}};
// Built-in like Red Seven: load() answers for both by exact name without needing the file, so
// these records must match the library's own values.
const StrategyRecord USTON_SS{"Uston SS", "U3", {-2, 2, 2, 2, 3, 2, 1, 0, -1, -2}};

TEST_F(StrategyHomeTest, BuiltInNamesNeverNeedTheFile) {
  StrategyManager manager;
  EXPECT_EQ(manager.load("Red Seven"), RED_SEVEN);
  EXPECT_EQ(manager.load("Uston SS"), USTON_SS);

  // A file line of the same name is shadowed by the built-in one.
  write_strategies(strategy("Red Seven"));
  EXPECT_EQ(manager.load("Red Seven"), RED_SEVEN);

  // These bytes are no UTF-8, so a lookup that depended on the file would fail here.
  write_strategies("\xFF\xFF\n");
  EXPECT_EQ(manager.load("Red Seven"), RED_SEVEN);

  std::filesystem::remove(strategies_path());
  EXPECT_EQ(manager.load("Red Seven"), RED_SEVEN);
  // Other names need the file; when it is missing, the answer is an empty optional and not an
  // exception.
  EXPECT_EQ(manager.load("Hi-Lo"), std::nullopt);

  std::filesystem::create_directories(strategies_path());
  EXPECT_EQ(manager.load("Uston SS"), USTON_SS);
  EXPECT_EQ(manager.load("Hi-Lo"), std::nullopt);
}

TEST_F(StrategyHomeTest, FileLookupIgnoresCaseAndKeepsTheFileSpelling) {
  StrategyManager manager;
  const auto hi_lo = manager.load("hi-lo");
  ASSERT_TRUE(hi_lo);
  // The record carries the file's "Hi-Lo", not the "hi-lo" that was asked for.
  EXPECT_EQ(*hi_lo, (StrategyRecord{"Hi-Lo", "B1", {-1, 1, 1, 1, 1, 1, 0, 0, 0, -1}}));

  // Not an exact built-in name, so the file answers, and it has no such line.
  EXPECT_EQ(manager.load("red seven"), std::nullopt);
  // The built-in check respects case, so "red seven" goes on to the file, where case is ignored
  // and "RED SEVEN" matches.
  write_strategies(strategy("RED SEVEN") + strategy("\xC3\x84pfel"));
  EXPECT_EQ(manager.load("red seven"), (StrategyRecord{"RED SEVEN", "U2", STRATEGY_VALUES}));
  // The full lower-case mapping reaches beyond ASCII.
  EXPECT_EQ(manager.load("\xC3\xA4PFEL"), (StrategyRecord{"\xC3\x84pfel", "U2", STRATEGY_VALUES}));
}

TEST_F(StrategyHomeTest, FirstMatchingLineDecides) {
  StrategyManager manager;
  // A line without a comma is passed over, but once the name before the first comma matches, that
  // line decides even if it is malformed. "Short" first appears with eleven fields, so load()
  // gives nothing although a valid "Short" follows.
  write_strategies(
      "Name Only\n"                          // no comma: passed over
      "#Commented,B1,1,1,1,1,1,1,1,1,1,1\n"  // comment: passed over
      "  \t\n" +
      strategy("Name Only") + "Short,B1,1,1,1,1,1,1,1,1,1\n" +
      strategy("Short") +                 // eleven fields first
      "Long,B1,1,1,1,1,1,1,1,1,1,1,\n" +  // thirteen fields
      "Twice,U1,1,1,1,1,1,1,1,1,1,1\n" + "TWICE,B5,2,2,2,2,2,2,2,2,2,2\n" +
      "  Spaced Out \t,B1,1,1,1,1,1,1,1,1,1,1\n");
  EXPECT_EQ(manager.load("Name Only"), (StrategyRecord{"Name Only", "U2", STRATEGY_VALUES}));
  EXPECT_EQ(manager.load("#Commented"), std::nullopt);
  EXPECT_EQ(manager.load("Short"), std::nullopt);
  EXPECT_EQ(manager.load("Long"), std::nullopt);
  // value() throws on an empty optional, so a failed lookup fails the test and is not
  // dereferenced.
  EXPECT_EQ(manager.load("twice").value().cc_type, "U1");
  EXPECT_EQ(manager.load("TWICE").value().cc_type, "U1");
  const auto spaced = manager.load("Spaced Out");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->name, "Spaced Out");
  // Blanks are trimmed from the name in the file but not from the name passed in.
  EXPECT_EQ(manager.load("  Spaced Out"), std::nullopt);
  EXPECT_EQ(manager.load(""), std::nullopt);
  // Listing judges each line by itself: the valid second "Short" is listed although load() stops
  // at the first. Names that differ in case are both kept.
  EXPECT_EQ(manager.list_custom(),
            (std::vector<std::string>{"Name Only", "Short", "Twice", "TWICE", "Spaced Out"}));
}

TEST_F(StrategyHomeTest, TypeIsNeitherCheckedNorChanged) {
  StrategyManager manager;
  struct Case {
    std::string_view field, cc_type;
  };
  // Trimming is all that happens to the type: " u7\t" becomes "u7", and unknown or even empty
  // types are returned as they stand.
  for (const Case c : {Case{"b2", "b2"}, Case{"X", "X"}, Case{"", ""}, Case{" u7\t", "u7"}}) {
    SCOPED_TRACE(c.field);
    write_strategies("T," + std::string(c.field) + ",1,1,1,1,1,1,1,1,1,1\n");
    const auto record = manager.load("T");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cc_type, c.cc_type);
  }
}

TEST_F(StrategyHomeTest, ValuesFollowTheNumberRule) {
  StrategyManager manager;
  // The number rule allows one underscore between digits, a missing digit on one side of the
  // point, a plus sign, an exponent, surrounding blanks including the no-break space, and decimal
  // digits of other scripts. So "1_0" is 10, "5." is 5 and the Arabic-Indic seven is 7.
  write_strategies("V,B1,1_0,.5,+2,5.,1e0, -3 ," + NBSP + "4\t,-0.25," + ARABIC_INDIC_SEVEN +
                   ",-9.5\n");
  const auto record = manager.load("V");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->values, (Values{10, 0.5, 2, 5, 1, -3, 4, -0.25, 7, -9.5}));
}

TEST_F(StrategyHomeTest, ValueThatIsNoFiniteNumberGivesNoRecord) {
  StrategyManager manager;
  // U+001F is a blank, yet no number may hold it.
  const std::vector<std::string> values = {
      "nan", "inf", "-Infinity", "1e999", VULGAR_HALF,         "",
      "1 5", "0x1", "1__0",      "1.5.0", UNIT_SEPARATOR + "1"};
  for (const std::string& value : values) {
    SCOPED_TRACE(value);
    // A single bad value is enough to lose the whole record; the other nine are valid. "1e999"
    // fails because it overflows to infinity, "1__0" because of the doubled underscore, and the
    // empty text because a value may not be left out.
    write_strategies("V,B1," + value + ",1,1,1,1,1,1,1,1,1\n");
    EXPECT_EQ(manager.load("V"), std::nullopt);
  }
}

// The same manager sees the new content at once, so nothing from the file may be kept between
// calls.
TEST_F(StrategyHomeTest, EachCallReadsTheFileAgain) {
  StrategyManager manager;
  EXPECT_EQ(manager.load("Fresh"), std::nullopt);
  write_strategies(strategy("Fresh"));
  EXPECT_TRUE(manager.load("Fresh"));
  EXPECT_EQ(manager.list_custom(), std::vector<std::string>{"Fresh"});
}

// Lines are decoded only as far as the scan goes: a bad byte ends the scan at
// its line, so what comes before it still counts.
TEST_F(StrategyHomeTest, BytesThatAreNotUtf8EndTheScanAtTheirLine) {
  // Built before the bad bytes are written, because construction over text that is not UTF-8
  // throws.
  StrategyManager manager;
  write_strategies(strategy("Before") + "Broken \xFF,B1,1,1,1,1,1,1,1,1,1,1\n" + strategy("After"));
  EXPECT_TRUE(manager.load("Before"));
  EXPECT_EQ(manager.load("After"), std::nullopt);
  // The names found before the bad line are returned; the error neither empties the list nor
  // reaches the caller.
  EXPECT_EQ(manager.list_custom(), std::vector<std::string>{"Before"});
}

// --- list_custom ------------------------------------------------------------

TEST_F(StrategyHomeTest, ListsOnlyTheShapeOfStrategyLines) {
  StrategyManager manager;
  // Twelve fields and no leading # make a strategy line. Its values are not parsed, its name may
  // be empty or that of a built-in, and duplicates are kept.
  write_strategies(
      "# Comment,B1,1,1,1,1,1,1,1,1,1,1\n"
      "\n"
      "Bad Values,B1,x,y,z,1,1,1,1,1,1,1\n"
      ",B1,1,1,1,1,1,1,1,1,1,1\n"
      "Eleven,B1,1,1,1,1,1,1,1,1,1\n"
      "Thirteen,B1,1,1,1,1,1,1,1,1,1,1,\n"
      "Uston SS,U3,-2,2,2,2,3,2,1,0,-1,-2\n"
      "  dup ,B1,1,1,1,1,1,1,1,1,1,1\r\n"
      "dup,B1,1,1,1,1,1,1,1,1,1,1");
  EXPECT_EQ(manager.list_custom(),
            (std::vector<std::string>{"Bad Values", "", "Uston SS", "dup", "dup"}));
  // A listed name may still fail to load, so callers have to handle the empty optional.
  EXPECT_EQ(manager.load("Bad Values"), std::nullopt);
}

TEST_F(StrategyHomeTest, ListStopsAtFiftyNames) {
  StrategyManager manager;
  std::string file;
  std::vector<std::string> first_fifty;
  // Writes ten names more than the limit; S1 to S50 must come back in file order and S51 to S60
  // must be missing.
  for (int i = 1; i <= 60; ++i) {
    const std::string name = "S" + std::to_string(i);
    file += strategy(name);
    if (i <= 50) {
      first_fifty.push_back(name);
    }
  }
  write_strategies(file);
  EXPECT_EQ(manager.list_custom(), first_fifty);
}

TEST_F(StrategyHomeTest, ListWithoutAReadableFileIsEmpty) {
  StrategyManager manager;
  std::filesystem::remove(strategies_path());
  EXPECT_TRUE(manager.list_custom().empty());
  // A folder in the file's place can be opened by no reader as text, and it counts as an
  // unreadable file here too.
  std::filesystem::create_directories(strategies_path());
  EXPECT_TRUE(manager.list_custom().empty());
}

// --- get_text ---------------------------------------------------------------

TEST_F(StrategyHomeTest, GetTextGivesTheFileWithLfLineEnds) {
  StrategyManager manager;
  EXPECT_EQ(manager.get_text(), detail::DEFAULT_STRATEGIES_TXT);
  // CR LF and lone CR both become LF, and the empty line stays. Form feed and U+2028 are kept as
  // they are, although save_text() treats characters of that kind as line breaks.
  write_strategies("a\r\nb\rc\n\r\n\fd\xE2\x80\xA8");
  EXPECT_EQ(manager.get_text(), "a\nb\nc\n\n\fd\xE2\x80\xA8");
}

TEST_F(StrategyHomeTest, GetTextFallsBackToTheDefault) {
  StrategyManager manager;
  // C0 AF is an overlong form that UTF-8 forbids. One such sequence discards the whole text, the
  // good first line included, unlike the line scans of load() and list_custom(), which keep what
  // came before.
  write_strategies("fine\n\xC0\xAF overlong\n");
  EXPECT_EQ(manager.get_text(), detail::DEFAULT_STRATEGIES_TXT);
  std::filesystem::remove(strategies_path());
  EXPECT_EQ(manager.get_text(), detail::DEFAULT_STRATEGIES_TXT);
  // Falling back must not write the default to disk; that is left to construction.
  EXPECT_FALSE(std::filesystem::exists(strategies_path()));
  std::filesystem::create_directories(strategies_path());
  EXPECT_EQ(manager.get_text(), detail::DEFAULT_STRATEGIES_TXT);
}

// --- save_text --------------------------------------------------------------

TEST_F(StrategyHomeTest, SaveWritesTheNonBlankLinesEachEndedByLf) {
  StrategyManager manager;
  struct Case {
    std::string text, file;
  };
  // Many characters end a line here, among them form feed, vertical tab, U+0085, U+2029 and 0x1C,
  // and each turns into LF. Lines of nothing but blanks are dropped, U+3000 included, but the
  // blanks of a kept line stay. If no line is left, the file holds a single LF and is not empty.
  // The content itself is not checked.
  const Case cases[] = {
      {"# comment\n\n\n  Mine,B1,1,1,1,1,1,1,1,1,1,1",
       "# comment\n  Mine,B1,1,1,1,1,1,1,1,1,1,1\n"},
      {"", "\n"},
      {" \n\t\n\xE3\x80\x80\n", "\n"},
      {"a  \r\nb\rc\fd\ve" + NEXT_LINE + "f\xE2\x80\xA9g\x1Ch\n", "a  \nb\nc\nd\ne\nf\ng\nh\n"},
      {"\n\n x \n\n", " x \n"},
      {"not validated,at all", "not validated,at all\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    manager.save_text(c.text);
    // The same manager saves each case over the previous one, so leftovers of a longer text would
    // show.
    EXPECT_EQ(read_strategies(), c.file);
  }
}

TEST_F(StrategyHomeTest, SavedTextIsWhatTheNextCallsSee) {
  StrategyManager manager;
  manager.save_text("Saved One,B2,1,1,1,1,1,1,1,1,1,1\n");
  EXPECT_EQ(manager.list_custom(), std::vector<std::string>{"Saved One"});
  EXPECT_EQ(manager.load("saved one").value().cc_type, "B2");
  EXPECT_EQ(manager.get_text(), "Saved One,B2,1,1,1,1,1,1,1,1,1,1\n");
}

TEST_F(StrategyHomeTest, SaveFailureReachesTheCaller) {
  StrategyManager manager;
  // Construction makes the folder, but save_text() must not bring it back once it is gone.
  std::filesystem::remove_all(settings_dir());
  EXPECT_THROW(manager.save_text("Mine,B1,1,1,1,1,1,1,1,1,1,1\n"), std::system_error);
  EXPECT_FALSE(std::filesystem::exists(settings_dir()));
}

// Permission bits do not stop root, so each write runs as another user.
TEST_F(StrategyHomeTest, ReadOnlyFileIsNeitherRepairedNorSavedOver) {
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> write;
  };
  // The first case fails inside the constructor, which tries to correct the line. The second
  // starts from the default text, which construction leaves alone, so the error there comes from
  // save_text().
  const Case cases[] = {
      {"start-up repair", std::string(FAULTY_HI_OPT_II) + "\n", [] { StrategyManager{}; }},
      {"save_text", std::string(detail::DEFAULT_STRATEGIES_TXT),
       [] { StrategyManager().save_text("Mine,B1,1,1,1,1,1,1,1,1,1,1\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_strategies(c.file);
    ASSERT_EQ(::chmod(strategies_path().c_str(), 0444), 0);
    // Returns true when the write was refused for lack of permission and false when it went
    // through.
    const auto write_refused = [&] {
      try {
        c.write();
        ADD_FAILURE() << "a read-only strategies file was replaced";
        return false;
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied) << e.what();
        return true;
      }
    };
    // The fixture's home member is private, so the home folder is reached as the parent of the
    // settings folder.
    EXPECT_EQ(quorvel::testing::run_as_nobody(write_refused, {settings_dir().parent_path()}), 0);
    EXPECT_EQ(read_strategies(), c.file);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(settings_dir()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary file was left";
    // Clears the read-only file for the next round, which could not open it for writing unless it
    // ran as root. Removing it depends on the folder's permissions, not on the file's.
    std::filesystem::remove(strategies_path());
  }
}

}  // namespace
}  // namespace quorvel::storage
