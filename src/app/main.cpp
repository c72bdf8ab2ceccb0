// Quorvel's entry: the Tk root window, the counting window on it, the main
// loop. A start-up failure is reported on standard error, not in a message
// box, and ends the program with status 1.

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/blackjack_app.h"
#include "tk/tk.h"

namespace {

// cannot_start(): reports a failed start-up as one line on standard error,
// after the interpreter has taken every window with it, and gives the exit
// status.
int cannot_start(std::unique_ptr<quorvel::tk::Interp>& tk, std::string_view what) {
  tk.reset();
  std::string line(what);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';  // a Tcl error may span lines
  }
  std::cerr << "quorvel: cannot start: " << line << std::endl;
  return 1;
}

}  // namespace

int main() {
  std::unique_ptr<quorvel::tk::Interp> tk;
  std::unique_ptr<quorvel::app::BlackjackApp> app;
  try {
    tk = std::make_unique<quorvel::tk::Interp>();
    app = std::make_unique<quorvel::app::BlackjackApp>(*tk);
  } catch (const std::exception& e) {
    return cannot_start(tk, e.what());
  } catch (...) {
    return cannot_start(tk, "unknown error");
  }

  tk->main_loop();
  app.reset();  // before the interpreter its widgets and commands live in
  tk.reset();
  return 0;
}
