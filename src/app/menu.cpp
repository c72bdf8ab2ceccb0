// The menu bar of the main window: File, Strategy and Help; the Strategy
// menu's check items with their one tick; and what the Help menu opens.
#include "app/blackjack_app.h"

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/look.h"
#include "app/web_browser.h"
#include "storage/strategy_manager.h"
#include "tk/tk.h"
#include "windows/basic_strategy_window.h"
#include "windows/instructions_window.h"
#include "windows/strategies_editor_window.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kMenuBar = ".menubar";
constexpr std::string_view kEditStrategies = "Edit Strategies…";

// The options every drop-down shares with the bar.
std::vector<tk::Obj> menu_colours() {
  return {"-background", INFO_BG, "-foreground", FG, "-activebackground", DIVIDER,
          "-activeforeground", WHITE};
}

}  // namespace

void BlackjackApp::_build_menu() {
  // 1. The bar, held by the main window alone.
  const std::string bar(kMenuBar);
  std::vector<tk::Obj> words{"menu", bar};
  for (tk::Obj& word : menu_colours()) words.push_back(std::move(word));
  words.insert(words.end(), {"-relief", "flat"});
  tk.call(words);
  tk.call({root, "configure", "-menu", bar});

  // menu(): a new drop-down under the bar, attached as the cascade `label`.
  const auto menu = [&](std::string_view label) {
    std::string path = bar + ".";
    for (const char c : label) path += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    std::vector<tk::Obj> options{"menu", path, "-tearoff", 0};
    for (tk::Obj& word : menu_colours()) options.push_back(std::move(word));
    tk.call(options);
    tk.call({bar, "add", "cascade", "-label", label, "-menu", path});
    return path;
  };
  const auto command = [&](const std::string& menu_path, std::string_view label,
                           std::function<void()> fn) {
    const tk::Command& cmd = _menu_commands.emplace_back(tk.create_command(std::move(fn)));
    tk.call({menu_path, "add", "command", "-label", label, "-command", cmd.name()});
  };

  // 2. File.
  const std::string file = menu("File");
  command(file, "Reset", [this] { _reset(); });
  tk.call({file, "add", "separator"});
  // The loop ends and main() tears down: no window is destroyed first, so
  // no entry loses the focus and commits, and nothing is asked.
  command(file, "Exit", [this] { tk.quit(); });

  // 3. Strategy; it runs before the start-up load, so nothing is ticked yet.
  _strategy_menu = menu("Strategy");
  _rebuild_strategy_menu();

  // 4. Help.
  const std::string help = menu("Help");
  // The windows stay when their objects go: nothing here keeps them.
  command(help, "Instructions", [this] { windows::InstructionsWindow(tk, root); });
  command(help, "Basic Strategy Chart", [this] { _show_basic_strategy(); });
  tk.call({help, "add", "separator"});
  command(help, "FAQ", [] { open_in_browser(std::string(WEBSITE) + "/faq/"); });
  command(help, "Visit Website", [] { open_in_browser(WEBSITE); });
  tk.call({help, "add", "separator"});
  command(help, "About", [this] { _show_about(); });
}

void BlackjackApp::_rebuild_strategy_menu() {
  // 1. Empty the menu. Its old commands go at the next idle moment rather
  // than here, so a rebuild made from one of them never frees the closure
  // that is running.
  tk.call({_strategy_menu, "delete", 0, "end"});
  if (!_strategy_commands.empty()) {
    tk.after_idle([retired = std::make_shared<std::vector<tk::Command>>(
                       std::move(_strategy_commands))] {});
    _strategy_commands.clear();
  }

  // 2. A new map; the old variables are unset as they go.
  _strategy_vars = decltype(_strategy_vars)();

  // 3. The built-in strategies.
  for (const auto& [name, line] : storage::BUILT_IN_LINES) _add_strategy_item(std::string(name));

  // 4, 5.
  tk.call({_strategy_menu, "add", "separator"});
  const tk::Command& edit =
      _strategy_commands.emplace_back(tk.create_command([this] { _show_strategy_editor(); }));
  tk.call({_strategy_menu, "add", "command", "-label", kEditStrategies, "-command", edit.name()});

  // 6. The custom strategies, read from the file anew.
  const std::vector<std::string> custom = _strategy_mgr->list_custom();
  if (!custom.empty()) {
    tk.call({_strategy_menu, "add", "separator"});
    for (const std::string& name : custom) _add_strategy_item(name);
  }

  // 7. Once the menu is complete: list_custom gives at most the limit.
  if (custom.size() >= storage::CUSTOM_STRATEGY_LIMIT) {
    tk.message_box({.icon = "warning",
                    .type = "ok",
                    .title = "Strategy Limit",
                    .message = "Only 50 custom strategies can be loaded.",
                    .parent = root});
  }
}

void BlackjackApp::_add_strategy_item(const std::string& name) {
  auto var = std::make_unique<tk::BoolVar>(tk, name == _strategy_name);
  const std::string var_name = var->name();
  // A later item of the same name takes the entry, and the variable it
  // replaces is unset here, which clears that item's tick.
  _strategy_vars[name] = std::move(var);

  const tk::Command& cmd = _strategy_commands.emplace_back(tk.create_command([this, name, var_name] {
    // Tk has set this item's variable before running its command. When a
    // later item of the name holds the map's entry, nothing owns that
    // variable any more and nothing would ever clear it: unset it again, so
    // the tick goes to the item that the map names, the only one.
    const auto held = _strategy_vars.find(name);
    if (held == _strategy_vars.end() || held->second->name() != var_name) {
      tk.call({"unset", "-nocomplain", "--", var_name});
    }
    _select_strategy(name);
  }));
  // The name is one word each time, in the label and bound in the closure:
  // never read as script.
  tk.call({_strategy_menu, "add", "checkbutton", "-label", name, "-variable", var_name,
           "-command", cmd.name()});
}

void BlackjackApp::_select_strategy(const std::string& name) {
  // Tk has already toggled the chosen item: tick it whatever it was before.
  for (const auto& [item_name, checked] : _strategy_vars) checked->set(item_name == name);
  _load_strategy(name);
}

void BlackjackApp::_show_basic_strategy() {
  windows::BasicStrategyWindow(tk, root, _whole_decks(_decks()));
}

int BlackjackApp::_whole_decks(double decks) {
  // _decks() is at least 1 and finite, but may lie beyond int (a Decks text
  // of 1e300), where converting is undefined. The test is made in doubles,
  // where INT_MAX is exact, before any conversion: such a count goes to the
  // chart as INT_MAX, which it shows as the multi-deck chart, like every
  // count above 2.
  constexpr int kMost = std::numeric_limits<int>::max();
  return decks < static_cast<double>(kMost) ? static_cast<int>(decks) : kMost;
}

void BlackjackApp::_show_strategy_editor() {
  // The editor's window owns it; this window outlives every editor's Save,
  // which can only come from the main loop.
  windows::StrategiesEditorWindow::open(tk, root, *_strategy_mgr, [this] { _on_strategies_saved(); });
}

void BlackjackApp::_on_strategies_saved() {
  _rebuild_strategy_menu();
  // A copy: the load replaces _strategy_name, also with the fallback.
  const std::string name = _strategy_name;
  _load_strategy(name);
}

void BlackjackApp::_show_about() {
  tk.message_box({.icon = "info",
                  .type = "ok",
                  .title = "About",
                  .message = std::string(APP_NAME) + "\nVersion " + std::string(APP_VERSION) +
                             "\n\nCount cards while playing blackjack online.\n"
                             "Increase your edge to 1% in your favor!",
                  .parent = root});
}

void BlackjackApp::_destroy_menu() noexcept {
  try {
    if (tk.call({"winfo", "exists", root}) != "1") return;
    tk.call({root, "configure", "-menu", ""});
    if (tk.call({"winfo", "exists", kMenuBar}) == "1") tk.call({"destroy", kMenuBar});
  } catch (...) {
    // Teardown goes on: the interpreter frees what is left when it is deleted.
  }
}

}  // namespace quorvel::app
