// Text lines, file lines and fields. All of this runs over the editor's whole
// text at every key press, so each function is one pass over the bytes and
// allocates only the vector or string it returns.
#include "text/lines.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quorvel::text {
namespace {

constexpr std::size_t kUsualFields = 16;

// kMayStartBreak: true for the bytes a line break can begin with. Nearly every
// byte of a text begins none; only the others need break_length().
constexpr auto kMayStartBreak = [] {
  std::array<bool, 256> table{};
  for (const int c : {0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0xC2, 0xE2}) {
    table[static_cast<std::size_t>(c)] = true;
  }
  return table;
}();

// printable_ascii_word(): whether the eight bytes at `p` all lie in 0x20 to
// 0x7F, where no line break begins. Subtracting 0x20 from each byte sets the
// top bit of exactly those below 0x20 (no borrow crosses a byte unless one of
// them is below), and the bytes above 0x7F have it already.
bool printable_ascii_word(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTops = 0x8080808080808080;
  return ((word | (word - 0x20 * kOnes)) & kTops) == 0;
}

// break_length(): the byte length of the line break that starts at `pos`, or
// 0. Works on bytes: U+0085, U+2028 and U+2029 are matched by their UTF-8
// forms, which no other well-formed sequence contains.
std::size_t break_length(std::string_view text, std::size_t pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x1C:
    case 0x1D:
    case 0x1E:
      return 1;
    case 0x0D:
      return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    case 0xC2:
      return pos + 1 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x85 ? 2 : 0;
    case 0xE2:
      if (pos + 2 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[pos + 2]);
        if (third == 0xA8 || third == 0xA9) return 3;
      }
      return 0;
    default:
      return 0;
  }
}

// cut_text_lines(): the cut behind the split_text_lines variants; hands each
// line and its break (empty for a last line without one) to `emit`.
template <class Emit>
void cut_text_lines(std::string_view text, Emit emit) {
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Eight bytes at a time through the long runs of plain text.
    if (text.size() - pos >= 8 && printable_ascii_word(text.data() + pos)) {
      pos += 8;
      continue;
    }
    if (!kMayStartBreak[static_cast<unsigned char>(text[pos])]) {
      ++pos;
      continue;
    }
    const std::size_t length = break_length(text, pos);
    if (length == 0) {
      ++pos;
      continue;
    }
    emit(text.substr(start, pos - start), text.substr(pos, length));
    pos += length;
    start = pos;
  }
  if (start < text.size()) emit(text.substr(start), text.substr(text.size()));
}

}  // namespace

std::vector<std::string_view> split_text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  cut_text_lines(text, [&](std::string_view line, std::string_view) { lines.push_back(line); });
  return lines;
}

std::vector<TextLine> split_text_lines_with_ends(std::string_view text) {
  std::vector<TextLine> lines;
  cut_text_lines(text, [&](std::string_view line, std::string_view end) {
    lines.push_back({line, end});
  });
  return lines;
}

std::string normalize_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
    out.append(text.substr(start, cr - start));
    out.push_back('\n');
    start = cr + 1;
    if (start < text.size() && text[start] == '\n') ++start;
  }
  out.append(text.substr(start));
  return out;
}

std::vector<std::string_view> split_file_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', start)) {
    lines.push_back(text.substr(start, lf + 1 - start));
    start = lf + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  // Room for a strategy line's fields, so the usual line allocates once; a
  // plain loop, since the fields are short and a search call per field costs
  // more than it finds.
  fields.reserve(kUsualFields);
  const char* const data = line.data();
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < line.size(); ++pos) {
    if (data[pos] == ',') {
      fields.emplace_back(data + start, pos - start);
      start = pos + 1;
    }
  }
  fields.emplace_back(data + start, line.size() - start);
  return fields;
}

}  // namespace quorvel::text
