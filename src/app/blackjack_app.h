// BlackjackApp: the controller of the main window. It holds the Tk root window
// and everything the main window shows, the settings store, the strategy
// library and the counting state of the current shoe.
//
// A leading underscore marks the counting window's internals, which only its
// own handlers use; they are public all the same, so that tests can drive and
// read the window exactly as those handlers do.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/rounded_button.h"
#include "storage/settings_manager.h"
#include "storage/strategy_manager.h"
#include "tk/tk.h"

namespace quorvel::app {

class BlackjackApp {
 public:
  // Builds the whole main window on the root window "." of `tk` and loads the
  // start-up strategy. Throws on any start-up failure.
  explicit BlackjackApp(tk::Interp& tk);
  BlackjackApp(const BlackjackApp&) = delete;
  BlackjackApp& operator=(const BlackjackApp&) = delete;
  ~BlackjackApp();

  // --- menu bar and strategy selection (menu.cpp) ---
  void _build_menu();
  void _rebuild_strategy_menu();
  void _select_strategy(const std::string& name);
  void _show_basic_strategy();
  void _show_strategy_editor();
  void _on_strategies_saved();
  void _show_about();
  // _whole_decks(): the deck count the chart is opened for: `decks` (at
  // least 1) cut toward zero, and INT_MAX for counts beyond int.
  [[nodiscard]] static int _whole_decks(double decks);

  // --- layout and keyboard (layout.cpp) ---
  void _build_ui();

  // --- counting engine (engine.cpp) ---
  [[nodiscard]] double _decks();
  [[nodiscard]] double _unit();
  [[nodiscard]] long long _cards_counted();
  void _commit_decks();
  void _commit_unit();
  void _card_key(int idx);
  void _ctrl_key(const std::string& key);
  void _card_clicked(int idx);
  void _btn_plus();
  void _btn_minus();
  void _btn_undo();
  void _reset();
  void _update_starting_count();
  void _add_action(std::string_view action);
  void _update_actions_display();
  void _load_strategy(const std::string& name);
  void _lock_inputs();
  void _unlock_inputs();

  // --- readouts (readouts.cpp) ---
  void _update_all_fields(bool count_cards = true);
  void _update_count_display();
  void _update_true_count();
  [[nodiscard]] static std::string _fmt(double val);
  void _check_insurance();
  void _check_16v10();
  void _check_12v2();
  void _check_10vX();
  void _update_bet();
  void _update_cards_counted();

  tk::Interp& tk;                      // the interpreter that owns root
  tk::Lifeline tk_life = tk.lifeline();  // whether `tk` still stands
  std::string root = ".";              // the main window
  std::string _icon_img;               // photo image of the window icon
  std::unique_ptr<storage::SettingsManager> _settings;
  std::unique_ptr<storage::StrategyManager> _strategy_mgr;

  // Counting state of the current shoe.
  double _running_count = 0;           // starting count + card values + adjustments
  long long _insurance_count = 0;      // +1 per card A..9, -2 per ten
  std::string _all_actions;            // 3 characters per entry, oldest first
  std::optional<storage::StrategyRecord> _strategy;  // current strategy
  std::string _strategy_name;          // the name it was loaded under, as asked

  // The Strategy drop-down (window path), made by _build_menu.
  std::string _strategy_menu;
  // Strategy name -> check item variable of the Strategy menu (empty until
  // the menu is built). Made anew at every rebuild; a variable leaving the
  // map is unset at once.
  std::map<std::string, std::unique_ptr<tk::BoolVar>> _strategy_vars;

  // Text variables, made by _build_ui in this order.
  std::unique_ptr<tk::StringVar> _sv_insurance, _sv_16v10, _sv_12v2, _sv_10vX, _sv_bet,
      _sv_cards, _sv_strategy, _decks_var, _unit_var;

  // Widgets, made by _build_ui (window paths).
  std::string _lbl_count, _actions_frame, _lbl_true;
  std::string _lbl_insurance, _lbl_16v10, _lbl_12v2, _lbl_10vX;
  std::string _entry_decks, _entry_unit;
  std::map<int, std::unique_ptr<RoundedButton>> _card_buttons;          // card index -> key
  std::map<std::string, std::unique_ptr<RoundedButton>> _ctrl_buttons;  // "+1", "-1", "undo", "reset"

 private:
  // _fail_load(): the failed load of `name`: the "Error" box naming it, then
  // the fallback "Red Seven". Nothing of the window changes before the box.
  void _fail_load(const std::string& name);

  // _set_starting_count(): the counts of a new shoe for the current
  // strategy and the Decks text, without a redraw.
  void _set_starting_count();
  // _begin_entry(): before a card, +1 or -1: the first entry of a shoe takes
  // the starting count of the Decks text as it stands.
  void _begin_entry();

  // _save_settings(): saves the settings. A failed save is reported and the
  // caller goes on: one line on standard error each time, and the "Settings
  // Not Saved" box for the first failure since the start or since the last
  // save that succeeded. The settings in memory keep every value.
  void _save_settings();

  // _shoe_total_text(): the shoe size as the cards readout writes it, all its
  // digits, or "∞" when decks x 52 leaves the doubles (the shoe never ends).
  [[nodiscard]] static std::string _shoe_total_text(double decks);

  // The blocks of _build_ui, in the order it builds them (layout.cpp).
  void _build_display();
  void _build_info_grid();
  void _build_keypad();
  void _bind_digit_keys();
  void _build_control_row();
  void _build_settings_row();
  void _bind_control_keys();
  // _bind(): binds `sequence` on the window `path` to `handler`, whose command
  // is kept in _commands.
  void _bind(const std::string& path, const std::string& sequence, std::function<void()> handler);
  // _destroy_ui(): takes down what _build_ui made while the main window stands.
  void _destroy_ui() noexcept;
  // _add_strategy_item(): one check item of the Strategy menu for `name`,
  // with a new variable that takes the name's entry in _strategy_vars.
  void _add_strategy_item(const std::string& name);
  // _destroy_menu(): takes the menu bar off the main window and destroys it,
  // while its commands and variables still exist.
  void _destroy_menu() noexcept;

  std::vector<tk::Command> _commands;  // handlers of bindings, alive as long as the window
  std::vector<tk::Command> _menu_commands;      // File, Help and "Edit Strategies…" entries
  std::vector<tk::Command> _strategy_commands;  // the strategy items of the current rebuild
  std::vector<std::string> _root_sequences;  // the sequences _bind bound on root
  unsigned long long _action_labels_made = 0;        // names the LAST 10 labels uniquely
  bool _strip_font_default_set = false;  // the option database gives the strip's labels their font
  bool _save_failed = false;  // the last save failed (and its box was shown)
};

}  // namespace quorvel::app
