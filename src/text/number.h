// The number-text rule, and the decimal forms the program writes numbers in.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::text {

// parse_number(): reads `text` (UTF-8) by the number-text rule:
//  1. a blank above U+007F counts as a space; a decimal digit of any script
//     (general category Nd) counts as the ASCII digit of its value; any other
//     non-ASCII character makes the text no number;
//  2. space, tab, LF, VT, FF and CR at either end are ignored and something must
//     remain (U+001C..U+001F are not ignored);
//  3. an underscore is allowed only directly between two digits and is dropped;
//  4. then an optional sign and a decimal numeral ("5", ".5", "5.", "1e-3") or
//     one of inf, infinity, nan in any case;
//  5. correctly rounded to the nearest double (ties to even), overflow to an
//     infinity of its sign, underflow to zero.
// parse_number(" 1_0 ") == 10.0; parse_number("0x10") == std::nullopt
[[nodiscard]] inline std::optional<double> parse_number(std::string_view text);

// format_shortest(): the shortest decimal text that reads back as `value`, in
// plain notation with at least one digit after the point when the decimal
// exponent lies from -4 to 15, else in exponent notation with a sign and at
// least two exponent digits. Non-finite values give "nan", "inf", "-inf".
// format_shortest(1.0) == "1.0"; format_shortest(1e16) == "1e+16";
// format_shortest(1.5e-5) == "1.5e-05"
[[nodiscard]] std::string format_shortest(double value);

// format_fixed(): `value` in fixed point with exactly `decimals` digits after
// the point, correctly rounded from its exact binary value, exact ties to the
// even digit, a "-" whenever the value is negative (also -0.0 and values that
// round to zero). Non-finite values give "nan", "inf", "-inf".
// format_fixed(0.25, 1) == "0.2"; format_fixed(-0.04, 1) == "-0.0"
[[nodiscard]] std::string format_fixed(double value, int decimals);

// format_integer(): an integral finite `value` with all its digits, no point,
// no exponent; negative zero gives "0". format_integer(-1e20) ==
// "-100000000000000000000". Precondition: std::isfinite(value) and
// value == std::trunc(value).
[[nodiscard]] std::string format_integer(double value);

namespace detail {

// plain_numeral(): the value of `text` when it is an optional sign and at most
// 15 digits with at most one point (nothing else: no blank, exponent or
// underscore), else a NaN, which no such numeral gives. parse_number's short
// road: most numbers the program reads are of this form.
[[nodiscard]] double plain_numeral(std::string_view text);

// parse_general(): parse_number's whole rule, for every other text.
[[nodiscard]] std::optional<double> parse_general(std::string_view text);

}  // namespace detail

// Inline, so the caller receives the short road's double in a register:
// handed back through a call, the optional's flag takes a slow detour
// through memory.
inline std::optional<double> parse_number(std::string_view text) {
  const double plain = detail::plain_numeral(text);
  if (!std::isnan(plain)) return plain;
  return detail::parse_general(text);
}

}  // namespace quorvel::text
