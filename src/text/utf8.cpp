// UTF-8 validation and decoding through ICU's macros, and the full lower-case
// mapping through ICU's root-locale case mapping.
#include "text/utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quorvel::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// decode_at(): decodes the sequence at `s` (`available` bytes left) into `c`,
// negative when ill-formed, and gives the bytes read. ICU's offsets are
// 32-bit, and one code point takes at most four bytes, so the window handed
// to the macro is cut to four whatever the size of the text.
int32_t decode_at(const uint8_t* s, std::size_t available, UChar32& c) {
  const auto length = static_cast<int32_t>(available < 4 ? available : 4);
  int32_t i = 0;
  U8_NEXT(s, i, length, c);
  return i;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  return invalid_utf8_offset(bytes) == std::string_view::npos;
}

std::size_t invalid_utf8_offset(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (s[pos] < 0x80) {
      ++pos;
      continue;
    }
    UChar32 c;
    const int32_t n = decode_at(s + pos, bytes.size() - pos, c);
    if (c < 0) return pos;
    pos += static_cast<std::size_t>(n);
  }
  return std::string_view::npos;
}

char32_t decode_next(std::string_view text, std::size_t& pos) {
  if (pos >= text.size()) {
    pos = text.size();
    return kReplacement;
  }
  const auto* s = reinterpret_cast<const uint8_t*>(text.data()) + pos;
  if (s[0] < 0x80) {
    ++pos;
    return s[0];
  }
  UChar32 c;
  const int32_t n = decode_at(s, text.size() - pos, c);
  if (c < 0) {
    ++pos;
    return kReplacement;
  }
  pos += static_cast<std::size_t>(n);
  return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(cp));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::string to_lower_full(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  out.reserve(text.size());
  u.toUTF8String(out);
  return out;
}

}  // namespace quorvel::text
