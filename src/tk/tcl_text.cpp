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

// plain(): whether no byte of `word` is 0x80 or more, nor (with
// kStopAtNul) zero. (word - 0x01..01) sets a byte's high bit where that byte
// is zero, or where a borrow came from a zero byte below it, so the test is
// exact.
template <bool kStopAtNul, class Word>
bool plain(Word word) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101ULL);
  constexpr Word kHighBits = static_cast<Word>(0x8080808080808080ULL);
  const Word stops = kStopAtNul ? static_cast<Word>((word - kOnes) | word) : word;
  return (stops & kHighBits) == 0;
}

template <class Word>
Word load(const char* at) {
  Word word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// skip_ascii(): the first position at or after `i` that holds a byte of
// 0x80 or more, or (with kStopAtNul) a zero byte; text.size() if none.
// Eight bytes at a time, and the last few in one or two overlapping loads,
// since most words of a call are shorter than eight bytes. Inlined: it is
// the whole of the common case, which a call's entry and exit would double.
template <bool kStopAtNul>
[[gnu::always_inline]] inline std::size_t skip_ascii(std::string_view text, std::size_t i) {
  const char* data = text.data();
  const std::size_t size = text.size();
  while (i + 8 <= size) {
    if (!plain<kStopAtNul>(load<std::uint64_t>(data + i))) break;
    i += 8;
  }
  if (i + 8 > size) {
    if (size >= 8) {
      if (plain<kStopAtNul>(load<std::uint64_t>(data + size - 8))) return size;
    } else if (size - i >= 4) {
      if (plain<kStopAtNul>(load<std::uint32_t>(data + i)) &&
          plain<kStopAtNul>(load<std::uint32_t>(data + size - 4))) {
        return size;
      }
    }
  }
  while (i < size) {
    const unsigned char c = byte_at(text, i);
    if (c >= 0x80 || (kStopAtNul && c == 0)) break;
    ++i;
  }
  return i;
}

// to_tcl_kept_from() / from_tcl_kept_from(): the kept prefix, given that
// the bytes before `i` are kept and the byte at `i` is not plain ASCII. Out
// of line, so the common case pays nothing for their registers.
[[gnu::noinline]] std::size_t to_tcl_kept_from(std::string_view utf8, std::size_t i) {
  while (i < utf8.size() && utf8[i] != '\0') {
    const Unit unit = read_unit(utf8, i, false);
    if (!unit.valid || unit.length == 4) return i;
    i = skip_ascii<true>(utf8, i + unit.length);
  }
  return i;
}

[[gnu::noinline]] std::size_t from_tcl_kept_from(std::string_view tcl, std::size_t i) {
  while (i < tcl.size()) {
    const Unit unit = read_unit(tcl, i, true);
    if (!unit.valid || is_high_half(unit.cp) || is_low_half(unit.cp)) return i;
    // A zero byte is not Tcl's form, but it is UTF-8 for NUL: kept.
    i = skip_ascii<false>(tcl, i + unit.length);
  }
  return i;
}

}  // namespace

std::size_t to_tcl_text_kept(std::string_view utf8) {
  const std::size_t i = skip_ascii<true>(utf8, 0);
  return i == utf8.size() ? i : to_tcl_kept_from(utf8, i);
}

std::size_t from_tcl_text_kept(std::string_view tcl) {
  const std::size_t i = skip_ascii<false>(tcl, 0);
  return i == tcl.size() ? i : from_tcl_kept_from(tcl, i);
}

namespace {

// to_tcl_converted() / from_tcl_converted(): the whole conversion, given
// that the bytes before `i` are kept and the one at `i` is not.
[[gnu::noinline]] std::string to_tcl_converted(std::string_view utf8, std::size_t i) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 2 + 4);
  out.append(utf8.substr(0, i));
  while (i < utf8.size()) {
    const std::size_t plain = skip_ascii<true>(utf8, i);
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

[[gnu::noinline]] std::string from_tcl_converted(std::string_view tcl, std::size_t i) {
  std::string out;
  out.reserve(tcl.size());
  out.append(tcl.substr(0, i));
  while (i < tcl.size()) {
    const std::size_t plain = skip_ascii<false>(tcl, i);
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

}  // namespace

std::string to_tcl_text(std::string_view utf8) {
  const std::size_t kept = to_tcl_text_kept(utf8);
  return kept == utf8.size() ? std::string(utf8) : to_tcl_converted(utf8, kept);
}

std::string from_tcl_text(std::string_view tcl) {
  const std::size_t kept = from_tcl_text_kept(tcl);
  return kept == tcl.size() ? std::string(tcl) : from_tcl_converted(tcl, kept);
}

}  // namespace quorvel::tk
