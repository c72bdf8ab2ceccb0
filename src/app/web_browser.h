// Opening a web address in the user's default browser, through the desktop's
// opener program.
#pragma once

#include <string_view>

namespace quorvel::app {

// OPENER: the desktop's program that opens an address in the user's default
// browser, looked up on PATH.
inline constexpr std::string_view OPENER = "xdg-open";

// open_in_browser(): starts OPENER with `address` as its one argument, with no
// shell in between, and returns at once without waiting for it. The opener
// runs in a session of its own with standard input, output and error on
// /dev/null, and is no child of this process, so it never becomes a zombie
// here and no SIGCHLD handling changes. A missing opener, one that cannot be
// started or one that fails changes nothing and reports nothing.
//   open_in_browser("https://quorvel.example/faq/");
void open_in_browser(std::string_view address) noexcept;

}  // namespace quorvel::app
