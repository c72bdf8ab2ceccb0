// The number-text rule and the decimal forms on any bytes. Reading is checked
// against the C library's strtod(), which is correctly rounded, wherever the
// rule and strtod() share their grammar (ASCII text); writing against
// printf() and against reading back.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/number.h"

namespace {

using quorvel::fuzz::check;
using quorvel::text::format_fixed;
using quorvel::text::format_integer;
using quorvel::text::format_shortest;
using quorvel::text::parse_number;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool same_value(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

std::string shown(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g (%a)", value, value);
  return buffer;
}

// strtod_reading(): what the rule gives for ASCII `text`, found through
// strtod(): the same end blanks, underscores only between digits, and then
// strtod()'s grammar less its hexadecimal and "nan(...)" forms.
std::optional<double> strtod_reading(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return std::nullopt;
  text = text.substr(begin, text.find_last_not_of(kSpace) + 1 - begin);
  if (text.find_first_of("xX(") != std::string_view::npos) return std::nullopt;
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') {
      plain += text[i];
    } else if (i == 0 || i + 1 == text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1])) {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  if (end != plain.c_str() + plain.size()) return std::nullopt;  // also stops at a NUL
  return value;
}

// significant_digits(): how many digits from the first nonzero one to the
// last nonzero one `text` has (1 for a zero).
int significant_digits(std::string_view text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (is_digit(c)) digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

void check_formats(double value, int decimals) {
  if (!std::isfinite(value)) {
    const char* expected = std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    check(format_shortest(value) == expected, "format_shortest of a non-finite value", shown(value));
    check(format_fixed(value, decimals) == expected, "format_fixed of a non-finite value", shown(value));
    return;
  }

  // The shortest text reads back as the value, has no more digits than the
  // shortest %e text that does, and takes the notation its exponent asks for.
  const std::string shortest = format_shortest(value);
  const std::optional<double> back = parse_number(shortest);
  check(back && same_value(*back, value), "format_shortest does not read back",
        shortest + " for " + shown(value));
  char e_form[64] = {};
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(e_form, sizeof e_form, "%.*e", precision - 1, value);
    if (std::strtod(e_form, nullptr) == value) break;
  }
  check(significant_digits(shortest) <= significant_digits(e_form), "format_shortest is not the shortest",
        shortest + " against " + e_form);
  const std::string_view unsigned_text = std::string_view(shortest).substr(shortest[0] == '-' ? 1 : 0);
  const std::size_t e = unsigned_text.find('e');
  if (e == std::string_view::npos) {
    const std::size_t point = unsigned_text.find('.');
    check(point != std::string_view::npos && point > 0 && point + 1 < unsigned_text.size() &&
              unsigned_text.find_first_not_of("0123456789.") == std::string_view::npos,
          "format_shortest: malformed plain notation", shortest);
    const std::size_t first = unsigned_text.find_first_not_of("0.");
    const long exponent = first == std::string_view::npos ? 0
                          : first < point                 ? static_cast<long>(point - first) - 1
                                                          : -static_cast<long>(first - point);
    check(exponent >= -4 && exponent <= 15, "format_shortest: plain notation out of its range", shortest);
  } else {
    const std::string_view mantissa = unsigned_text.substr(0, e);
    const std::string_view power = unsigned_text.substr(e + 1);
    check(!mantissa.empty() && mantissa[0] >= '1' && mantissa[0] <= '9' &&
              (mantissa.size() == 1 || (mantissa[1] == '.' && mantissa.size() > 2)) && power.size() >= 3 &&
              (power[0] == '+' || power[0] == '-') &&
              power.find_first_not_of("0123456789", 1) == std::string_view::npos,
          "format_shortest: malformed exponent notation", shortest);
    const long exponent = std::strtol(std::string(power).c_str(), nullptr, 10);
    check(exponent < -4 || exponent > 15, "format_shortest: exponent notation inside the plain range",
          shortest);
  }

  // Fixed point is printf()'s: exact binary value, ties to even, a sign for
  // every negative value.
  char fixed[400];
  std::snprintf(fixed, sizeof fixed, "%.*f", decimals, value);
  check(format_fixed(value, decimals) == fixed, "format_fixed differs from printf",
        format_fixed(value, decimals) + " against " + fixed);

  const double whole = std::trunc(value);
  std::snprintf(fixed, sizeof fixed, "%.0f", whole);
  const std::string expected_integer = whole == 0.0 ? "0" : fixed;
  check(format_integer(whole) == expected_integer, "format_integer",
        format_integer(whole) + " for " + shown(whole));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = quorvel::fuzz::as_text(data, size);
  const std::optional<double> value = parse_number(text);

  bool ascii = true;
  for (const unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) {
    const std::optional<double> expected = strtod_reading(text);
    check(value.has_value() == expected.has_value(),
          value ? "read as a number, strtod says no" : "no number, strtod reads one", std::string(text));
    if (value)
      check(same_value(*value, *expected), "a value other than strtod's",
            std::string(text) + " gives " + shown(*value) + ", strtod " + shown(*expected));
  }

  // What was read, and any eight bytes taken as a double, format correctly.
  const int decimals = size > 0 ? data[size - 1] % 21 : 0;
  if (value) check_formats(*value, decimals);
  if (size >= 8) {
    double bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    check_formats(bits, decimals);
  }
  return 0;
}
