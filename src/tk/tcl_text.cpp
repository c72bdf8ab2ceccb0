// UTF-8 to Tcl's form and back, byte by byte; a run of plain ASCII is passed
// over eight bytes at a time, since almost every word of a call is one.
#include "tk/tcl_text.h"

#include <cstdint>
#include <cstring>

namespace quorvel::tk {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kTclNul = "\xC0\x80";

// One character, or one ill-formed subpart, at a position of a text.
struct Unit {
  std::size_t length = 1;  // bytes taken
  char32_t cp = 0;         // the code point, when valid
  bool valid = false;
};

unsigned char byte_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// read_unit(): the UTF-8 sequence starting with the non-ASCII byte at `i`.
// With `halves`, an encoded surrogate (ED A0..BF xx) reads as a valid unit,
// as Tcl's form holds them. An ill-formed sequence takes its lead byte and
// every continuation byte that still fitted, so that the next unit starts at
// the first byte that could not belong to it.
Unit read_unit(std::string_view text, std::size_t i, bool halves) {
  const unsigned char lead = byte_at(text, i);
  std::size_t need = 0;          // continuation bytes after the lead
  unsigned char low = 0x80;      // allowed range of the first continuation
  unsigned char high = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED && !halves) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};  // a continuation byte, C0, C1 or F5..FF: never a lead
  }
  Unit unit;
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= text.size()) return unit;
    const unsigned char next = byte_at(text, i + k);
    if (next < low || next > high) return unit;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (next & 0x3Fu);
    unit.length = k + 1;
  }
  unit.cp = cp;
  unit.valid = true;
  return unit;
}

bool is_high_half(char32_t cp) { return cp >= 0xD800 && cp <= 0xDBFF; }
bool is_low_half(char32_t cp) { return cp >= 0xDC00 && cp <= 0xDFFF; }

void append_three(std::string& out, char32_t cp) {
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

void append_four(std::string& out, char32_t cp) {
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// skip_ascii(): the first position at or after `i` that holds a byte of
// 0x80 or more, or (with `stop_at_nul`) a zero byte.
std::size_t skip_ascii(std::string_view text, std::size_t i, bool stop_at_nul) {
  while (i + 8 <= text.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    // (word - ones) sets a byte's high bit where that byte is zero (or where
    // a borrow came from a zero byte below it), so either test is exact.
    const std::uint64_t stops = stop_at_nul ? ((word - kOnes) | word) : word;
    if ((stops & kHighBits) != 0) break;
    i += 8;
  }
  while (i < text.size()) {
    const unsigned char c = byte_at(text, i);
    if (c >= 0x80 || (stop_at_nul && c == 0)) break;
    ++i;
  }
  return i;
}

}  // namespace

std::size_t to_tcl_text_kept(std::string_view utf8) {
  std::size_t i = 0;
  for (;;) {
    i = skip_ascii(utf8, i, true);
    if (i == utf8.size() || utf8[i] == '\0') return i;
    const Unit unit = read_unit(utf8, i, false);
    if (!unit.valid || unit.length == 4) return i;
    i += unit.length;
  }
}

std::size_t from_tcl_text_kept(std::string_view tcl) {
  std::size_t i = 0;
  for (;;) {
    // A zero byte is not Tcl's form, but it is UTF-8 for NUL: kept.
    i = skip_ascii(tcl, i, false);
    if (i == tcl.size()) return i;
    const Unit unit = read_unit(tcl, i, true);
    if (!unit.valid || is_high_half(unit.cp) || is_low_half(unit.cp)) return i;
    i += unit.length;
  }
}

std::string to_tcl_text(std::string_view utf8) {
  std::size_t i = to_tcl_text_kept(utf8);
  if (i == utf8.size()) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2 + 4);
  out.append(utf8.substr(0, i));
  while (i < utf8.size()) {
    const std::size_t plain = skip_ascii(utf8, i, true);
    out.append(utf8.substr(i, plain - i));
    i = plain;
    if (i == utf8.size()) break;
    if (utf8[i] == '\0') {
      out.append(kTclNul);
      ++i;
      continue;
    }
    const Unit unit = read_unit(utf8, i, false);
    if (!unit.valid) {
      out.append(kReplacement);
    } else if (unit.length == 4) {
      const char32_t offset = unit.cp - 0x10000;
      append_three(out, 0xD800 + (offset >> 10));
      append_three(out, 0xDC00 + (offset & 0x3FF));
    } else {
      out.append(utf8.substr(i, unit.length));
    }
    i += unit.length;
  }
  return out;
}

std::string from_tcl_text(std::string_view tcl) {
  std::size_t i = from_tcl_text_kept(tcl);
  if (i == tcl.size()) return std::string(tcl);
  std::string out;
  out.reserve(tcl.size());
  out.append(tcl.substr(0, i));
  while (i < tcl.size()) {
    const std::size_t plain = skip_ascii(tcl, i, false);
    out.append(tcl.substr(i, plain - i));
    i = plain;
    if (i == tcl.size()) break;
    if (tcl.substr(i, 2) == kTclNul) {
      out += '\0';
      i += 2;
      continue;
    }
    const Unit unit = read_unit(tcl, i, true);
    if (!unit.valid || is_low_half(unit.cp)) {
      out.append(kReplacement);
    } else if (is_high_half(unit.cp)) {
      const Unit next = i + 3 < tcl.size() ? read_unit(tcl, i + 3, true) : Unit{};
      if (next.valid && is_low_half(next.cp)) {
        append_four(out, 0x10000 + ((unit.cp - 0xD800) << 10) + (next.cp - 0xDC00));
        i += 3;
      } else {
        out.append(kReplacement);
      }
    } else {
      out.append(tcl.substr(i, unit.length));
    }
    i += unit.length;
  }
  return out;
}

}  // namespace quorvel::tk
