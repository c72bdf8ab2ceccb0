// The arithmetic behind the counting window's readouts and entries: reading
// the Decks and Unit $ entries, the display form of counts, the true count,
// the insurance signal, the bet and the shoe size, and the text an entry
// starts with from a stored setting. No Tk: the window code passes values in
// and shows the results.
//
// Every sum, product and quotient is evaluated in double precision in the
// order written below, and every comparison is exact, so the same inputs
// always show the same text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/json.h"

namespace quorvel::app {

// What the entries read as when their text is no number (or +inf).
inline constexpr double DECKS_FALLBACK = 8.0;
inline constexpr double UNIT_FALLBACK = 10.0;

// entry_number(): an entry's text read by the number-text rule
// (text::parse_number). No number, or +inf, gives `fallback`; a value above 1
// is itself; anything else (0, negatives, -inf, NaN) gives 1.
// entry_number(" 6 ", 8) == 6; entry_number("abc", 8) == 8; entry_number("nan", 8) == 1
[[nodiscard]] double entry_number(std::string_view text, double fallback);

// fmt_count(): the display form of a running or true count. An integral value
// shows all its digits ("-0.0" shows "0"); any other finite value shows one
// decimal, correctly rounded with exact ties to even and a "-" whenever it is
// negative; non-finite values show "nan", "inf", "-inf".
// fmt_count(2.0) == "2"; fmt_count(1.96) == "2.0"; fmt_count(-0.04) == "-0.0"
[[nodiscard]] std::string fmt_count(double val);

// round_true_count(): the double nearest to the two-place decimal nearest to
// the exact value of `tc`, exact ties to the even digit. Non-finite values are
// returned unchanged. round_true_count(0.125) == 0.12; round_true_count(2.675) == 2.67
// (the double written 2.675 lies below 2.675).
[[nodiscard]] double round_true_count(double tc);

// true_count_level(): the divisor a count type code asks for: the value of its
// second character when the code is exactly two code points long and that
// character is a decimal digit 1 to 9 of any script (general category Nd),
// else 1. Works per code point on UTF-8 text.
// true_count_level("B2") == 2; true_count_level("B0") == 1; true_count_level("B") == 1
[[nodiscard]] int true_count_level(std::string_view cc_type);

// true_count(): the rounded true count, or nothing for "N/A": an unbalanced
// code (first character "U" or "u") or no cards left (decks * 52 minus
// `cards_counted`, not truncated, at most 0). Otherwise
// round_true_count(running_count / level / (cards_remaining / 52)).
// The caller shows "N/A" itself when no strategy is loaded.
// true_count(7, "B1", 6, 100) == 1.72; true_count(7, "U1", 6, 100) == std::nullopt
[[nodiscard]] std::optional<double> true_count(double running_count, std::string_view cc_type,
                                               double decks, long long cards_counted);

// insurance_on(): true when the insurance count has reached 4 * decks + 1
// (decks not truncated). insurance_on(33, 8) == true; insurance_on(32, 8) == false
[[nodiscard]] bool insurance_on(long long insurance_count, double decks);

// bet_multiplier(): units to bet for the raw running count `rc`. The tier is
// picked by exact comparison of `decks` with 1 and 2 (1.5 and 2.5 take the
// other tier); the first threshold that `rc` reaches gives the multiplier:
//
//   rc at least     16  12   8   6   4   2   0   below 0
//   decks == 1       4   4   4   4   4   4   2   1
//   decks == 2       6   6   6   4   3   2   2   1
//   other            8   6   4   3   2   2   2   1
//
// A NaN running count reaches no threshold and gives 1.
// bet_multiplier(6, 12) == 6; bet_multiplier(1, 2) == 4
[[nodiscard]] int bet_multiplier(double decks, double rc);

// bet_text(): "$" and unit * multiplier: all its digits when the product is
// integral, else exactly two decimals (correctly rounded, ties to even, no
// grouping); "$inf" when the product is not finite.
// bet_text(10, 4) == "$40"; bet_text(12.5, 3) == "$37.50"; bet_text(1.333, 3) == "$4.00"
[[nodiscard]] std::string bet_text(double unit, int multiplier);

// shoe_total(): the cards of the shoe, the integer part of decks * 52, or
// nothing when decks * 52 is not finite (a deck count above about 3.46e306).
// shoe_total(1.5) == 78; shoe_total(2.7) == 140
[[nodiscard]] std::optional<double> shoe_total(double decks);

// shoe_total_digits(): shoe_total() in decimal with all its digits, as the
// cards readout shows it. shoe_total_digits(8) == "416"
[[nodiscard]] std::optional<std::string> shoe_total_digits(double decks);

// setting_text(): the text an entry starts with for a stored setting:
//   a text              exactly as stored, blanks included;
//   an integer          its digits ("-" when negative);
//   another number      the shortest text that reads back to it: "6.5", "6.0",
//                       "1e+16", "1.5e-05"; "nan", "inf", "-inf";
//   true, false, null   "True", "False", "None";
//   an array or object  a Python-like repr, deterministic and in stored member
//                       order: ["a", 1] gives "['a', 1]", {"k": 2} gives
//                       "{'k': 2}". Texts inside are quoted with ' (with " when
//                       they hold a ' and no "), escaping \\, the quote, \t, \n,
//                       \r and other control characters as \xhh; other
//                       characters are kept as they are.
// setting_text(Json(6.0)) == "6.0"; setting_text(Json(nullptr)) == "None"
[[nodiscard]] std::string setting_text(const storage::Json& value);

}  // namespace quorvel::app
