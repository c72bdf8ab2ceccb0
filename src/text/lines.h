// Text lines, file lines and fields. Views returned here point into the text
// passed in, which must outlive them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::text {

// split_text_lines(): cuts `text` at every line break: LF, VT, FF, CR (CR LF
// is one break), U+001C, U+001D, U+001E, U+0085, U+2028, U+2029. Breaks belong
// to no line; a break at the very end opens no further line.
// split_text_lines("") is empty; split_text_lines("\n") == {""};
// split_text_lines("a\r\nb") == {"a", "b"}
[[nodiscard]] std::vector<std::string_view> split_text_lines(std::string_view text);

// TextLine: one text line and the break that ended it.
struct TextLine {
  std::string_view text;  // the line, without its break
  std::string_view end;   // its break; empty for a last line without one
};

// split_text_lines_with_ends(): the same cut, each line paired with its break,
// for a caller that rewrites a line and keeps its break.
// split_text_lines_with_ends("a\r\nb") == {{"a", "\r\n"}, {"b", ""}}
[[nodiscard]] std::vector<TextLine> split_text_lines_with_ends(std::string_view text);

// normalize_line_ends(): every CR LF pair and every lone CR becomes LF, as
// text files are read. normalize_line_ends("a\r\nb\rc") == "a\nb\nc"
[[nodiscard]] std::string normalize_line_ends(std::string_view text);

// split_file_lines(): cuts `text` (already normalized) after each LF; each
// line keeps its LF and the last may lack one. split_file_lines("a\nb") ==
// {"a\n", "b"}; split_file_lines("") is empty.
[[nodiscard]] std::vector<std::string_view> split_file_lines(std::string_view text);

// split_fields(): cuts `line` at every comma, no quoting: n commas give n + 1
// fields, empty ones included. split_fields("a,,b") == {"a", "", "b"}
[[nodiscard]] std::vector<std::string_view> split_fields(std::string_view line);

}  // namespace quorvel::text
