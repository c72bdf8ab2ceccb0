// The number-text rule and the decimal forms of doubles. Reading and writing
// go through std::from_chars and std::to_chars, which are exact (correctly
// rounded, shortest round trip) and ignore the C locale, so a German desktop
// still reads "0.5".
#include "text/number.h"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "text/blanks.h"
#include "text/utf8.h"

namespace quorvel::text {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_lower(text[i]) != lower_word[i]) return false;
  }
  return true;
}

// to_ascii(): the text with every blank above U+007F made a space and every
// decimal digit made its ASCII digit; false when another character above
// U+007F (or an ill-formed byte) is in it.
bool to_ascii(std::string_view text, std::string& out) {
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decode_next(text, pos);
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (is_blank(cp)) {
      out.push_back(' ');
    } else if (u_charType(static_cast<UChar32>(cp)) == U_DECIMAL_DIGIT_NUMBER) {
      out.push_back(static_cast<char>('0' + u_charDigitValue(static_cast<UChar32>(cp))));
    } else {
      return false;
    }
  }
  return true;
}

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_ascii_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_ascii_space(text[begin])) ++begin;
  while (end > begin && is_ascii_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Numeral: where the parts of a checked decimal numeral lie in its text.
struct Numeral {
  std::string_view mantissa;  // digits and at most one point, underscores kept
  std::string_view exponent;  // after the "e": sign and digits, or empty
  bool has_underscore = false;
};

// scan_digits(): moves `pos` past a run of digits with single underscores
// between them; false when an underscore is not directly between two digits.
bool scan_digits(std::string_view s, std::size_t& pos, bool& has_underscore) {
  while (pos < s.size()) {
    if (is_digit(s[pos])) {
      ++pos;
    } else if (s[pos] == '_') {
      if (pos == 0 || !is_digit(s[pos - 1]) || pos + 1 >= s.size() || !is_digit(s[pos + 1])) {
        return false;
      }
      has_underscore = true;
      ++pos;
    } else {
      break;
    }
  }
  return true;
}

// scan_numeral(): checks that `s` (sign already taken off) is one decimal
// numeral and nothing else.
std::optional<Numeral> scan_numeral(std::string_view s) {
  Numeral numeral;
  std::size_t pos = 0;
  const std::size_t int_start = pos;
  if (!scan_digits(s, pos, numeral.has_underscore)) return std::nullopt;
  std::size_t digits = pos - int_start;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    const std::size_t frac_start = pos;
    if (!scan_digits(s, pos, numeral.has_underscore)) return std::nullopt;
    digits += pos - frac_start;
  }
  if (digits == 0) return std::nullopt;
  numeral.mantissa = s.substr(0, pos);
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    ++pos;
    const std::size_t exp_start = pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
    const std::size_t exp_digits = pos;
    if (!scan_digits(s, pos, numeral.has_underscore)) return std::nullopt;
    if (pos == exp_digits) return std::nullopt;
    numeral.exponent = s.substr(exp_start, pos - exp_start);
  }
  if (pos != s.size()) return std::nullopt;
  return numeral;
}

// exceeds_one(): whether a numeral that from_chars found out of range is too
// large rather than too small: its value is at least 1 exactly when the
// position of its first nonzero digit plus its exponent is above zero. The
// exponent is read saturating, since its digits may be any number.
bool exceeds_one(std::string_view mantissa, std::string_view exponent) {
  int64_t position = 0;
  bool after_point = false;
  bool nonzero_seen = false;
  for (char c : mantissa) {
    if (c == '.') {
      if (nonzero_seen) break;
      after_point = true;
    } else if (is_digit(c)) {
      nonzero_seen = nonzero_seen || c != '0';
      if (!after_point) {
        if (nonzero_seen) ++position;
      } else {
        if (nonzero_seen) break;
        --position;
      }
    }
  }
  if (!nonzero_seen) return false;
  constexpr int64_t kLimit = int64_t{1} << 40;
  int64_t exp = 0;
  bool negative = false;
  for (char c : exponent) {
    if (c == '-') negative = true;
    if (is_digit(c) && exp < kLimit) exp = exp * 10 + (c - '0');
  }
  return position + (negative ? -exp : exp) > 0;
}

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// parse_ascii(): steps 2 to 5 of the rule, on a text that step 1 has made
// ASCII.
std::optional<double> parse_ascii(std::string_view text) {
  std::string_view s = trim_ascii_space(text);
  if (s.empty()) return std::nullopt;

  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(s, "inf") || equals_ignoring_case(s, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(s, "nan")) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  }

  const std::optional<Numeral> numeral = scan_numeral(s);
  if (!numeral) return std::nullopt;
  std::string cleaned;
  if (numeral->has_underscore) {
    cleaned.reserve(s.size());
    for (char c : s) {
      if (c != '_') cleaned.push_back(c);
    }
    s = cleaned;
  }

  double value = 0.0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = exceeds_one(numeral->mantissa, numeral->exponent)
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  } else if (error != std::errc() || end != s.data() + s.size()) {
    return std::nullopt;  // the scan above admits only what from_chars reads
  }
  return sign * value;
}

}  // namespace

namespace detail {

// plain_numeral(): the digits form an integer below 2^53 and the divisor a
// power of ten below 10^16, both exact doubles, so one IEEE division gives
// the correctly rounded value, as from_chars would. The numerals are one or
// a few characters each, of lengths that vary from field to field: so the
// loop notes what it sees instead of leaving early, and the tests combine
// with "|", since every branch on such data is one a processor mispredicts.
double plain_numeral(std::string_view text) {
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  constexpr std::size_t kMaxDigits = 15;
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const std::size_t n = text.size();
  if (n == 0 || n > kMaxDigits + 2) return kNone;
  const char* const p = text.data();
  const bool negative = p[0] == '-';
  const std::size_t start = (negative | (p[0] == '+')) ? 1 : 0;
  std::uint64_t digits = 0;  // at most 17 digits: no overflow
  std::size_t points = 0;
  std::size_t point_at = 0;
  bool other = false;
  for (std::size_t i = start; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    const bool is_digit_char = digit <= 9;
    const bool is_point = p[i] == '.';
    digits = is_digit_char ? digits * 10 + digit : digits;
    point_at = is_point ? i : point_at;
    points += is_point ? 1 : 0;
    other |= !(is_digit_char | is_point);
  }
  const std::size_t count = n - start - points;
  if (other | (points > 1) | (count == 0) | (count > kMaxDigits)) return kNone;
  const std::size_t fraction = points == 1 ? n - 1 - point_at : 0;
  auto value = static_cast<double>(digits);
  if (fraction != 0) value /= kPowers[fraction];
  return negative ? -value : value;
}

std::optional<double> parse_general(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      std::string mapped;
      if (!to_ascii(text, mapped)) return std::nullopt;
      return parse_ascii(mapped);
    }
  }
  return parse_ascii(text);
}

}  // namespace detail

std::string format_shortest(double value) {
  if (!std::isfinite(value)) return non_finite_text(value);
  // The shortest round-trip digits in scientific form, "-d.ddde+XX", are laid
  // out again below in plain or exponent notation.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  const bool negative = mantissa.front() == '-';
  if (negative) mantissa.remove_prefix(1);
  std::string digits;
  digits.reserve(mantissa.size());
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exp_text = scientific.substr(e + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  std::string out;
  out.reserve(32);
  if (negative) out.push_back('-');
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits);
    } else {
      const auto int_digits = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= int_digits) {
        out.append(digits);
        out.append(int_digits - digits.size(), '0');
        out.append(".0");
      } else {
        out.append(digits, 0, int_digits);
        out.push_back('.');
        out.append(digits, int_digits);
      }
    }
    return out;
  }
  out.push_back(digits.front());
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent < 0 ? '-' : '+');
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out.push_back('0');
  out.append(std::to_string(magnitude));
  return out;
}

std::string format_fixed(double value, int decimals) {
  if (!std::isfinite(value)) return non_finite_text(value);
  if (decimals < 0) decimals = 0;
  // A double has at most 309 integer digits; sign and point add two.
  std::string out(312 + static_cast<std::size_t>(decimals), '\0');
  const auto result = std::to_chars(out.data(), out.data() + out.size(), value,
                                    std::chars_format::fixed, decimals);
  out.resize(static_cast<std::size_t>(result.ptr - out.data()));
  return out;
}

std::string format_integer(double value) {
  if (value == 0.0) return "0";
  return format_fixed(value, 0);
}

}  // namespace quorvel::text
