// UTF-8 to Tcl's form and back: the two conversions on their own (tables of
// cases and random texts), then against Tcl's own "utf-8" encoding.
#include "tk/tcl_text.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "text/utf8.h"
#include "tk/tk.h"

namespace quorvel::tk {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

const std::string kFFFD = "\xEF\xBF\xBD";

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
    out += ' ';
  }
  return out;
}

// encode(): the UTF-8 bytes of one code point, written out here so the
// random texts do not come from the code under test.
std::string encode(char32_t cp) {
  std::string out;
  const auto put = [&](unsigned v) { out += static_cast<char>(v); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return out;
}

// random_code_point(): mostly the characters a text holds, often the edges.
char32_t random_code_point(std::mt19937& rng) {
  const auto in = [&](std::uint32_t low, std::uint32_t high) {
    return static_cast<char32_t>(std::uniform_int_distribution<std::uint32_t>(low, high)(rng));
  };
  switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
    case 0: return 0;
    case 1: case 2: return in(1, 0x7F);
    case 3: return in(0x80, 0x7FF);
    case 4: return in(0x800, 0xD7FF);
    case 5: return in(0xE000, 0xFFFF);
    case 6: return in(0x10000, 0x10FFFF);
    case 7: return in(0x1F000, 0x1FAFF);  // cards, emoji
    case 8: {
      const char32_t edges[] = {0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF,
                                0x10000, 0x10FFFF, 0xC0, 0x100};
      return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(rng)];
    }
    default: return in(0x20, 0x7E);
  }
}

std::string random_utf8(std::mt19937& rng, std::size_t max_chars) {
  std::string out;
  const std::size_t n = std::uniform_int_distribution<std::size_t>(0, max_chars)(rng);
  for (std::size_t i = 0; i < n; ++i) out += encode(random_code_point(rng));
  return out;
}

// --- the conversions alone ---------------------------------------------------

TEST(TclText, ValidTextTakesTclsFormAndComesBackByteForByte) {
  struct Case {
    std::string utf8, tcl;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Red Seven", "Red Seven"},
      {"a\0b"s, "a\xC0\x80" "b"},
      {"\0"s, "\xC0\x80"},
      {"\0\0"s, "\xC0\x80\xC0\x80"},
      {"12345678\0"s, "12345678\xC0\x80"},               // after a whole word of ASCII
      {"\U0001F0A1", "\xED\xA0\xBC\xED\xB2\xA1"},       // playing card ace of spades
      {"\U00010000", "\xED\xA0\x80\xED\xB0\x80"},       // first above U+FFFF
      {"\U0010FFFF", "\xED\xAF\xBF\xED\xBF\xBF"},       // the last code point
      {"\uFFFF", "\uFFFF"},                             // last of the BMP: kept
      {"\uD7FF\uE000", "\uD7FF\uE000"},                 // around the surrogates: kept
      {"\u00E9\u20AC\u2212\u2014", "\u00E9\u20AC\u2212\u2014"},
      {"x\U0001F0A1\0y"s, "x\xED\xA0\xBC\xED\xB2\xA1\xC0\x80y"},
      {"[exec touch x]", "[exec touch x]"},
      {"$env(HOME)", "$env(HOME)"},
      {"{", "{"},
      {"\"", "\""},
      {"trailing\\", "trailing\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf8));
    EXPECT_EQ(to_tcl_text(c.utf8), c.tcl);
    EXPECT_EQ(from_tcl_text(c.tcl), c.utf8);
    // What needs no change is reported as such, so callers skip the copy.
    EXPECT_EQ(to_tcl_text_kept(c.utf8) == c.utf8.size(), c.utf8 == c.tcl);
    EXPECT_EQ(from_tcl_text_kept(c.tcl) == c.tcl.size(), c.utf8 == c.tcl);
  }
  // The kept prefix ends at the first byte that changes, wherever it falls
  // in the blocks of eight and the short tails that the scan reads at once.
  for (std::size_t size = 0; size <= 20; ++size) {
    const std::string ascii(size, 'a');
    EXPECT_EQ(to_tcl_text_kept(ascii), size);
    EXPECT_EQ(from_tcl_text_kept(ascii), size);
    for (std::size_t at = 0; at < size; ++at) {
      SCOPED_TRACE(std::to_string(size) + " bytes, change at " + std::to_string(at));
      std::string with_nul = ascii;
      with_nul[at] = '\0';
      EXPECT_EQ(to_tcl_text_kept(with_nul), at);
      EXPECT_EQ(from_tcl_text_kept(with_nul), size);  // a zero byte is UTF-8
      EXPECT_EQ(to_tcl_text_kept(ascii.substr(0, at) + "\U0001F0A1" + ascii.substr(at)), at);
      EXPECT_EQ(from_tcl_text_kept(ascii.substr(0, at) + "\xC0\x80" + ascii.substr(at)), at);
      EXPECT_EQ(to_tcl_text_kept(ascii.substr(0, at) + "\u00E9" + ascii.substr(at)), size + 2);
    }
  }
  EXPECT_EQ(to_tcl_text_kept("abc\0d"sv), 3u);
  EXPECT_EQ(to_tcl_text_kept("\u00E9\U0001F0A1"), 2u);
  EXPECT_EQ(from_tcl_text_kept("ab\xC0\x80"), 2u);
  EXPECT_EQ(from_tcl_text_kept("\u00E9\xED\xA0\xBC\xED\xB2\xA1"), 2u);
}

TEST(TclText, IllFormedUtf8GoesInAsOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string in;
    int replacements;  // U+FFFD between "<" and ">"
  };
  const std::vector<Case> cases = {
      {"\x80", 1},                    // continuation byte with no lead
      {"\xBF\x80", 2},
      {"\xFF", 1},                    // never in UTF-8
      {"\xFE\xFF", 2},
      {"\xC0\x80", 2},                // NUL in Tcl's form is no UTF-8
      {"\xC1\xBF", 2},                // overlong two-byte form
      {"\xE0\x80\x80", 3},            // overlong three-byte form
      {"\xF0\x80\x80\x80", 4},        // overlong four-byte form
      {"\xED\xA0\xBC\xED\xB2\xA1", 6},  // an encoded surrogate pair
      {"\xED\xA0\x80", 3},            // an encoded lone surrogate
      {"\xE2\x82", 1},                // cut short: one subpart
      {"\xF0\x9F\x82", 1},
      {"\xF0\x9F", 1},
      {"\xC3", 1},
      {"\xF4\x90\x80\x80", 4},        // above U+10FFFF
      {"\xF5\x80\x80\x80", 4},
      {"\xF8\x88\x80\x80\x80", 5},    // the old five-byte form
      {"\xE2\x82\xE2\x82\xAC", 1},    // a cut character, then a whole one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.in));
    std::string expected = "<";
    for (int i = 0; i < c.replacements; ++i) expected += kFFFD;
    if (c.in == "\xE2\x82\xE2\x82\xAC") expected += "\u20AC";
    expected += ">";
    const std::string tcl = to_tcl_text("<" + c.in + ">");
    EXPECT_EQ(hex(tcl), hex(expected));
    EXPECT_EQ(from_tcl_text(tcl), expected);
  }
}

TEST(TclText, TclFormsThatAreNoTextComeOutAsValidUtf8) {
  struct Case {
    std::string tcl, utf8;
  };
  const std::string high = "\xED\xA0\xBC";  // halves of U+1F0A1
  const std::string low = "\xED\xB2\xA1";
  const std::vector<Case> cases = {
      {high, kFFFD},                                  // lone high half
      {low, kFFFD},                                   // lone low half
      {"a" + high + "b", "a" + kFFFD + "b"},
      {high + high + low, kFFFD + "\U0001F0A1"},      // the second high one pairs
      {low + high, kFFFD + kFFFD},                    // wrong order
      {high + "\xED\xB2", kFFFD + kFFFD},             // low half cut short
      {"\xF0\x9F\x82\xA1", "\xF0\x9F\x82\xA1"},       // raw four bytes from C: kept
      {"a\0b"s, "a\0b"s},                             // a raw zero byte is NUL anyway
      {"\xC0", kFFFD},
      {"\xC0\x81", kFFFD + kFFFD},
      {"\xC0\x80\xC0\x80", "\0\0"s},
      {"\xFF", kFFFD},
      {"\xE2\x82" "z", kFFFD + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.tcl));
    EXPECT_EQ(hex(from_tcl_text(c.tcl)), hex(c.utf8));
  }
}

TEST(TclText, RandomTextsRoundTripAndAnyBytesComeOutValid) {
  std::mt19937 rng(20240518);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_utf8(rng, 24);
    SCOPED_TRACE(hex(text));
    const std::string tcl = to_tcl_text(text);
    ASSERT_EQ(from_tcl_text(tcl), text);
    // Tcl's form holds no zero byte and no four-byte sequence.
    ASSERT_EQ(tcl.find('\0'), std::string::npos);
    for (const char c : tcl) ASSERT_LT(static_cast<unsigned char>(c), 0xF0);
  }
  // Any bytes at all, in either direction: valid UTF-8 comes out, and it
  // stays what it is from then on.
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 16);
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    for (int n = length(rng); n > 0; --n) {
      // Biased to the bytes that matter: leads, continuations, C0, ED, NUL.
      const int pick = byte(rng);
      const unsigned char b = pick < 64 ? static_cast<unsigned char>(0x80 + pick)
                              : pick < 80 ? static_cast<unsigned char>(0xE0 + (pick & 0xF))
                              : pick < 88 ? static_cast<unsigned char>(0xC0 + (pick & 3))
                              : pick < 96 ? 0xED
                              : pick < 100 ? 0
                                           : static_cast<unsigned char>(byte(rng));
      bytes += static_cast<char>(b);
    }
    SCOPED_TRACE(hex(bytes));
    const std::string out = from_tcl_text(bytes);
    ASSERT_TRUE(text::is_valid_utf8(out)) << hex(out);
    ASSERT_EQ(from_tcl_text(to_tcl_text(out)), out);
    const std::string through = from_tcl_text(to_tcl_text(bytes));
    ASSERT_TRUE(text::is_valid_utf8(through)) << hex(through);
    ASSERT_EQ(to_tcl_text(through), to_tcl_text(bytes));
    ASSERT_EQ(text::is_valid_utf8(bytes), through == bytes);
  }
}

// --- against Tcl's own utf-8 encoding ---------------------------------------

// Reads and writes the bytes of Tcl strings as they are inside Tcl: the
// "identity" encoding copies them without any conversion.
class TclTextVsTcl : public testing::GuiTest {
 protected:
  Obj bytes(std::string_view raw) {
    return tk().call_obj({"binary", "decode", "hex", hex_word(raw)});
  }
  std::string raw(const Obj& byte_array) {
    return unhex(tk().call({"binary", "encode", "hex", byte_array}));
  }
  // tcl_decodes(): what Tcl's utf-8 decoder (Tcl_ExternalToUtfDString) makes
  // of `utf8`, as Tcl's own bytes.
  std::string tcl_decodes(std::string_view utf8) {
    const Obj string = tk().call_obj({"encoding", "convertfrom", "utf-8", bytes(utf8)});
    return raw(tk().call_obj({"encoding", "convertto", "identity", string}));
  }
  // tcl_encodes(): what Tcl's utf-8 encoder (Tcl_UtfToExternalDString) makes
  // of a string whose own bytes are `tcl`.
  std::string tcl_encodes(std::string_view tcl) {
    const Obj string = tk().call_obj({"encoding", "convertfrom", "identity", bytes(tcl)});
    return raw(tk().call_obj({"encoding", "convertto", "utf-8", string}));
  }

 private:
  static std::string hex_word(std::string_view raw_bytes) {
    std::string h = hex(raw_bytes);
    std::erase(h, ' ');
    return h;
  }
  static std::string unhex(std::string_view h) {
    std::string out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) {
      out += static_cast<char>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
    }
    return out;
  }
};

TEST_F(TclTextVsTcl, AgreesWithTclsUtf8EncodingOnEveryValidText) {
  std::vector<std::string> texts = {
      "", "plain", "a\0b"s, "\0"s, "\U0001F0A1", "\U00010000", "\U0010FFFF", "\uFFFF",
      "\uD7FF\uE000", "\u00E9\u20AC", "[exec touch x] $env(HOME) { \" trailing\\"};
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) texts.push_back(random_utf8(rng, 12));
  for (const std::string& text : texts) {
    SCOPED_TRACE(hex(text));
    const std::string tcl = to_tcl_text(text);
    ASSERT_EQ(hex(tcl), hex(tcl_decodes(text)));
    ASSERT_EQ(hex(tcl_encodes(tcl)), hex(text));
    ASSERT_EQ(from_tcl_text(tcl), text);
  }
  // Tcl keeps a four-byte character that C code handed it raw; both read
  // such a string the same way, also between halves and NULs.
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    std::string tcl;
    for (int n = std::uniform_int_distribution<int>(0, 10)(rng); n > 0; --n) {
      const std::string one = encode(random_code_point(rng));
      text += one;
      tcl += one.size() == 4 && rng() % 2 == 0 ? one : to_tcl_text(one);
    }
    SCOPED_TRACE(hex(tcl));
    ASSERT_EQ(hex(tcl_encodes(tcl)), hex(text));
    ASSERT_EQ(hex(from_tcl_text(tcl)), hex(text));
  }
}

TEST_F(TclTextVsTcl, AgreesWithTclsEncoderOnTclsOwnForms) {
  // Strings made inside Tcl by its own string operations, on texts that hold
  // NUL and characters that Tcl 8.6 splits into halves.
  struct Case {
    std::vector<Obj> words;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {{"format", "%c%c%c", 0x61, 0, 0x62}, "a\0b"s},
      {{"string", "repeat", "\U0001F0A1\0"s, 3}, "\U0001F0A1\0\U0001F0A1\0\U0001F0A1\0"s},
      {{"string", "toupper", "a\U0001F0A1b\0c"s}, "A\U0001F0A1B\0C"s},
      {{"string", "reverse", "x\U0001F0A1y"}, "y\U0001F0A1x"},
      {{"string", "range", "\u00E9\U0010FFFF\0"s, 1, "end"}, "\U0010FFFF\0"s},
      {{"lindex", Obj::list({"\U0001F0A1", "\0"s}), 1}, "\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.utf8));
    const Obj result = tk().call_obj(c.words);
    EXPECT_EQ(result.str(), c.utf8);
    // Obj::str() and Tcl's own encoder agree on the same Tcl string.
    EXPECT_EQ(hex(tcl_encodes(raw(tk().call_obj({"encoding", "convertto", "identity", result})))),
              hex(c.utf8));
  }
}

}  // namespace
}  // namespace quorvel::tk
