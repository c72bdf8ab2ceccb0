// The program from start to end, for main() and for the test programs that
// drive the whole of it.
#pragma once

#include <functional>
#include <string_view>

#include "app/blackjack_app.h"
#include "tk/tk.h"

namespace quorvel::app {

// APP_ID: the application's name towards the desktop. Tk names the main
// window's class after it, "Quorvel", which task bars and window switchers
// show.
inline constexpr std::string_view APP_ID = "quorvel";

// run(): the interpreter with its main window, the counting window on it,
// the main loop until the main window is closed or File -> "Exit", then the
// teardown. Returns the exit status: 0 after a normal end, 1 after a failed
// start-up, which is reported as one line on standard error (no message box).
// `before_loop`, when given, runs once the counting window is complete, just
// before the loop; an exception from it counts as a failed start-up.
//   int main() { return quorvel::app::run(); }
int run(const std::function<void(tk::Interp&, BlackjackApp&)>& before_loop = {});

}  // namespace quorvel::app
