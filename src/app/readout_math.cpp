/*
 * Turns entry texts, counts and stored settings into the numbers and strings the readouts show.
 * The functions share no mutable state and need no call order; each works from its arguments and
 * the constant bet tables. The true count runs through a level taken from the type code, a
 * division by the decks left and a decimal rounding, while the bet goes from a table row to a
 * money text. Stored settings take a separate path, where setting_text and append_repr call each
 * other to walk nested values.
 */
#include "app/readout_math.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>
#include <variant>

#include <unicode/uchar.h>

#include "text/number.h"
#include "text/utf8.h"

namespace quorvel::app {
namespace {

// The finite test is needed because an infinity equals its own trunc. -0.0 counts as integral.
bool is_integral(double v) { return std::isfinite(v) && v == std::trunc(v); }

// One row of the bet table: the multiplier for each threshold, highest first;
// a running count below the last threshold bets one unit.
constexpr std::array<double, 7> kBetThresholds{16, 12, 8, 6, 4, 2, 0};
// Each row runs parallel to kBetThresholds, so a new threshold needs an entry in all three. A
// count of 7 first reaches 6, at index 3: 4 units here, 4 with two decks, 3 otherwise.
constexpr std::array<int, 7> kBetOneDeck{4, 4, 4, 4, 4, 4, 2};
constexpr std::array<int, 7> kBetTwoDecks{6, 6, 6, 4, 3, 2, 2};
constexpr std::array<int, 7> kBetOther{8, 6, 4, 3, 2, 2, 2};

void append_repr_text(std::string& out, std::string_view s) {
  const bool has_single = s.find('\'') != std::string_view::npos;
  const bool has_double = s.find('"') != std::string_view::npos;
  // A text holding both kinds of quote stays in single quotes, and its own single quotes get a
  // backslash.
  const char quote = (has_single && !has_double) ? '"' : '\'';
  out += quote;
  for (const char c : s) {
    // Plain char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and
    // pass the control character test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == quote) {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;  // UTF-8 sequences pass through whole, byte by byte
    }
  }
  out += quote;
}

// Recurses once per nesting level. Texts are handled here because setting_text would return them
// without quotes.
void append_repr(std::string& out, const storage::Json& value) {
  if (value.is<std::string>()) {
    append_repr_text(out, value.as<std::string>());
  } else if (value.is<storage::JsonArray>()) {
    out += '[';
    bool first = true;
    for (const storage::Json& element : value.as<storage::JsonArray>()) {
      if (!first) out += ", ";
      first = false;
      append_repr(out, element);
    }
    out += ']';
  } else if (value.is<storage::JsonObject>()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.as<storage::JsonObject>().members()) {
      if (!first) out += ", ";
      first = false;
      append_repr_text(out, key);
      out += ": ";
      append_repr(out, member);
    }
    out += '}';
  } else {
    out += setting_text(value);  // scalars read the same inside a container
  }
}

}  // namespace

double entry_number(std::string_view text, double fallback) {
  const std::optional<double> value = text::parse_number(text);
  // Only +inf is caught here; -inf goes on to the next line and becomes 1. The fallback is
  // returned as given, not raised to 1.
  if (!value || *value == std::numeric_limits<double>::infinity()) return fallback;
  return *value > 1 ? *value : 1.0;  // NaN fails the comparison and gives 1 too
}

std::string fmt_count(double val) {
  if (is_integral(val)) return text::format_integer(val);
  if (std::isnan(val)) return "nan";  // never "-nan", whatever the sign bit
  return text::format_fixed(val, 1);
}

double round_true_count(double tc) {
  if (!std::isfinite(tc)) return tc;
  // The two-place text is already the correctly rounded decimal, and reading
  // it back picks the nearest double: two exact steps, no binary shortcut
  // such as round(tc * 100) / 100, which goes wrong for 2.675 and for values
  // where tc * 100 overflows.
  const std::string fixed = text::format_fixed(tc, 2);
  double result = tc;
  const auto [end, ec] = std::from_chars(fixed.data(), fixed.data() + fixed.size(), result);
  // A failed or partial read gives back the unrounded input.
  if (ec != std::errc() || end != fixed.data() + fixed.size()) return tc;
  return result;
}

int true_count_level(std::string_view cc_type) {
  std::size_t pos = 0;
  if (pos >= cc_type.size()) return 1;
  text::decode_next(cc_type, pos);
  if (pos >= cc_type.size()) return 1;
  const char32_t second = text::decode_next(cc_type, pos);
  // Text left over means a third character: "B25" stops at byte 2 of 3 and gives 1.
  if (pos != cc_type.size()) return 1;
  const auto cp = static_cast<UChar32>(second);
  if (u_charType(cp) != U_DECIMAL_DIGIT_NUMBER) return 1;
  const int digit = u_charDigitValue(cp);
  return (digit >= 1 && digit <= 9) ? digit : 1;
}

std::optional<double> true_count(double running_count, std::string_view cc_type, double decks,
                                 long long cards_counted) {
  // "U" and "u" are ASCII, so the first byte decides even for longer UTF-8.
  if (!cc_type.empty() && (cc_type.front() == 'U' || cc_type.front() == 'u')) return std::nullopt;
  const double level = true_count_level(cc_type);
  const double cards_remaining = decks * 52 - static_cast<double>(cards_counted);
  // Leaving here at zero or less keeps the divisor below positive. With 6 decks and 100 cards
  // counted, 212 remain, so a count of 7 at level 1 gives 7 / (212 / 52), about 1.717, rounded to
  // 1.72.
  if (cards_remaining <= 0) return std::nullopt;
  return round_true_count(running_count / level / (cards_remaining / 52));
}

bool insurance_on(long long insurance_count, double decks) {
  // The threshold may be fractional: 1.3 decks give 6.2, so a count of 7 is the first to pass.
  return static_cast<double>(insurance_count) >= 4 * decks + 1;
}

int bet_multiplier(double decks, double rc) {
  const std::array<int, 7>& row = decks == 1 ? kBetOneDeck : decks == 2 ? kBetTwoDecks : kBetOther;
  for (std::size_t i = 0; i < kBetThresholds.size(); ++i) {
    // The descending order matters: with the lowest threshold first, a count of 16 would stop at
    // 0.
    if (rc >= kBetThresholds[i]) return row[i];
  }
  return 1;  // below 0, and NaN, which reaches no threshold
}

std::string bet_text(double unit, int multiplier) {
  const double bet = unit * multiplier;
  // Tested on the product, since a finite unit can still overflow when multiplied.
  if (!std::isfinite(bet)) return "$inf";
  if (is_integral(bet)) return "$" + text::format_integer(bet);
  return "$" + text::format_fixed(bet, 2);
}

std::optional<double> shoe_total(double decks) {
  const double cards = decks * 52;
  if (!std::isfinite(cards)) return std::nullopt;
  // Cut after multiplying: 2.7 decks make 140.4 and so 140 cards, where cutting the decks first
  // would give 104.
  return std::trunc(cards);
}

std::optional<std::string> shoe_total_digits(double decks) {
  const std::optional<double> total = shoe_total(decks);
  if (!total) return std::nullopt;
  return text::format_integer(*total);
}

std::string setting_text(const storage::Json& value) {
  return std::visit(
      [&value](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          return "None";
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else if constexpr (std::is_same_v<T, storage::JsonInteger>) {
          // The digits are copied as text, so a long integer loses no precision through a double.
          return v.digits;
        } else if constexpr (std::is_same_v<T, double>) {
          return text::format_shortest(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else {
          std::string out;
          // Only arrays and objects get here, which is why handing scalars back from append_repr
          // cannot loop.
          append_repr(out, value);
          return out;
        }
      },
      value.value());
}

}  // namespace quorvel::app
