// UTF-8 to Tcl's form and back, on any bytes, with no interpreter: valid
// UTF-8 comes back byte for byte and takes exactly the form a plain
// re-encoding gives it; whatever comes in, Tcl's form holds no zero byte and
// no four-byte sequence, and what comes out is valid UTF-8; the kept prefixes
// are exactly what each conversion leaves as it is.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "text/utf8.h"
#include "tk/tcl_text.h"

namespace {

using quorvel::fuzz::check;
namespace tk = quorvel::tk;

unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

bool is_continuation(std::string_view s, std::size_t i, unsigned char low = 0x80,
                     unsigned char high = 0xBF) {
  return i < s.size() && byte_at(s, i) >= low && byte_at(s, i) <= high;
}

// valid_utf8(): well-formed UTF-8 by the table of the Unicode standard
// (3.9, table 3-7), written out here so that neither library judges itself.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = byte_at(s, i);
    if (b < 0x80) {
      i += 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (!is_continuation(s, i + 1)) return false;
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = b == 0xED ? 0x9F : 0xBF;
      if (!is_continuation(s, i + 1, low, high) || !is_continuation(s, i + 2)) return false;
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
      if (!is_continuation(s, i + 1, low, high) || !is_continuation(s, i + 2) ||
          !is_continuation(s, i + 3)) {
        return false;
      }
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

void put_three(std::string& out, std::uint32_t unit) {
  out += static_cast<char>(0xE0 | (unit >> 12));
  out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (unit & 0x3F));
}

// reference_tcl_form(): Tcl's form of the valid UTF-8 text `s`: NUL as
// C0 80, a character above U+FFFF as its two UTF-16 halves of three bytes
// each, every other character as it is.
std::string reference_tcl_form(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = byte_at(s, i);
    if (b == 0) {
      out += "\xC0\x80";
      i += 1;
    } else if (b < 0xF0) {
      const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
      out.append(s.substr(i, length));
      i += length;
    } else {
      const std::uint32_t cp = ((b & 0x07u) << 18) | ((byte_at(s, i + 1) & 0x3Fu) << 12) |
                               ((byte_at(s, i + 2) & 0x3Fu) << 6) | (byte_at(s, i + 3) & 0x3Fu);
      put_three(out, 0xD800 + ((cp - 0x10000) >> 10));
      put_three(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += 4;
    }
  }
  return out;
}

// check_kept(): `kept` bytes of `in` are what `convert` leaves as they are:
// the output is those bytes and then the conversion of the rest on its own
// (so the prefix ends where a character or an ill-formed part starts), the
// prefix converts to itself, and the output is the input exactly when the
// prefix is the whole of it.
template <class Convert, class Kept>
void check_kept(std::string_view in, const std::string& out, Convert convert, Kept kept_of,
                std::string_view name) {
  const std::size_t kept = kept_of(in);
  check(kept <= in.size(), name, "kept prefix longer than the input");
  const std::string_view prefix = in.substr(0, kept);
  check(out.starts_with(prefix), name, "output does not start with the kept prefix");
  check(out.substr(kept) == convert(in.substr(kept)), name,
        "output is not the kept prefix and the rest converted");
  check(convert(prefix) == prefix && kept_of(prefix) == kept, name,
        "the kept prefix alone does not stay as it is");
  check((kept == in.size()) == (out == in), name,
        "the whole input kept, yet changed; or changed nowhere, yet not all kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = quorvel::fuzz::as_text(data, size);
  const bool valid = valid_utf8(input);
  check(quorvel::text::is_valid_utf8(input) == valid, "text::is_valid_utf8 disagrees with the table");

  const std::string tcl = tk::to_tcl_text(input);
  check(tcl.find('\0') == std::string::npos, "to_tcl_text left a zero byte");
  for (const char c : tcl) {
    check(static_cast<unsigned char>(c) < 0xF0, "to_tcl_text left a four-byte lead (or F5..FF)");
  }
  const std::string from = tk::from_tcl_text(input);
  check(valid_utf8(from), "from_tcl_text of any bytes is not valid UTF-8");

  check_kept(input, tcl, tk::to_tcl_text, tk::to_tcl_text_kept, "to_tcl_text_kept");
  check_kept(input, from, tk::from_tcl_text, tk::from_tcl_text_kept, "from_tcl_text_kept");

  // Whatever came in, what goes into Tcl comes out valid, and the same form
  // goes in again.
  const std::string back = tk::from_tcl_text(tcl);
  check(valid_utf8(back), "from_tcl_text(to_tcl_text(...)) is not valid UTF-8");
  check(tk::to_tcl_text(back) == tcl, "a text that came out of Tcl's form goes in as another");

  if (valid) {
    check(back == input, "valid UTF-8 does not come back byte for byte");
    check(tcl == reference_tcl_form(input), "to_tcl_text differs from the plain re-encoding");
    check(from == input, "from_tcl_text changed valid UTF-8");
  }
  return 0;
}
