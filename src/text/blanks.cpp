// Blanks and trimming. The blank set is a fixed list of the program's own, not
// a Unicode property, so that a new Unicode version cannot change which
// strategy lines are blank.
#include "text/blanks.h"

#include "text/utf8.h"

namespace quorvel::text {
namespace {

bool is_ascii_blank(unsigned char c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
}

// blank_suffix_length(): the byte length of the blank that ends `text`, or 0.
// Every blank above U+007F is two or three bytes long, so only those tails
// need decoding.
std::size_t blank_suffix_length(std::string_view text) {
  const std::size_t n = text.size();
  if (n == 0) return 0;
  const auto last = static_cast<unsigned char>(text[n - 1]);
  if (last < 0x80) return is_ascii_blank(last) ? 1 : 0;
  for (std::size_t length = 2; length <= 3 && length <= n; ++length) {
    std::size_t pos = n - length;
    const char32_t cp = decode_next(text, pos);
    if (pos == n && is_blank(cp)) return length;
  }
  return 0;
}

}  // namespace

bool is_blank(char32_t cp) {
  if (cp < 0x80) return is_ascii_blank(static_cast<unsigned char>(cp));
  switch (cp) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_blanks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const auto c = static_cast<unsigned char>(text[begin]);
    if (c < 0x80) {
      if (!is_ascii_blank(c)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    if (!is_blank(decode_next(text, next))) break;
    begin = next;
  }
  text.remove_prefix(begin);
  while (const std::size_t length = blank_suffix_length(text)) {
    text.remove_suffix(length);
  }
  return text;
}

bool is_blank_text(std::string_view text) { return trim_blanks(text).empty(); }

bool is_comment_line(std::string_view line) {
  const std::string_view trimmed = trim_blanks(line);
  return !trimmed.empty() && trimmed.front() == '#';
}

}  // namespace quorvel::text
