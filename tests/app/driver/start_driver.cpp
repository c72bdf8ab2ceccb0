// quorvel_start_driver: the program's start-up as main() runs it (a Tk
// interpreter, then the counting window on its root window), for tests that
// must see past a message box of the start. tk_messageBox is replaced by a
// recorder before the window is built, as the GUI test fixture replaces it,
// so no box waits for an answer. Once the window is built the driver lets it
// be shown, presses the 5 key with the mouse and prints what it saw on
// standard output, one fact a line:
//
//   mapped <1 when the main window is on the screen>
//   heading <the strategy heading>
//   count <the count display before the press> <after it>
//   cards <the cards readout after the press>
//   box <title>|<icon>|<parent>|<message, line breaks as \n>   (one per box, in order)
//
// A start-up failure is reported as the program reports it (one line on
// standard error) and ends the driver with status 1.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/blackjack_app.h"
#include "app/program.h"
#include "tk/tk.h"

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

}  // namespace

int main() {
  using quorvel::app::BlackjackApp;
  namespace tk = quorvel::tk;

  std::unique_ptr<tk::Interp> interp;
  tk::Command recorder;
  std::unique_ptr<BlackjackApp> app;
  std::vector<std::string> boxes;
  try {
    interp = std::make_unique<tk::Interp>(quorvel::app::APP_ID);  // as the program names itself
    recorder = interp->create_command_returning([&boxes](const tk::Args& args) {
      std::string title, icon, parent, message;
      for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "-title") title = args[i + 1];
        else if (args[i] == "-icon") icon = args[i + 1];
        else if (args[i] == "-parent") parent = args[i + 1];
        else if (args[i] == "-message") message = args[i + 1];
      }
      boxes.push_back(title + "|" + icon + "|" + parent + "|" + escaped(message));
      return std::string("ok");
    });
    interp->call({"interp", "alias", "", "::tk_messageBox", "", recorder.name()});
    app = std::make_unique<BlackjackApp>(*interp);
  } catch (const std::exception& e) {
    app.reset();
    recorder.reset();
    interp.reset();
    std::cerr << "quorvel: cannot start: " << escaped(e.what()) << std::endl;
    return 1;
  }

  interp->update();
  std::cout << "mapped " << interp->call({"winfo", "ismapped", app->root}) << "\n";
  std::cout << "heading " << app->_sv_strategy->get() << "\n";
  const std::string before = interp->call({app->_lbl_count, "cget", "-text"});
  const std::string five = app->_card_buttons.at(4)->path();
  interp->call({"event", "generate", five, "<ButtonPress-1>", "-x", 20, "-y", 20});
  interp->call({"event", "generate", five, "<ButtonRelease-1>", "-x", 20, "-y", 20});
  interp->update();
  std::cout << "count " << before << " " << interp->call({app->_lbl_count, "cget", "-text"}) << "\n";
  std::cout << "cards " << app->_sv_cards->get() << "\n";
  for (const std::string& box : boxes) std::cout << "box " << box << "\n";
  std::cout.flush();

  app.reset();  // before the interpreter its widgets and commands live in
  recorder.reset();
  interp.reset();
  return 0;
}
