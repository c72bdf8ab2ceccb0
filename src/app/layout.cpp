// The main window's content below the menu bar: the display screen, the info
// grid, the card keypad, the control row, the settings row and the keyboard
// shortcuts bound on the root window.

#include "app/blackjack_app.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/look.h"
#include "app/readout_math.h"
#include "app/rounded_button.h"
#include "app/tk_words.h"
#include "tk/tk.h"

namespace quorvel::app {

namespace {

// The blocks of the window, stacked from top to bottom; _destroy_ui takes
// them down again.
constexpr std::string_view DISPLAY = ".display";
constexpr std::string_view INFO = ".info";
constexpr std::string_view KEYPAD = ".keypad";
constexpr std::string_view CONTROLS = ".controls";
// These are fixed absolute paths, so the helpers below can address a block without a stored
// member, and only one set of blocks can exist in an interpreter at a time.
constexpr std::string_view SETTINGS_ROW = ".settings";

}  // namespace

// The variables come first because the widgets take their names as -textvariable. The blocks are
// then packed in call order, which sets their order from top to bottom. This has to run before
// _load_strategy: that ends in _reset, which configures labels and entries whose paths are filled
// in here.
void BlackjackApp::_build_ui() {
  // The texts from here to the cards readout match what _reset writes for an empty shoe. The em
  // dash holds no " of ", so _cards_counted reads it as 0.
  _sv_insurance = std::make_unique<tk::StringVar>(tk, "NO");
  _sv_16v10 = std::make_unique<tk::StringVar>(tk, "HIT");
  _sv_12v2 = std::make_unique<tk::StringVar>(tk, "HIT");
  _sv_10vX = std::make_unique<tk::StringVar>(tk, "HIT");
  _sv_bet = std::make_unique<tk::StringVar>(tk, "—");
  _sv_cards = std::make_unique<tk::StringVar>(tk, "—");
  _sv_strategy = std::make_unique<tk::StringVar>(tk, "");
  // The commits store the entries' text back under these same two keys, so a key changed here must
  // change in _commit_decks and _commit_unit too.
  _decks_var = std::make_unique<tk::StringVar>(tk, setting_text(_settings->get("decks", 8)));
  _unit_var = std::make_unique<tk::StringVar>(tk, setting_text(_settings->get("unit_size", 10)));

  _build_display();
  _build_info_grid();
  _build_keypad();
  _bind_digit_keys();
  _build_control_row();
  _build_settings_row();
  _bind_control_keys();
}

void BlackjackApp::_build_display() {
  tk.call({"frame", DISPLAY, "-background", SCREEN_BG, "-padx", 14, "-pady", 10});
  // Only this first block has padding above it. Each later block has 0 on top, so the gap between
  // two blocks is the bottom padding of the upper one.
  tk.call({"pack", DISPLAY, "-fill", "x", "-padx", 10, "-pady", pair(10, 6)});

  const std::string heading = child(DISPLAY, "heading");
  tk.call({"label", heading, "-textvariable", _sv_strategy->name(), "-font", bold(17),
           "-background", SCREEN_BG, "-foreground", PHOSPHOR_DIM, "-anchor", "w"});
  tk.call({"pack", heading, "-fill", "x"});

  // The count has a plain -text and no variable, unlike the heading: a new value shows only when
  // the label at this path is configured again. The same goes for _lbl_true below.
  _lbl_count = child(DISPLAY, "count");
  tk.call({"label", _lbl_count, "-text", "0", "-font", bold(52), "-background", SCREEN_BG,
           "-foreground", PHOSPHOR, "-anchor", "e"});
  tk.call({"pack", _lbl_count, "-fill", "x"});

  const std::string last_row = child(DISPLAY, "last");
  tk.call({"frame", last_row, "-background", SCREEN_BG});
  tk.call({"pack", last_row, "-fill", "x", "-pady", pair(2, 0)});
  const std::string last_caption = child(last_row, "caption");
  tk.call({"label", last_caption, "-text", "LAST 10", "-font", font(10), "-background", SCREEN_BG,
           "-foreground", "#7a7c80", "-anchor", "w"});
  tk.call({"pack", last_caption, "-side", "left"});
  // The frame starts empty and belongs to the strip alone: _update_actions_display and _reset
  // destroy every child they find in it, so a widget of another kind placed here would vanish at
  // the next press.
  _actions_frame = child(last_row, "actions");
  tk.call({"frame", _actions_frame, "-background", SCREEN_BG});
  tk.call({"pack", _actions_frame, "-side", "right"});

  const std::string true_row = child(DISPLAY, "true");
  tk.call({"frame", true_row, "-background", SCREEN_BG});
  tk.call({"pack", true_row, "-fill", "x"});
  const std::string true_caption = child(true_row, "caption");
  tk.call({"label", true_caption, "-text", "TRUE COUNT", "-font", font(11), "-background",
           SCREEN_BG, "-foreground", PHOSPHOR_DIM, "-anchor", "w"});
  tk.call({"pack", true_caption, "-side", "left"});
  _lbl_true = child(true_row, "value");
  tk.call({"label", _lbl_true, "-text", "N/A", "-font", bold(20), "-background", SCREEN_BG,
           "-foreground", PHOSPHOR_DIM, "-anchor", "e"});
  tk.call({"pack", _lbl_true, "-side", "right"});
}

void BlackjackApp::_build_info_grid() {
  tk.call({"frame", INFO, "-background", INFO_BG});
  tk.call({"pack", INFO, "-fill", "x", "-padx", 10, "-pady", pair(0, 6)});
  // One uniform group keeps the three value columns equally wide whatever
  // their texts; the divider columns take no share of spare width.
  for (int col : {0, 2, 4}) {
    tk.call({"grid", "columnconfigure", INFO, col, "-weight", 1, "-uniform", "infocol"});
  }

  // Builds a caption above a value and returns the value label's path. Callers keep the path where
  // _reset has to set the colour again; the bet and cards cells drop it, since their text follows
  // the variable and their colour stays as given here.
  auto info_cell = [this](int row, int col, std::string_view name, std::string_view title,
                          const tk::StringVar& sv, std::string_view fg_default) {
    const std::string cell = child(INFO, name);
    tk.call({"frame", cell, "-background", INFO_BG});
    tk.call({"grid", cell, "-row", row, "-column", col, "-sticky", "nsew"});
    const std::string caption = child(cell, "caption");
    tk.call({"label", caption, "-text", title, "-font", font(11), "-background", INFO_BG,
             "-foreground", DIM});
    tk.call({"pack", caption, "-pady", pair(8, 0)});
    std::string value = child(cell, "value");
    tk.call({"label", value, "-textvariable", sv.name(), "-font", bold(19), "-background", INFO_BG,
             "-foreground", fg_default});
    tk.call({"pack", value, "-pady", pair(0, 8)});
    return value;
  };
  // Row and column are joined into the window name, so row 2, column 1 gives "divider21". That
  // stays unique only while both are single digits: 1 and 11 would clash with 11 and 1.
  auto info_divider = [this](int row, int col) {
    const std::string divider =
        child(INFO, "divider" + std::to_string(row) + std::to_string(col));
    tk.call({"frame", divider, "-background", DIVIDER, "-width", 1});
    tk.call({"grid", divider, "-row", row, "-column", col, "-sticky", "ns", "-pady", 4});
  };

  _lbl_insurance = info_cell(0, 0, "insurance", "INSURANCE", *_sv_insurance, RED);
  info_divider(0, 1);
  info_cell(0, 2, "bet", "BET", *_sv_bet, GREEN);
  info_divider(0, 3);
  info_cell(0, 4, "cards", "CARDS", *_sv_cards, FG);

  const std::string rule = child(INFO, "rule");
  tk.call({"frame", rule, "-background", DIVIDER, "-height", 1});
  // Five columns are the three value columns plus the two dividers between them. The rule has row
  // 1 to itself, which is why the second line of cells sits in row 2.
  tk.call({"grid", rule, "-row", 1, "-column", 0, "-columnspan", 5, "-sticky", "ew", "-padx", 6});

  _lbl_16v10 = info_cell(2, 0, "dev16v10", "16 vs 10", *_sv_16v10, FG);
  info_divider(2, 1);
  _lbl_12v2 = info_cell(2, 2, "dev12v2", "12 vs 2", *_sv_12v2, FG);
  info_divider(2, 3);
  _lbl_10vX = info_cell(2, 4, "dev10vx", "10 vs X", *_sv_10vX, FG);
}

void BlackjackApp::_build_keypad() {
  constexpr int DIAL = 72;
  // Three keys with the 10 pixels of padding between neighbours, so the 10 key
  // is exactly as wide as the row above it.
  constexpr int SPACE_W = DIAL * 3 + 20;
  // With 5 pixels of padding on either side, a row of dials takes 3 * (72 + 10) = 246 pixels, and
  // the 10 key takes 236 + 10 = 246. A change to the padding in the grid calls must be carried
  // into SPACE_W.
  constexpr int SPACE_H = 56;

  tk.call({"frame", KEYPAD, "-background", BG});
  tk.call({"pack", KEYPAD, "-padx", 10, "-pady", pair(0, 4)});

  _card_buttons.clear();
  for (int i = 0; i < 10; ++i) {
    // The loop variable is the card index of look.h: it picks the label and the colour here and
    // the strategy's value in _card_clicked, so the tables must keep the same order.
    const std::string_view label = CARD_LABELS[i];
    const bool ten = label == "10";
    const int width = ten ? SPACE_W : DIAL;
    // Half the height serves as the radius: 36 turns a 72 by 72 dial into a circle, and 28 gives
    // the wide 10 key fully round ends.
    const int height = ten ? SPACE_H : DIAL;
    auto key = std::make_unique<RoundedButton>(
        tk, KEYPAD, std::string(label), [this, i] { _card_clicked(i); },
        RoundedButtonOptions{.width = width,
                             .height = height,
                             .radius = height / 2,
                             .color = std::string(CARD_COLORS[i]),
                             .fg = std::string(WHITE),
                             .font = Font{PF, 19, "bold"}});
    if (ten) {
      tk.call({"grid", key->path(), "-row", 3, "-column", 0, "-columnspan", 3, "-padx", 5,
               "-pady", 5});
    } else {
      // Indices 0 to 8 fill three rows of three: index 5, the 6, lands in row 5 / 3 = 1, column 5
      // % 3 = 2. Index 9 would fall in row 3, column 0, which the 10 key takes across all three
      // columns.
      tk.call({"grid", key->path(), "-row", i / 3, "-column", i % 3, "-padx", 5, "-pady", 5});
    }
    _card_buttons[i] = std::move(key);
  }
}

// The ace is on 1 and the ten on 0, so each card needs a single key press. The handlers go through
// _card_key, which flashes the keypad button.
void BlackjackApp::_bind_digit_keys() {
  // A bare character, without angle brackets, is a key press of that
  // character in Tk ("<1>" would be mouse button 1).
  static constexpr std::pair<std::string_view, int> key_map[] = {
      {"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4},
      {"6", 5}, {"7", 6}, {"8", 7}, {"9", 8}, {"0", 9}};
  for (const auto& [key, idx] : key_map) {
    // An entry's default binding tags include its toplevel, so a digit typed in an entry fires
    // this binding as well. The focus test in _card_key is what keeps it from counting as a card.
    _bind(root, std::string(key), [this, idx = idx] { _card_key(idx); });
  }
}

void BlackjackApp::_build_control_row() {
  tk.call({"frame", CONTROLS, "-background", BG});
  tk.call({"pack", CONTROLS, "-padx", 10, "-pady", pair(0, 6)});

  struct Control {
    // _ctrl_key looks buttons up by this name with at(), which throws for an unknown one. The face
    // may differ: the minus button shows U+2212, while its name keeps the ASCII hyphen.
    std::string_view name;  // control name, the key of _ctrl_buttons
    std::string_view face;
    void (BlackjackApp::*command)();
    std::string_view color;
    int width;
  };
  const Control controls[] = {
      {"+1", "+1", &BlackjackApp::_btn_plus, C_PLUS, 82},
      {"-1", "\u2212" "1", &BlackjackApp::_btn_minus, C_MINUS, 82},
      {"undo", "Undo", &BlackjackApp::_btn_undo, C_UNDO, 100},
      {"reset", "Reset", &BlackjackApp::_reset, C_RESET, 100},
  };

  _ctrl_buttons.clear();
  for (const Control& c : controls) {
    // The member pointer is copied into the lambda because the table is a local array: a reference
    // to c would dangle once this method returns, long before the first click.
    auto key = std::make_unique<RoundedButton>(
        tk, CONTROLS, std::string(c.face), [this, command = c.command] { (this->*command)(); },
        RoundedButtonOptions{.width = c.width,
                             .height = 50,
                             .radius = 13,
                             .color = std::string(c.color),
                             .fg = std::string(WHITE),
                             .font = Font{PF, 15, "bold"}});
    tk.call({"pack", key->path(), "-side", "left", "-padx", 3});
    _ctrl_buttons[std::string(c.name)] = std::move(key);
  }
}

void BlackjackApp::_build_settings_row() {
  tk.call({"frame", SETTINGS_ROW, "-background", BG});
  tk.call({"pack", SETTINGS_ROW, "-fill", "x", "-padx", 10, "-pady", pair(0, 10)});

  auto setting_entry = [this](std::string_view parent, std::string_view name,
                              std::string_view label_text, const tk::StringVar& var, int width,
                              void (BlackjackApp::*on_commit)()) {
    // The suffix is added to the finished path, which makes the caption a sibling of the entry and
    // not its child.
    const std::string caption = child(parent, name) + "_caption";
    tk.call({"label", caption, "-text", label_text, "-font", font(11), "-background", BG,
             "-foreground", DIM});
    tk.call({"pack", caption, "-side", "left"});
    // No disabled colours: a locked entry shows Tk's own disabled look.
    std::string entry = child(parent, name);
    // The variable follows each keystroke, so _decks() and _unit() see a typed text before any
    // commit. The commit adds the saving, the new starting count of an empty shoe and the move of
    // the focus.
    tk.call({"entry", entry, "-textvariable", var.name(), "-font", font(13), "-background", INFO_BG,
             "-foreground", WHITE, "-insertbackground", WHITE, "-width", width, "-relief", "flat",
             "-justify", "center", "-borderwidth", 4});
    tk.call({"pack", entry, "-side", "left", "-padx", pair(3, 16)});
    // Return moves the focus to the main window, which can raise FocusOut and run the same commit
    // again, so on_commit must bear being run twice in a row.
    for (const char* sequence : {"<Return>", "<FocusOut>"}) {
      _bind(entry, sequence, [this, on_commit] { (this->*on_commit)(); });
    }
    return entry;
  };

  // The returned paths are compared with the focus in _card_key and _ctrl_key and locked by
  // _lock_inputs.
  _entry_decks = setting_entry(SETTINGS_ROW, "decks", "Decks", *_decks_var, 3,
                               &BlackjackApp::_commit_decks);
  _entry_unit = setting_entry(SETTINGS_ROW, "unit", "Unit $", *_unit_var, 5,
                              &BlackjackApp::_commit_unit);
}

// The main row and the keypad send different key names for plus and minus, so both are bound.
// Reset gets no key here.
void BlackjackApp::_bind_control_keys() {
  for (const char* sequence : {"<Up>", "<plus>", "<KP_Add>"}) {
    _bind(root, sequence, [this] { _ctrl_key("+1"); });
  }
  for (const char* sequence : {"<Down>", "<minus>", "<KP_Subtract>"}) {
    _bind(root, sequence, [this] { _ctrl_key("-1"); });
  }
  _bind(root, "<Escape>", [this] { _ctrl_key("undo"); });
}

void BlackjackApp::_bind(const std::string& path, const std::string& sequence,
                         std::function<void()> handler) {
  // The command dies with the window it serves, or with this app, whichever
  // goes first.
  _commands.push_back(tk.bind(path, sequence, std::move(handler)));
  // Only root's sequences need noting: a binding on any other widget goes when _destroy_ui
  // destroys its block, but root itself stays.
  if (path == root) _root_sequences.push_back(sequence);
}

// The function is noexcept, so an exception leaving it would end the program; the catch-all below
// prevents that.
void BlackjackApp::_destroy_ui() noexcept {
  try {
    // Once the main window is gone Tk has taken every widget and binding with
    // it, and its commands no longer answer.
    if (tk.call({"winfo", "exists", root}) != "1") return;
    // An empty script removes a binding. Without this, a root window that outlives the app would
    // keep key bindings to handlers that captured this.
    for (const std::string& sequence : _root_sequences) {
      tk.call({"bind", root, sequence, ""});
    }
    // Destroying a block takes its children along, so the five frames cover every widget built
    // above. The exists test passes over blocks a broken-off build never reached.
    for (std::string_view block : {DISPLAY, INFO, KEYPAD, CONTROLS, SETTINGS_ROW}) {
      if (tk.call({"winfo", "exists", block}) == "1") tk.call({"destroy", block});
    }
  } catch (...) {
    // Teardown goes on: the interpreter frees what is left when it is deleted.
  }
}

}  // namespace quorvel::app
