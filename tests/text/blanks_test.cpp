/*
 * Pins down which code points count as blank, and what trimming, the blank-text check and
 * comment-line detection do with them. The tables mix ASCII, multi-byte UTF-8 and ill-formed
 * bytes, so decoding is exercised from both ends of a string as well as the set itself.
 */
#include "text/blanks.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::text {
namespace {

TEST(TextIsBlank, ExactlyTheListedCodePoints) {
  // The low values form two runs, 0x09 to 0x0D and 0x1C to 0x20; the second table holds 0x08,
  // 0x0E, 0x1B and 0x21, just outside them.
  const std::vector<char32_t> blanks = {
      0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,   0x85,
      0xA0,   0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
  };
  for (char32_t cp : blanks) EXPECT_TRUE(is_blank(cp)) << std::hex << static_cast<unsigned>(cp);
  // Neighbours of the ranges, and characters other rules call spaces.
  const std::vector<char32_t> others = {
      0x00, 0x08, 0x0E, 0x1B, 0x21, 0x84, 0x86, 0x9F, 0xA1, 0x167F, 0x1681, 0x180E,
      0x1FFF, 0x200B, 0x200C, 0x2027, 0x202A, 0x202E, 0x2060, 0x205E, 0x2FFF, 0x3001, 0xFEFF,
      U'x',
  };
  for (char32_t cp : others) EXPECT_FALSE(is_blank(cp)) << std::hex << static_cast<unsigned>(cp);
}

struct TrimCase {
  std::string text;
  std::string expected;
};

TEST(TextTrimBlanks, DropsBlanksAtBothEndsOnly) {
  const std::vector<TrimCase> cases = {
      {"", ""},
      {"a b", "a b"},
      {" ", ""},
      {" \t\r\n\v\f", ""},
      {"\u00a0 a b\t", "a b"},
      {"  Hi-Lo , B1 ", "Hi-Lo , B1"},
      {"\u001c\u001d\u001e\u001fx\u001f", "x"},
      {"\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000x"
       "\u3000\u205f\u202f\u2029\u2028\u200a\u2000\u1680\u0085\u00a0",
       "x"},
      {"a\u00a0\u3000b", "a\u00a0\u3000b"},
      {"\u200bx\u200b", "\u200bx\u200b"},
      {"\u00e9 ", "\u00e9"},
      {" \u2003", ""},
      // Ill-formed bytes are no blanks and stop the trim.
      {" \xa0 x \x80 ", "\xa0 x \x80"},
      {"\xe2\x80 ", "\xe2\x80"},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(trim_blanks(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextTrimBlanks, ReturnsAViewIntoTheText) {
  const std::string text = "  x  ";
  const std::string_view trimmed = trim_blanks(text);
  // Two leading blanks put the start at offset 2 of the caller's buffer, so the text must outlive
  // the view.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 1u);
}

TEST(TextIsBlankText, TrueWhenNothingRemains) {
  EXPECT_TRUE(is_blank_text(""));
  EXPECT_TRUE(is_blank_text(" \t"));
  EXPECT_TRUE(is_blank_text("\u3000\u00a0"));
  EXPECT_FALSE(is_blank_text(" . "));
  EXPECT_FALSE(is_blank_text("\u200b"));
}

TEST(TextIsCommentLine, FirstNonBlankIsHash) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},         {"#", true},          {"# Format: Name", true}, {"  # x", true},
      {"\u00a0#", true},   {"a#", false},        {"\uff03 x", false},      {" ", false},
      {"Hi-Lo,#", false},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(is_comment_line(line), expected) << '"' << line << '"';
  }
}

}  // namespace
}  // namespace quorvel::text
