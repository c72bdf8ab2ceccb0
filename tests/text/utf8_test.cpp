#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::text {
namespace {

TEST(TextIsValidUtf8, AcceptsWellFormedAndRejectsTheRest) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"Hi-Lo", true},
      {"\xC3\xA9", true},
      {"\xE2\x80\x94", true},
      {"\xF0\x9F\x82\xA1", true},
      {"\xEF\xBF\xBD", true},
      {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\x80", false},
      {"\xC3", false},
      {"a\xE2\x80", false},
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", false},
      {"\xFF", false},
      {"\xC3\xA9\xC3", false},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(is_valid_utf8(bytes), expected) << testing::PrintToString(bytes);
  }
}

TEST(TextInvalidUtf8Offset, FindsWhereTheFirstBadSequenceStarts) {
  constexpr std::size_t kNone = std::string_view::npos;
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", kNone},
      {"Hi-Lo \xE2\x80\x94 \xF0\x9F\x82\xA1", kNone},
      {"\x80", 0},
      {"a\xC3", 1},
      {"ab\xE2\x80", 2},
      {"\xC3\xA9\xC0\xAF", 2},  // overlong after a good sequence
      {"x\xED\xA0\x80", 1},     // U+D800
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xC3\xA9\xC3\"", 2},    // lead byte cut short by ASCII
      {"ok\xFF\xFF", 2},        // the first of several
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(invalid_utf8_offset(bytes), expected) << testing::PrintToString(bytes);
  }
}

TEST(TextDecodeNext, ReadsCodePointsAndSkipsBadBytesOneByOne) {
  const std::string text = "a\xC3\xA9\xE2\x80\x94\xF0\x9F\x82\xA1\xE2\x80z\x80";
  const std::vector<char32_t> expected = {U'a', 0xE9,   0x2014, 0x1F0A1,
                                          0xFFFD, 0xFFFD, U'z',  0xFFFD};
  std::vector<char32_t> decoded;
  std::size_t pos = 0;
  while (pos < text.size()) decoded.push_back(decode_next(text, pos));
  EXPECT_EQ(decoded, expected);
  EXPECT_EQ(pos, text.size());
}

TEST(TextAppendUtf8, EncodesAndReplacesNonCharacters) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'A', "A"},
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& [cp, expected] : cases) {
    std::string out = "x";
    append_utf8(out, cp);
    EXPECT_EQ(out, "x" + expected) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(TextToLowerFull, MapsByTheFullMappingWithFinalSigma) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"hi-lo", "hi-lo"},
      {"HI-LO", "hi-lo"},
      {"Red Seven 7", "red seven 7"},
      {"\u0130", "i\u0307"},            // dotted capital I keeps its dot
      {"I", "i"},                       // no Turkish dotless i
      {"\u1E9E", "\u00DF"},             // capital sharp s
      {"\u00DF", "\u00DF"},
      {"\u00C9COLE", "\u00E9cole"},
      // Capital sigma at the end of a word becomes the final form.
      {"\u0391\u03A3", "\u03B1\u03C2"},
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},
      {"\u03A3\u0391\u03A3 x", "\u03C3\u03B1\u03C2 x"},
      {"\u03A3", "\u03C3"},  // no letter before it: no word end
      {"\uFF21", "\uFF41"},             // full-width A
      {"\U00010400", "\U00010428"},     // Deseret, outside the BMP
      {"\u2160", "\u2170"},             // Roman numeral one
      {"\u00BD #", "\u00BD #"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(to_lower_full(text), expected) << text;
  }
}

}  // namespace
}  // namespace quorvel::text
