// Blanks and trimming, shared by every reader of strategy text and entry text.
// The blanks are exactly: U+0009..U+000D, U+001C..U+001F, U+0020, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
// The functions work per code point on UTF-8 text.
#pragma once

#include <string_view>

namespace quorvel::text {

// is_blank(): true for exactly the blanks listed above.
[[nodiscard]] bool is_blank(char32_t cp);

// trim_blanks(): drops leading and trailing blanks, nowhere else. The result
// views `text`. trim_blanks("\u00a0 a b\t") == "a b"
[[nodiscard]] std::string_view trim_blanks(std::string_view text);

// is_blank_text(): true when nothing is left of `text` after trimming.
[[nodiscard]] bool is_blank_text(std::string_view text);

// is_comment_line(): true when the trimmed `line` begins with "#".
[[nodiscard]] bool is_comment_line(std::string_view line);

}  // namespace quorvel::text
