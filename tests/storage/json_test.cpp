/*
 * Checks parse_json, write_json and JsonObject against tables of literal texts and values. The
 * reading tests compare the parsed Json, or the byte offset reported with a rejection; the writing
 * tests compare exact output, and a round trip then joins the two directions. Expected values are
 * built by small helpers, and deep nesting is generated as text. The tests share no changing
 * state, so their order does not matter.
 */
#include "storage/json.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace quorvel::storage {
namespace {

using namespace std::string_view_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Adds the pairs through set(), so the members stand in the order of the list. That order matters
// to callers, because two objects with the same members in another order compare unequal.
JsonObject object(std::initializer_list<std::pair<std::string, Json>> members) {
  JsonObject result;
  for (const auto& [key, value] : members) result.set(key, value);
  return result;
}

// Takes the digits as text, so a test can expect an integer of thirty digits that no built-in
// integer type holds.
Json integer(std::string digits) { return Json(JsonInteger{std::move(digits)}); }

// --- Reading -----------------------------------------------------------------

TEST(JsonRead, AcceptsEachKindOfValue) {
  const struct {
    std::string_view text;
    Json expected;
  } cases[] = {
      {"null", nullptr},
      {"true", true},
      {" \t\r\nfalse\n ", false},
      {"0", integer("0")},
      {"-12", integer("-12")},
      {"123456789012345678901234567890", integer("123456789012345678901234567890")},
      {"-0", integer("0")},
      {"1.5", 1.5},
      {"1e2", 100.0},
      {"1E+2", 100.0},
      {"-2.5e-3", -0.0025},
      {"0.1", 0.1},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"123e999999999999999999", kInf},
      {"1e-400", 0.0},
      {"0.0000001e-400", 0.0},
      {"Infinity", kInf},
      {"-Infinity", -kInf},
      {R"("")", ""},
      {R"("a/b")", "a/b"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("caf\u00e9 caf\u00E9")", "caf\xC3\xA9 caf\xC3\xA9"},
      {"\"caf\xC3\xA9 \xF0\x9F\x98\x80\"", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {R"("\u0000")", Json(std::string(1, '\0'))},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD800")", "\xED\xA0\x80"},
      {R"("\uDC00\uD800")", "\xED\xB0\x80\xED\xA0\x80"},
      {R"("\uD800\u0041")", "\xED\xA0\x80" "A"},
      {R"("\uD800\uD800\uDC00")", "\xED\xA0\x80\xF0\x90\x80\x80"},
      {R"("\uDBFF\uE000")", "\xED\xAF\xBF\xEE\x80\x80"},
      {"[]", JsonArray{}},
      {"[ 1 , [ \"x\" ] ]", JsonArray{integer("1"), JsonArray{"x"}}},
      {"{}", JsonObject{}},
      {R"({ "b" : 1 , "a" : { "" : null } })", object({{"b", integer("1")}, {"a", object({{"", nullptr}})}})},
  };
  for (const auto& c : cases) {
    const std::optional<Json> parsed = parse_json(c.text);
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

// Equality cannot check these values: -0.0 equals 0.0 and NaN does not equal itself. The tests
// therefore look at the sign bit and use isnan().
TEST(JsonRead, KeepsTheSignOfZeroAndReadsNaN) {
  const std::optional<Json> negative_zero = parse_json("-0.0");
  ASSERT_TRUE(negative_zero && negative_zero->is<double>());
  EXPECT_TRUE(std::signbit(negative_zero->as<double>()));

  // Underflow to zero keeps the minus sign of the text.
  const std::optional<Json> underflow = parse_json("-1e-400");
  ASSERT_TRUE(underflow && underflow->is<double>());
  EXPECT_TRUE(std::signbit(underflow->as<double>()));

  const std::optional<Json> nan = parse_json("[NaN]");
  ASSERT_TRUE(nan && nan->is<JsonArray>());
  ASSERT_TRUE(nan->as<JsonArray>()[0].is<double>());
  EXPECT_TRUE(std::isnan(nan->as<JsonArray>()[0].as<double>()));
}

TEST(JsonRead, RejectsAndReportsTheFirstBadByte) {
  const struct {
    std::string_view text;
    std::size_t offset;
  } cases[] = {
      {"", 0},
      {"  ", 2},
      {"\v1", 0},  // JSON white space is space, tab, LF and CR only
      {"\f1", 0},
      {"1 2", 2},
      {"{} x", 3},
      {"[1]\0"sv, 3},
      {"\xEF\xBB\xBF{}", 0},  // byte-order mark
      {"[1,]", 3},
      {R"({"a":1,})", 7},
      {R"({"a" 1})", 5},
      {R"({1:1})", 1},
      {"[1 2]", 3},
      {"[1", 2},
      {"01", 1},
      {"-", 1},
      {"1.", 2},
      {"1.e1", 2},
      {"1e", 2},
      {"1e+", 3},
      {".5", 0},
      {"+1", 0},
      {"0x10", 1},
      {"nan", 0},
      {"NaNa", 3},
      {"-NaN", 1},
      {"infinity", 0},
      {"tru", 0},
      {"\"abc", 4},
      {"\"a\nb\"", 2},
      {"\"a\tb\"", 2},
      {R"("\x")", 1},
      {R"("\u12")", 1},
      {R"("\u12G4")", 1},
      {R"("\uD800\u")", 7},
      {R"("\U0041")", 1},
      {"'a'", 0},
      {"[\"\xC3\"]", 2},            // truncated sequence
      {"\"\xC0\x80\"", 1},          // overlong NUL
      {"\"\xED\xA0\x80\"", 1},      // a surrogate written out in UTF-8
      {"\"\xF4\x90\x80\x80\"", 1},  // beyond U+10FFFF
      {"[1] \xFF", 4},
  };
  for (const auto& c : cases) {
    // No row expects 9999, so a rejection that leaves the offset unset shows up, even where 0 is
    // expected.
    std::size_t offset = 9999;
    EXPECT_FALSE(parse_json(c.text, offset)) << c.text;
    EXPECT_EQ(offset, c.offset) << c.text;
    // The overload without an offset has to reach the same verdict.
    EXPECT_FALSE(parse_json(c.text)) << c.text;
  }
}

// The second "a" changes the value in place, so the order is a, b, c and the values are 3, 5 and
// 4.
TEST(JsonRead, RepeatedKeyKeepsFirstPlaceAndLastValue) {
  const std::optional<Json> parsed = parse_json(R"({"a": 1, "b": 2, "a": 3, "c": 4, "b": 5})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, object({{"a", integer("3")}, {"b", integer("5")}, {"c", integer("4")}}));
}

// Repeats open and close depth times around inner: nested(2, "[", "", "]") gives "[[]]".
std::string nested(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonRead, RefusesNestingBeyondTheLimit) {
  EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, "[", "", "]")));
  EXPECT_TRUE(parse_json(nested(kMaxJsonDepth, R"({"k":)", "0", "}")));
  // Arrays and objects count towards the same limit: one repeat opens two levels, hence half the
  // repeats.
  EXPECT_TRUE(parse_json(nested(kMaxJsonDepth / 2, R"([{"k":)", "0", "}]")));

  std::size_t offset = 0;
  EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1, "[", "", "]"), offset));
  // With one byte per level, the first bracket beyond the limit stands at index kMaxJsonDepth.
  EXPECT_EQ(offset, static_cast<std::size_t>(kMaxJsonDepth));
  EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1, R"({"k":)", "0", "}")));
  EXPECT_FALSE(parse_json(nested(kMaxJsonDepth / 2 + 1, R"([{"k":)", "0", "}]")));
  // Far deeper than any stack would allow a recursion to go.
  EXPECT_FALSE(parse_json(std::string(1'000'000, '[')));
  // This text is closed properly, so its depth is the sole reason to refuse it; the unclosed one
  // above would be rejected at a small size too.
  EXPECT_FALSE(parse_json(nested(1'000'000, "[", "", "]")));
}

// --- Writing -----------------------------------------------------------------

TEST(JsonWrite, WritesScalarsInTheFileLayout) {
  const struct {
    Json value;
    std::string_view text;
  } cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {false, "false"},
      {0, "0"},
      {-42, "-42"},
      {integer("-123456789012345678901234567890"), "-123456789012345678901234567890"},
      {1.0, "1.0"},
      {-0.0, "-0.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {"", R"("")"},
      {"a/b", R"("a/b")"},
      {"\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
      {Json(std::string("\0\x01\x1f \x7e\x7f", 6)), R"("\u0000\u0001\u001f ~\u007f")"},
      {"caf\xC3\xA9", R"("caf\u00e9")"},
      {"\xE2\x82\xAC\xEF\xBF\xBF", R"("\u20ac\uffff")"},
      {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
      {"\xED\xA0\x80\xED\xBF\xBF", R"("\ud800\udfff")"},  // lone surrogates as read
      {"a\xFF" "b\xC3", R"("a\ufffdb\ufffd")"},           // bytes that are no UTF-8
      {JsonArray{}, "[]"},
      {JsonObject{}, "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(write_json(c.value), c.text) << c.text;
}

TEST(JsonWrite, IndentsMembersAndElementsTwoBlanksPerLevel) {
  // No line end follows the closing brace.
  EXPECT_EQ(write_json(object({{"decks", "6"}, {"unit_size", "25"}})),
            "{\n  \"decks\": \"6\",\n  \"unit_size\": \"25\"\n}");
  EXPECT_EQ(write_json(JsonArray{1, "x"}), "[\n  1,\n  \"x\"\n]");
  // Empty arrays and objects stay on one line as [] and {}, even inside indented ones.
  EXPECT_EQ(write_json(object({{"a", JsonArray{1, JsonObject{}, object({{"k\xC3\xA9", JsonArray{}}})}},
                               {"b", object({{"c", object({{"d", nullptr}})}})}})),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {},\n"
            "    {\n"
            "      \"k\\u00e9\": []\n"
            "    }\n"
            "  ],\n"
            "  \"b\": {\n"
            "    \"c\": {\n"
            "      \"d\": null\n"
            "    }\n"
            "  }\n"
            "}");
}

// NaN is left out of the values because, as a double, it does not equal itself and the comparison
// would fail.
TEST(JsonWrite, ReadsBackAsTheSameValue) {
  const Json values[] = {
      object({{"current_strategy", "Red Seven"}, {"decks", "6"}, {"unit_size", "10"}}),
      object({{"t\xC3\xA9xt \xF0\x9F\x83\x81\n", "\x01\"\\/\x7f"}, {"lone", "\xED\xB0\x80"}}),
      JsonArray{nullptr, true, false, integer("98765432109876543210"), 0.1, -2.5e-300, 1e300, kInf, -kInf},
      JsonArray{JsonArray{Json(JsonArray{})}, JsonObject{}, object({{"", JsonArray{""}}})},
  };
  for (const Json& value : values) {
    const std::string text = write_json(value);
    const std::optional<Json> read = parse_json(text);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(*read, value) << text;
  }
}

// --- The object ----------------------------------------------------------------

TEST(JsonObjectTest, SetReplacesInPlaceAndAppendsNewKeys) {
  JsonObject o;
  o.set("unit_size", "10");
  o.set("decks", "8");
  // A second set() of the same key changes the value but not the position, so unit_size stays at
  // index 0 and the size stays 2.
  o.set("unit_size", "25");
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.members()[0].first, "unit_size");
  EXPECT_EQ(o.members()[1].first, "decks");
  ASSERT_NE(o.find("unit_size"), nullptr);
  EXPECT_EQ(*o.find("unit_size"), Json("25"));
  // Keys are compared with case, and a missing key gives a null pointer.
  EXPECT_EQ(o.find("Decks"), nullptr);
  EXPECT_NE(o, object({{"decks", "8"}, {"unit_size", "25"}}));  // order counts
}

}  // namespace
}  // namespace quorvel::storage
