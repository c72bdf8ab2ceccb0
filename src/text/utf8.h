// UTF-8 facts the text rules need: validity, decoding to code points, and the
// Unicode full lower-case mapping. All Unicode data comes from ICU.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::text {

// is_valid_utf8(): true when `bytes` is well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF). is_valid_utf8("\xC3\xA9") == true
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// invalid_utf8_offset(): the byte offset at which the first ill-formed
// sequence of `bytes` starts, or std::string_view::npos when is_valid_utf8().
// invalid_utf8_offset("a\xC3") == 1
[[nodiscard]] std::size_t invalid_utf8_offset(std::string_view bytes);

// decode_next(): reads the code point that starts at byte `pos` of `text` and
// moves `pos` past it. An ill-formed sequence reads as U+FFFD and moves on one
// byte, so a loop over any bytes ends.
char32_t decode_next(std::string_view text, std::size_t& pos);

// append_utf8(): appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// to_lower_full(): the Unicode full lower-case mapping of `text`, as ICU's
// lower-casing with the root locale gives it: no language's special rules
// ("İ" gives "i̇", "I" gives "i"), but the Final_Sigma context included
// ("ΟΔΟΣ" gives "οδος" ending in final sigma, "ΣΑ" gives "σα").
[[nodiscard]] std::string to_lower_full(std::string_view text);

}  // namespace quorvel::text
