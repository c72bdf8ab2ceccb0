// Text in Tcl's own form. Tcl 8.6 keeps every string as modified UTF-8: NUL
// as the two bytes C0 80 (so no Tcl string holds a zero byte) and a character
// above U+FFFF as its two UTF-16 surrogate halves, three bytes each. Raw UTF-8
// does not survive in there: Tk's entry and text widgets cut a string at its
// first zero byte, and Tcl 8.6.13's `string toupper` overruns its buffer on a
// four-byte character. The program speaks UTF-8; these two conversions are
// the only road between the two forms, and tk::Obj takes it for every text
// that goes into Tcl or comes out of it.
//
//   to_tcl_text("a\0b"sv) == "a\xC0\x80b"       from_tcl_text("a\xC0\x80b") == "a\0b"sv
//   to_tcl_text("\U0001F0A1") == "\xED\xA0\xBC\xED\xB2\xA1"   (and back)
//
// Both are pure functions of their bytes: any input, no interpreter, no
// failure. For every valid UTF-8 text s, from_tcl_text(to_tcl_text(s)) == s,
// and to_tcl_text(s) is exactly what Tcl's own "utf-8" encoding makes of s
// (Tcl_ExternalToUtfDString).
//
// Text that is not valid UTF-8 going in: every maximal ill-formed subpart
// (the Unicode standard's "maximal subpart": a byte that starts no character,
// a character cut short, an overlong form such as C0 80, an encoded surrogate,
// anything above U+10FFFF) becomes one U+FFFD. Tcl's own decoder would read
// each such byte as the Latin-1 letter of its value (FF as "ÿ") and let C0 80
// and encoded surrogates through, which would come back as other characters
// (NUL, or a pair of halves joined into one character): damage shown as
// plausible letters. U+FFFD shows it as damage.
//
// Tcl's form coming out: C0 80 gives NUL, a high surrogate half directly
// followed by a low one gives the four-byte character. Every other surrogate
// half gives U+FFFD: Tcl 8.6 counts a character above U+FFFF as two, so
// `string index` or an entry's one-character deletion can split one, and
// Tcl's own encoder would hand the lone half out as bytes that are not UTF-8.
// A four-byte UTF-8 character that a C caller left in a Tcl string is kept;
// any other ill-formed subpart gives U+FFFD as above. The result is always
// valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::tk {

// to_tcl_text(): `utf8` in Tcl's form. to_tcl_text("\0") == "\xC0\x80"
[[nodiscard]] std::string to_tcl_text(std::string_view utf8);

// from_tcl_text(): Tcl's form `tcl` as UTF-8. from_tcl_text("\xC0\x80") == "\0"
[[nodiscard]] std::string from_tcl_text(std::string_view tcl);

// to_tcl_text_kept() / from_tcl_text_kept(): the length of the longest
// prefix that the conversion leaves as it is; the whole size for the common
// text (no NUL, no character above U+FFFF, nothing ill-formed), which the
// callers then hand on without a converted copy.
[[nodiscard]] std::size_t to_tcl_text_kept(std::string_view utf8);
[[nodiscard]] std::size_t from_tcl_text_kept(std::string_view tcl);

}  // namespace quorvel::tk
