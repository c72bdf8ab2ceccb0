// The counting engine of BlackjackApp: the current strategy, the counts and
// the history of the shoe, the entries' numbers and their commits, the lock of
// the entries and the LAST 10 strip.
#include "app/blackjack_app.h"

#include <charconv>
#include <cstddef>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/look.h"
#include "app/readout_math.h"
#include "storage/settings_manager.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kNoCards = "—";   // the cards readout of an empty shoe
constexpr std::string_view kOf = " of ";
constexpr std::size_t kEntryWidth = 3;        // characters of one history entry
constexpr std::size_t kStripLength = 10;      // entries the LAST 10 strip shows
constexpr std::string_view kFallbackStrategy = "Red Seven";

std::size_t card_slot(int idx) { return static_cast<std::size_t>(idx); }

// children_of(): the child windows of `path`, one word each.
std::vector<tk::Obj> children_of(tk::Interp& tk, const std::string& path) {
  return tk.call_obj({"winfo", "children", path}).elements();
}

// destroy_all(): destroys the windows `paths` in one call.
void destroy_all(tk::Interp& tk, std::vector<tk::Obj> paths) {
  if (paths.empty()) return;
  paths.insert(paths.begin(), tk::Obj("destroy"));
  tk.call(paths);
}

// set_state(): puts `entry` in `state`, and says whether that changed it. An
// entry told its state again lays out and redraws its text all the same, and
// every press locks both entries: one that is already there is left alone.
bool set_state(tk::Interp& tk, const std::string& entry, std::string_view state) {
  if (tk.call({entry, "cget", "-state"}) == state) return false;
  tk.call({entry, "configure", "-state", state});
  return true;
}

// focus_main_window(): a commit's move of the focus to `root`, made only
// while the focus is nowhere, in the main window or in the committed entry.
// Two places keep it:
// - `other_entry`, the other entry of the settings row, while it takes input:
//   the user has just clicked or tabbed into it, and the digits typed for it
//   would otherwise reach the main window's shortcuts and count as cards.
// - Another toplevel. A box that opens from a mouse press (Shoe Complete)
//   takes the focus and so commits the entry; taking the focus from the open
//   box would send the keys typed at it to the shortcuts, which count into the
//   finished shoe.
void focus_main_window(tk::Interp& tk, const std::string& root, const std::string& other_entry) {
  const std::string focus = tk.focus();
  if (focus == other_entry && tk.call({other_entry, "cget", "-state"}) != "disabled") return;
  if (!focus.empty() && tk.call({"winfo", "toplevel", focus}) != root) return;
  tk.call({"focus", root});
}

// one_line(): `text` with its line breaks as blanks, for a report on standard
// error (a path may hold any character but the NUL).
std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// split_actions(): the history's entries without their padding, oldest first.
std::vector<std::string_view> split_actions(std::string_view all) {
  std::vector<std::string_view> actions;
  std::size_t pos = 0;
  while (pos < all.size()) {
    const std::size_t start = all.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    std::size_t end = all.find(' ', start);
    if (end == std::string_view::npos) end = all.size();
    actions.push_back(all.substr(start, end - start));
    pos = end;
  }
  return actions;
}

}  // namespace

double BlackjackApp::_decks() { return entry_number(_decks_var->get(), DECKS_FALLBACK); }

double BlackjackApp::_unit() { return entry_number(_unit_var->get(), UNIT_FALLBACK); }

long long BlackjackApp::_cards_counted() {
  const std::string text = _sv_cards->get();
  const std::size_t of = text.find(kOf);
  if (of == std::string::npos || of == 0) return 0;
  long long n = 0;
  const char* first = text.data();
  const char* last = first + of;
  // Only plain digits: the readout never writes a sign, and a stray one must
  // not turn into a negative count.
  if (*first < '0' || *first > '9') return 0;
  const auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc{} || end != last) return 0;
  return n;
}

void BlackjackApp::_commit_decks() {
  _settings->set("decks", _decks_var->get());
  _save_settings();
  // Only a shoe without entries takes the new starting count: a commit in
  // mid-shoe (the player switching windows) would otherwise lose the count.
  if (_all_actions.empty()) _update_starting_count();
  focus_main_window(tk, root, _entry_unit);
}

void BlackjackApp::_commit_unit() {
  _settings->set("unit_size", _unit_var->get());
  _save_settings();
  focus_main_window(tk, root, _entry_decks);
}

void BlackjackApp::_card_key(int idx) {
  const std::string focus = tk.focus();
  if (focus == _entry_decks || focus == _entry_unit) return;
  _card_buttons.at(idx)->flash();
}

void BlackjackApp::_ctrl_key(const std::string& key) {
  const std::string focus = tk.focus();
  if (focus == _entry_decks || focus == _entry_unit) return;
  _ctrl_buttons.at(key)->flash();
}

void BlackjackApp::_card_clicked(int idx) {
  if (!_strategy) return;
  _begin_entry();
  _running_count += _strategy->values.at(card_slot(idx));
  _insurance_count += idx == 9 ? -2 : 1;
  _add_action(CARD_LABELS.at(card_slot(idx)));
  _update_all_fields();
  _lock_inputs();
}

void BlackjackApp::_btn_plus() {
  _begin_entry();
  _running_count += 1;
  _add_action("+");
  _update_all_fields();
  _lock_inputs();
}

void BlackjackApp::_btn_minus() {
  _begin_entry();
  _running_count -= 1;
  _add_action("-");
  _update_all_fields();
  _lock_inputs();
}

void BlackjackApp::_btn_undo() {
  // 1. An empty history: nothing to undo, nothing to refresh.
  if (_all_actions.size() < kEntryWidth) return;

  // 2. Take the newest entry off the history.
  std::string last = _all_actions.substr(_all_actions.size() - kEntryWidth);
  _all_actions.erase(_all_actions.size() - kEntryWidth);
  std::erase(last, ' ');

  // 3. Subtract what the entry added, from the counts as they are now.
  if (last == "+") {
    _running_count -= 1;
  } else if (last == "-") {
    _running_count += 1;
  } else if (const auto idx = LABEL_TO_IDX(last); idx && _strategy) {
    _running_count -= _strategy->values.at(card_slot(*idx));
    _insurance_count += *idx == 9 ? 2 : -1;
  }

  // 4. Step the cards readout back; the first entry of a shoe goes back to
  // the em dash, never to "0 of M".
  const long long current = _cards_counted();
  if (current > 0) {
    if (current > 1) {
      _sv_cards->set(std::to_string(current - 1) + std::string(kOf) + _shoe_total_text(_decks()));
    } else {
      _sv_cards->set(kNoCards);
    }
  }

  // 5, 6. Redraw the strip and every readout but the cards readout.
  _update_actions_display();
  _update_all_fields(false);
}

void BlackjackApp::_reset() {
  _running_count = 0;
  _insurance_count = 0;
  _all_actions.clear();
  _sv_cards->set(kNoCards);
  destroy_all(tk, children_of(tk, _actions_frame));
  _sv_insurance->set("NO");
  _sv_16v10->set("HIT");
  _sv_12v2->set("HIT");
  _sv_10vX->set("HIT");
  _sv_bet->set("—");
  tk.call({_lbl_insurance, "configure", "-fg", RED});
  tk.call({_lbl_16v10, "configure", "-fg", FG});
  tk.call({_lbl_12v2, "configure", "-fg", FG});
  tk.call({_lbl_10vX, "configure", "-fg", FG});
  _unlock_inputs();
  _update_starting_count();
  _update_count_display();
  _update_true_count();
}

void BlackjackApp::_update_starting_count() {
  if (!_strategy) return;
  _set_starting_count();
  _update_count_display();
  _update_true_count();
}

void BlackjackApp::_set_starting_count() {
  const std::string& cc_type = _strategy->cc_type;
  const bool balanced = !cc_type.empty() && (cc_type[0] == 'B' || cc_type[0] == 'b');
  // Every unbalanced strategy starts at -2 x decks, whatever its level.
  _running_count = balanced ? 0.0 : -2.0 * _decks();
  _insurance_count = 0;
}

void BlackjackApp::_begin_entry() {
  // The first entry of a shoe counts from the Decks text as it stands, typed
  // or committed, as the cards readout, the bet and the true count do: a text
  // typed after the shoe started and not yet committed must not leave the
  // count on the old deck count for the whole shoe. The entry's own refresh
  // shows the result, so nothing is redrawn here.
  if (_all_actions.empty() && _strategy) _set_starting_count();
}

void BlackjackApp::_add_action(std::string_view action) {
  _all_actions += action.size() == 1 ? "  " : " ";
  _all_actions += action;
  _update_actions_display();
}

void BlackjackApp::_update_actions_display() {
  // The new labels are made before the old ones go, so the strip's font never
  // loses its last user: Tk frees a font nobody uses, and finding it again
  // through fontconfig costs milliseconds per press.
  std::vector<tk::Obj> old_labels = children_of(tk, _actions_frame);
  const std::vector<std::string_view> actions = split_actions(_all_actions);
  const std::size_t first = actions.size() > kStripLength ? actions.size() - kStripLength : 0;

  const tk::Obj font = tk::Obj::list({"Courier New", 15, "bold"});
  if (!_strip_font_default_set) {
    // A new label first takes its default font, and nothing else in the
    // window uses Tk's default font: it would be matched anew for every
    // label. The strip's own font as that default skips the match.
    tk.call({"option", "add", "*" + _actions_frame.substr(1) + ".Label.font", font});
    _strip_font_default_set = true;
  }
  std::vector<tk::Obj> pack{"pack"};
  for (std::size_t i = first; i < actions.size(); ++i) {
    const std::string_view action = actions[i];
    std::string_view fg = FG;
    if (action != "+" && action != "-") {
      if (const auto idx = LABEL_TO_IDX(action)) fg = CARD_COLORS.at(card_slot(*idx));
    }
    // Names come from a running counter: the old labels still stand while
    // the new ones are made.
    std::string path = _actions_frame + ".a" + std::to_string(_action_labels_made++);
    tk.call({"label", path, "-text", action, "-font", font, "-bg", SCREEN_BG, "-fg", fg,
             "-padx", 3});
    pack.emplace_back(std::move(path));
  }
  destroy_all(tk, std::move(old_labels));
  if (pack.size() == 1) return;
  pack.insert(pack.end(), {"-side", "left"});
  tk.call(pack);  // one call packs them in order: oldest left, newest right
}

void BlackjackApp::_load_strategy(const std::string& name) {
  std::optional<storage::StrategyRecord> record = _strategy_mgr->load(name);
  if (!record) {
    _fail_load(name);
    return;
  }
  _strategy = std::move(record);
  _strategy_name = name;
  _sv_strategy->set(name + " (" + _strategy->cc_type + ")");
  _settings->set("current_strategy", name);
  _save_settings();
  for (const auto& [item_name, checked] : _strategy_vars) checked->set(item_name == name);
  _reset();
}

void BlackjackApp::_fail_load(const std::string& name) {
  tk.message_box({.icon = "error",
                  .type = "ok",
                  .title = "Error",
                  .message = "Strategy \"" + name + "\" could not be loaded.",
                  .parent = root});
  // The fallback is built in and always loads; the guard only keeps a
  // broken build from recursing forever.
  if (name == kFallbackStrategy) throw std::logic_error("the built-in strategy Red Seven does not load");
  _load_strategy(std::string(kFallbackStrategy));
}

void BlackjackApp::_save_settings() {
  try {
    _settings->save();
    _save_failed = false;
  } catch (const std::system_error& e) {
    const std::string reason = e.code().message();
    std::cerr << "quorvel: settings not saved: " << one_line(storage::SETTINGS_FILE().string())
              << ": " << reason << std::endl;
    // One box for a run of failures: a Return in an entry commits twice, and
    // the box itself takes the focus from the entry, which commits again.
    if (_save_failed) return;
    _save_failed = true;
    tk.message_box({.icon = "error",
                    .type = "ok",
                    .title = "Settings Not Saved",
                    .message = "The settings could not be saved to settings.json: " + reason +
                               ".\n\n" + std::string(APP_NAME) +
                               " goes on with the settings kept until it closes.",
                    .parent = root});
  }
}

void BlackjackApp::_lock_inputs() {
  // Both, whether or not the first changed.
  const bool decks_locked = set_state(tk, _entry_decks, "disabled");
  const bool unit_locked = set_state(tk, _entry_unit, "disabled");
  // A disabled entry takes no text, and the shortcuts ignore every key while
  // an entry holds the focus: left there, the focus would make the keyboard
  // dead until Return or Tab. The move commits the entry as any loss of
  // focus does. Only an entry just disabled can hold it: a disabled one
  // takes no focus from a click or Tab, so presses in mid-shoe ask nothing.
  if (!decks_locked && !unit_locked) return;
  const std::string focus = tk.focus();
  if (focus == _entry_decks || focus == _entry_unit) tk.call({"focus", root});
}

void BlackjackApp::_unlock_inputs() {
  set_state(tk, _entry_decks, "normal");
  set_state(tk, _entry_unit, "normal");
}

}  // namespace quorvel::app
