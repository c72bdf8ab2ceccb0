/*
 * These tests pin down four ways of cutting text: into lines at every kind of break, into lines
 * paired with their breaks, into file lines at LF alone, and into fields at commas. They also
 * cover the rewriting of CR and CRLF as LF. Most are tables of an input and its expected pieces,
 * and the input is streamed into the failure message. The splitters' results are compared as
 * views, so the strings they refer to have to outlive the comparison.
 */
#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::text {
namespace {

using Lines = std::vector<std::string_view>;

// The expected views refer to string literals, which live as long as the program.
struct SplitCase {
  std::string text;
  Lines expected;
};

TEST(TextSplitTextLines, CutsAtEveryBreak) {
  // CRLF counts as one break but LF CR as two: "\r\r\n" is a lone CR followed by CRLF, hence two
  // empty lines. A break at the very end starts no further line. Literals such as "\x1c" "b" are
  // split because a hex escape would otherwise take the b as another digit.
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"a", {"a"}},
      {"\n", {""}},
      {"a\n", {"a"}},
      {"\n\n", {"", ""}},
      {"a\nb", {"a", "b"}},
      {"a\vb", {"a", "b"}},
      {"a\fb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\n", {"a"}},
      {"\r\r\n", {"", ""}},
      {"\n\r", {"", ""}},
      {"a\x1c" "b\x1d" "c\x1e" "d", {"a", "b", "c", "d"}},
      {"a\u0085b\u2028c\u2029d", {"a", "b", "c", "d"}},
      {"a\u2029", {"a"}},
      // No breaks: unit separator, tab, no-break space, other characters of
      // the same lead bytes as the breaks.
      {"a\x1f" "b\tc\u00a0d", {"a\x1f" "b\tc\u00a0d"}},
      {"\u00c2\u2027\u202a\u20ac", {"\u00c2\u2027\u202a\u20ac"}},
      // A break's leading bytes cut off at the end of the text.
      {"a\xc2", {"a\xc2"}},
      {"a\xe2\x80", {"a\xe2\x80"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_text_lines(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Long runs of plain text are skipped several bytes at a time: a break, or a
// character outside ASCII, at any offset of a long line is still seen.
TEST(TextSplitTextLines, FindsABreakAtAnyOffsetOfALongLine) {
  const std::string_view plain = "Canfield Expert,B1,0,0,1,1";
  for (const std::string_view brk : {"\n", "\v", "\x1e", "\r\n", "\u2028", "\u0085"}) {
    // The offset stops before plain.size(), so text always follows the break; with none, the
    // result would be one line instead of two.
    for (std::size_t at = 0; at < plain.size(); ++at) {
      // Also after a character outside ASCII and a control character that
      // is no break.
      for (const std::string_view lead : {"", "\u00e9\x1f"}) {
        // The non-empty lead is three bytes long in UTF-8, which also shifts the break against any
        // block boundary. head is a named string because the expected view points into it.
        const std::string head = std::string(lead) + std::string(plain.substr(0, at));
        const std::string text = head + std::string(brk) + std::string(plain.substr(at));
        EXPECT_EQ(split_text_lines(text), (Lines{head, plain.substr(at)}))
            << "break " << brk.size() << " bytes long at " << at;
      }
    }
  }
}

TEST(TextSplitTextLinesWithEnds, PairsEachLineWithItsBreak) {
  using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;
  const std::vector<std::pair<std::string, Pairs>> cases = {
      {"", {}},
      {"a", {{"a", ""}}},
      {"\n", {{"", "\n"}}},
      {"a\r\nb", {{"a", "\r\n"}, {"b", ""}}},
      {"\r\r\n", {{"", "\r"}, {"", "\r\n"}}},
      {" x \u2028y\u0085", {{" x ", "\u2028"}, {"y", "\u0085"}}},
      {"x\fy\vz\x1c", {{"x", "\f"}, {"y", "\v"}, {"z", "\x1c"}}},
  };
  for (const auto& [text, expected] : cases) {
    Pairs pairs;
    std::string joined;
    // Joining each line with its end must give back the input byte for byte, so no break may be
    // lost or altered. An unterminated last line has an empty end.
    for (const TextLine& line : split_text_lines_with_ends(text)) {
      pairs.emplace_back(line.text, line.end);
      joined.append(line.text).append(line.end);
    }
    EXPECT_EQ(pairs, expected) << '"' << text << '"';
    EXPECT_EQ(joined, text);
  }
}

TEST(TextSplitTextLines, ViewsPointIntoTheText) {
  const std::string text = "ab\ncd";
  const Lines lines = split_text_lines(text);
  ASSERT_EQ(lines.size(), 2u);
  // Equal content would not reveal a copy, so the address is compared: "ab\n" takes three bytes,
  // and the second line starts at offset 3.
  EXPECT_EQ(lines[1].data(), text.data() + 3);
}

TEST(TextNormalizeLineEnds, MakesEveryCrAnLf) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\rc", "a\nb\nc"},
      {"\r", "\n"},
      {"\r\r\n", "\n\n"},
      {"\n\r", "\n\n"},
      {"a\r\n\r\n", "a\n\n"},
      {"a\u2028b\fc", "a\u2028b\fc"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(normalize_line_ends(text), expected) << '"' << text << '"';
  }
}

TEST(TextSplitFileLines, CutsAfterEachLf) {
  // Here the LF stays part of its piece, unlike in split_text_lines, and a final LF still adds no
  // empty piece.
  const std::vector<SplitCase> cases = {
      {"", {}},
      {"a", {"a"}},
      {"\n", {"\n"}},
      {"a\nb", {"a\n", "b"}},
      {"a\nb\n", {"a\n", "b\n"}},
      {"\n\n", {"\n", "\n"}},
      // Only LF cuts a file line.
      {"a\fb\u2028c\n", {"a\fb\u2028c\n"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_file_lines(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextSplitFields, NCommasGiveNPlusOneFields) {
  // Unlike the line splitters, an empty text gives one empty field and a trailing comma adds
  // another: the Hi-Lo row has 12 commas and 13 fields. Quotes and backslashes do not protect a
  // comma, blanks are kept, and the full-width comma U+FF0C does not cut.
  const std::vector<SplitCase> cases = {
      {"", {""}},
      {"a", {"a"}},
      {",", {"", ""}},
      {"a,,b", {"a", "", "b"}},
      {" a , b ", {" a ", " b "}},
      {"\"a,b\"", {"\"a", "b\""}},
      {"a\\,b", {"a\\", "b"}},
      {"Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1,",
       {"Hi-Lo", "B1", "-1", "1", "1", "1", "1", "1", "0", "0", "0", "-1", ""}},
      {"a\uff0cb", {"a\uff0cb"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_fields(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quorvel::text
