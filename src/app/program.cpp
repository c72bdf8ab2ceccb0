#include "app/program.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel::app {
namespace {

// cannot_start(): reports a failed start-up as one line on standard error,
// after the interpreter has taken every window with it, and gives the exit
// status.
int cannot_start(std::unique_ptr<BlackjackApp>& app, std::unique_ptr<tk::Interp>& tk,
                 std::string_view what) {
  app.reset();
  tk.reset();
  std::string line(what);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';  // a Tcl error may span lines
  }
  std::cerr << "quorvel: cannot start: " << line << std::endl;
  return 1;
}

}  // namespace

int run(const std::function<void(tk::Interp&, BlackjackApp&)>& before_loop) {
  std::unique_ptr<tk::Interp> tk;
  std::unique_ptr<BlackjackApp> app;
  try {
    tk = std::make_unique<tk::Interp>(APP_ID);
    app = std::make_unique<BlackjackApp>(*tk);
    if (before_loop) before_loop(*tk, *app);
  } catch (const std::exception& e) {
    return cannot_start(app, tk, e.what());
  } catch (...) {
    return cannot_start(app, tk, "unknown error");
  }

  tk->main_loop();
  app.reset();  // before the interpreter its widgets and commands live in
  tk.reset();
  return 0;
}

}  // namespace quorvel::app
