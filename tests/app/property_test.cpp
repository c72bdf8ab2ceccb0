// Random runs of cards, +1, -1, undos, resets, clicks into the entries, typing
// and Return, partly as direct calls of the keys' commands and partly as real
// events, against a plain model of the shoe and the settings row: after every
// step the counts, the history, the cards readout, the LAST 10 strip, the
// entries (text, lock, keyboard focus) and the stored settings must be what
// the model says.
#include "app/blackjack_app.h"

#include <cmath>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/look.h"
#include "app_fixture.h"
#include "storage/json.h"

namespace quorvel::app {
namespace {

using storage::StrategyRecord;

// Card values that doubles hold exactly, so sums in any order agree.
const StrategyRecord kRedSeven{"Red Seven", "U1", testing::kRedSevenValues};
const StrategyRecord kWongHalves{"Wong Halves", "B3", {-1, 0.5, 1, 1, 1.5, 1, 0.5, 0, -0.5, -1}};

struct ShoeRun {
  const char* label;
  const StrategyRecord* strategy;
  std::string decks;                       // the Decks text the run starts with
  std::vector<std::string> decks_retyped;  // texts the run may type over it
  int reset_percent;  // how often, in steps of a shoe under way, the Reset key is pressed
  bool short_shoes;   // the run must see shoes end
  unsigned seed;
};

void PrintTo(const ShoeRun& run, std::ostream* os) { *os << run.label; }

// Rare resets let the short shoes run to their end; frequent ones start many
// shoes whose entries are open to clicks and typing.
const ShoeRun kRuns[] = {
    {"RedSevenOneDeck", &kRedSeven, "1", {"2", "0.5", "3"}, 3, true, 1234},
    {"WongHalvesOneAndAHalfDecks", &kWongHalves, "1.5", {"1.5", "1"}, 2, true, 98765},
    {"RedSevenEightDecks", &kRedSeven, "8", {"8", "1", "6"}, 10, false, 42},
};

enum class Focus { kRoot, kDecks, kUnit };

// The keys a step may type where the focus is: shortcuts on the main window,
// characters in an entry.
struct Key {
  std::string keysym;
  char typed;  // the character it puts into an entry; 0 for none
  int entry;   // what it counts at the main window: a card index, -1 "+1", -2 "-1", -3 undo, -4 nothing
};
const std::vector<Key> kKeys{{"1", '1', 0},      {"2", '2', 1},      {"5", '5', 4},
                             {"7", '7', 6},      {"0", '0', 9},      {"plus", '+', -1},
                             {"minus", '-', -2}, {"period", '.', -4}, {"Escape", 0, -3}};
const std::vector<std::string> kUnitTexts{"25", "10", "5"};

// Model: the entries of the current shoe, as card indexes, or -1 / -2 for
// the +1 and -1 adjustments, and the settings row.
struct Model {
  const StrategyRecord* strategy;
  std::vector<int> entries;
  double start = 0;            // the count the shoe's entries add to
  std::string decks, unit;     // the entries' texts, committed or not
  storage::Json stored_decks, stored_unit;  // the settings in memory
  Focus focus = Focus::kRoot;
  bool locked = false;
  std::size_t shoes_ended = 0;
  std::size_t first_entries_moved = 0;  // first entries whose Decks text moved the start

  // deck_count(): the Decks text as a number; the texts a run makes hold
  // only digits, ".", "+" and "-", so a plain numeral is all there is to read.
  [[nodiscard]] double deck_count() const {
    static const std::regex numeral(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+))");
    if (!std::regex_match(decks, numeral)) return 8;
    const double value = std::stod(decks);
    return value > 1 ? value : 1;
  }
  [[nodiscard]] long long shoe_size() const { return static_cast<long long>(std::trunc(deck_count() * 52)); }
  [[nodiscard]] double starting_count() const {
    const char code = strategy->cc_type.empty() ? ' ' : strategy->cc_type[0];
    return code == 'B' || code == 'b' ? 0 : -2 * deck_count();
  }

  [[nodiscard]] double running_count() const {
    double rc = start;
    for (int e : entries) rc += e == -1 ? 1 : e == -2 ? -1 : strategy->values[static_cast<std::size_t>(e)];
    return rc;
  }
  [[nodiscard]] long long insurance_count() const {
    long long count = 0;
    for (int e : entries) count += e == 9 ? -2 : e >= 0 ? 1 : 0;
    return count;
  }
  [[nodiscard]] static std::string label(int e) {
    return e == -1 ? "+" : e == -2 ? "-" : std::string(CARD_LABELS[static_cast<std::size_t>(e)]);
  }

  // The rules of the engine, step by step.
  void reset() {
    entries.clear();
    start = starting_count();
    locked = false;
  }
  void commit(Focus entry) {
    if (entry == Focus::kDecks) {
      stored_decks = storage::Json(decks);
      if (entries.empty()) start = starting_count();
    } else {
      stored_unit = storage::Json(unit);
    }
  }
  // count(): a card, +1 or -1 pressed (or its command run): the first entry
  // of a shoe takes the starting count from the Decks text as it stands; the
  // lock then takes the focus out of the entries, which commits the one left.
  void count(int entry) {
    if (entries.empty()) {
      if (starting_count() != start) ++first_entries_moved;
      start = starting_count();
    }
    entries.push_back(entry);
    if (static_cast<long long>(entries.size()) >= shoe_size()) {
      ++shoes_ended;
      reset();
    }
    locked = true;
    if (focus != Focus::kRoot) {
      const Focus left = focus;
      focus = Focus::kRoot;
      commit(left);
    }
  }
  void undo() {
    if (!entries.empty()) entries.pop_back();
  }
  // click_into(): a click gives an enabled entry the focus; the entry it
  // leaves is committed and lets the clicked one keep it.
  void click_into(Focus entry) {
    if (locked || focus == entry) return;
    if (focus != Focus::kRoot) commit(focus);
    focus = entry;
  }
  void type(const Key& key) {
    if (focus == Focus::kRoot) {
      if (key.entry >= -2) count(key.entry);
      else if (key.entry == -3) undo();
      return;
    }
    if (key.typed != 0) (focus == Focus::kDecks ? decks : unit) += key.typed;
  }
  // press_return(): commits the focused entry (twice: Return, then its loss
  // of focus) and takes the focus to the main window.
  void press_return() {
    if (focus == Focus::kRoot) return;
    commit(focus);
    focus = Focus::kRoot;
  }
};

class PropertyTest : public quorvel::testing::AppTest, public ::testing::WithParamInterface<ShoeRun> {
 protected:
  std::string path_of(Focus focus) {
    return focus == Focus::kDecks ? app()._entry_decks : focus == Focus::kUnit ? app()._entry_unit : ".";
  }
  void send(const std::string& path, const std::string& event) {
    tk().call({"event", "generate", path, event, "-x", 20, "-y", 10});
  }
  void click(const std::string& path) {
    send(path, "<ButtonPress-1>");
    send(path, "<ButtonRelease-1>");
  }
  // type(): one key where the X server sends it, to the focus window.
  void type(const std::string& keysym) {
    const std::string focus = tk().focus();
    ASSERT_FALSE(focus.empty()) << "the app lost the keyboard focus";
    tk().call({"event", "generate", focus, "<KeyPress-" + keysym + ">"});
    tk().call({"event", "generate", focus, "<KeyRelease-" + keysym + ">"});
  }
};

TEST_P(PropertyTest, ShoeStateFollowsTheEntriesLeft) {
  const ShoeRun& run = GetParam();
  BlackjackApp& a = app();
  update();
  tk().call({"focus", "-force", "."});
  update();
  a._strategy = *run.strategy;
  a._decks_var->set(run.decks);
  a._reset();
  Model model{.strategy = run.strategy};
  model.decks = run.decks;
  model.unit = a._unit_var->get();
  model.stored_decks = a._settings->get("decks");
  model.stored_unit = a._settings->get("unit_size");
  model.reset();
  std::mt19937 random(run.seed);
  std::uniform_int_distribution<int> pick(0, 99);
  // type_key(): a key typed at the focus: a shortcut at the main window, a
  // character in an entry (BackSpace once its text is 3 long, which keeps
  // the texts, and so the shoes, short).
  auto type_key = [&](int roll) {
    std::string* text = model.focus == Focus::kDecks ? &model.decks
                        : model.focus == Focus::kUnit ? &model.unit
                                                      : nullptr;
    if (text != nullptr && text->size() >= 3) {
      type("BackSpace");
      text->pop_back();
      return;
    }
    const Key& key = kKeys[static_cast<std::size_t>(roll) % kKeys.size()];
    type(key.keysym);
    model.type(key);
  };

  for (int step = 0; step < 1000; ++step) {
    const int roll = pick(random);
    // While the entries are open (a new shoe after Reset) most steps work
    // on them; else the first entry would nearly always come at once.
    if (!model.locked && roll < 90) {
      const int r = roll % 10;
      if (r < 3) {  // a click into an entry, then End so typing appends
        const Focus entry = r < 2 ? Focus::kDecks : Focus::kUnit;
        click(path_of(entry));
        update();
        model.click_into(entry);
        if (model.focus != Focus::kRoot) type("End");
      } else if (r < 5 && model.focus != Focus::kRoot) {  // the focused entry's text typed anew
        const std::vector<std::string>& texts = model.focus == Focus::kDecks ? run.decks_retyped : kUnitTexts;
        const std::string& text = texts[static_cast<std::size_t>(roll / 10) % texts.size()];
        std::string& old_text = model.focus == Focus::kDecks ? model.decks : model.unit;
        for (std::size_t i = 0; i < old_text.size(); ++i) type("BackSpace");
        for (char c : text) type(c == '.' ? "period" : std::string(1, c));
        old_text = text;
      } else if (r < 6) {
        type_key(roll);
      } else if (r < 8) {
        type("Return");
        model.press_return();
      } else {  // a key of the keypad pressed with the mouse: the first entry
        const int idx = roll % 10;
        click(a._card_buttons.at(idx)->path());
        model.count(idx);
      }
    } else if (roll < 12) {  // the Undo key's command
      a._btn_undo();
      model.undo();
    } else if (roll < 22) {
      type_key(roll);
    } else if (roll < 22 + run.reset_percent) {  // the Reset key
      click(a._ctrl_buttons.at("reset")->path());
      model.reset();
    } else if (roll < 50) {  // a key's command run directly: card, +1 or -1
      int entry = roll % 15;  // 0..9 a card, 10 +1, 11 -1, 12..14 the A, 2 and 3 again
      if (entry == 10) entry = -1;
      else if (entry == 11) entry = -2;
      else if (entry > 11) entry = entry - 12;
      if (entry == -1) a._btn_plus();
      else if (entry == -2) a._btn_minus();
      else a._card_clicked(entry);
      model.count(entry);
    } else {  // a key pressed with the mouse
      const int which = roll % 12;
      const RoundedButton& key =
          which < 10 ? *a._card_buttons.at(which) : *a._ctrl_buttons.at(which == 10 ? "+1" : "-1");
      click(key.path());
      model.count(which < 10 ? which : which == 10 ? -1 : -2);
    }
    update();

    ASSERT_EQ(a._running_count, model.running_count()) << "step " << step;
    ASSERT_EQ(a._insurance_count, model.insurance_count()) << "step " << step;
    std::string history;
    for (int e : model.entries) {
      const std::string l = Model::label(e);
      history += std::string(3 - l.size(), ' ') + l;
    }
    ASSERT_EQ(a._all_actions, history) << "step " << step;
    const std::size_t n = model.entries.size();
    const std::string cards = n == 0 ? "—" : std::to_string(n) + " of " + std::to_string(model.shoe_size());
    ASSERT_EQ(a._sv_cards->get(), cards) << "step " << step;
    ASSERT_EQ(a._cards_counted(), static_cast<long long>(n));

    std::vector<std::string> expected;
    for (std::size_t i = n > 10 ? n - 10 : 0; i < n; ++i) expected.push_back(Model::label(model.entries[i]));
    ASSERT_EQ(strip(), expected) << "step " << step;
    ASSERT_EQ(boxes().size(), model.shoes_ended) << "step " << step;

    ASSERT_EQ(tk().focus(), path_of(model.focus)) << "step " << step;
    const std::string lock = model.locked ? "disabled" : "normal";
    ASSERT_EQ(cget(a._entry_decks, "-state"), lock) << "step " << step;
    ASSERT_EQ(cget(a._entry_unit, "-state"), lock) << "step " << step;
    ASSERT_EQ(a._decks_var->get(), model.decks) << "step " << step;
    ASSERT_EQ(a._unit_var->get(), model.unit) << "step " << step;
    ASSERT_EQ(a._settings->get("decks"), model.stored_decks) << "step " << step;
    ASSERT_EQ(a._settings->get("unit_size"), model.stored_unit) << "step " << step;
  }
  if (run.short_shoes) {
    EXPECT_GT(model.shoes_ended, 0u);  // the short shoes went through their end
  }
  if (model.starting_count() != 0) {
    EXPECT_GT(model.first_entries_moved, 0u);  // the run reached the first-entry rule
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, PropertyTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<ShoeRun>& p) {
                           return std::string(p.param.label);
                         });

}  // namespace
}  // namespace quorvel::app
