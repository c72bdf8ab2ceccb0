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

// split_text_lines_keeping_ends(): the same cut, but each line keeps the break
// that ended it (nothing for a last line without one), so joining the result
// gives `text` back. split_text_lines_keeping_ends("a\r\nb") == {"a\r\n", "b"}
[[nodiscard]] std::vector<std::string_view> split_text_lines_keeping_ends(std::string_view text);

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
