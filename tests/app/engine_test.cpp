// The counting engine driven through the real main window: entries, undo,
// new shoes, starting counts, strategy loads, commits, the keyboard focus rule
// and the LAST 10 strip.
#include "app/blackjack_app.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/look.h"
#include "app_fixture.h"
#include "storage/json.h"
#include "support/stderr_capture.h"
#include "support/temp_home.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

// SettingsWrites: counts the rewrites of settings.json in `folder` from the
// moment it is made (a write in place or a rename over the file).
class SettingsWrites {
 public:
  explicit SettingsWrites(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      throw std::runtime_error("inotify watch failed");
    }
  }
  SettingsWrites(const SettingsWrites&) = delete;
  SettingsWrites& operator=(const SettingsWrites&) = delete;
  ~SettingsWrites() { close(fd_); }

  int count() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string_view(event->name) == "settings.json") ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  int count_ = 0;
};

class EngineTest : public quorvel::testing::AppTest {
 protected:
  // A new shoe with that Decks text.
  void new_shoe(std::string_view decks) {
    app()._decks_var->set(decks);
    app()._reset();
  }

  std::string state(const std::string& entry) { return cget(entry, "-state"); }

  // face(): the fill of a key's face, the first item drawn over its lip.
  std::string face(const RoundedButton& key) {
    const std::vector<CanvasItem> items = canvas_items(key.path());
    if (items.size() < 7) throw std::runtime_error("key " + key.path() + " is not drawn");
    return items[6].options.at("-fill");
  }

  // focus_on(): the keyboard focus to `path`, by way of the main window so
  // that no entry hands it straight to the other.
  void focus_on(const std::string& path) {
    update();
    tk().call({"focus", "-force", "."});
    update();
    tk().call({"focus", "-force", path});
    update();
  }

  // block_saves(): a folder in the place of settings.json, so that every
  // save fails (a rename cannot replace a folder, not even for root);
  // unblock_saves() clears the way again.
  void block_saves() {
    fs::remove(settings_file());
    fs::create_directory(settings_file());
  }
  void unblock_saves() { fs::remove(settings_file()); }

  // expect_unsaved_box(): `box` is the report of a save that failed for
  // settings.json being a folder.
  static void expect_unsaved_box(const Box& box) {
    EXPECT_EQ(box.title, "Settings Not Saved");
    EXPECT_EQ(box.icon, "error");
    EXPECT_EQ(box.type, "ok");
    EXPECT_EQ(box.parent, ".");
    EXPECT_EQ(box.message,
              "The settings could not be saved to settings.json: Is a directory.\n\n"
              "Quorvel goes on with the settings kept until it closes.");
  }

  // unsaved_lines(): `n` reports of a failed save on standard error.
  [[nodiscard]] std::string unsaved_lines(int n) const {
    std::string lines;
    for (int i = 0; i < n; ++i) {
      lines += "quorvel: settings not saved: " + settings_file().string() + ": Is a directory\n";
    }
    return lines;
  }

  // click(): mouse button 1 pressed and released on `path`, then the events
  // that follow (a focus change and its commit).
  void click(const std::string& path) {
    tk().call({"event", "generate", path, "<ButtonPress-1>", "-x", 20, "-y", 10});
    tk().call({"event", "generate", path, "<ButtonRelease-1>", "-x", 20, "-y", 10});
    update();
  }

  // click_into(): a click into an entry, then End, so what is typed next
  // goes after its text (when the click gave it the focus).
  void click_into(const std::string& entry) {
    click(entry);
    type({"End"});
  }

  // type(): each key (a keysym: "2", "period", "BackSpace", "Return") sent
  // where the X server sends a key: to the window with the keyboard focus.
  void type(std::initializer_list<std::string_view> keysyms) {
    for (std::string_view keysym : keysyms) {
      const std::string focus = tk().focus();
      if (focus.empty()) {
        ADD_FAILURE() << "no window of the app has the keyboard focus";
        return;
      }
      tk().call({"event", "generate", focus, "<KeyPress-" + std::string(keysym) + ">"});
      tk().call({"event", "generate", focus, "<KeyRelease-" + std::string(keysym) + ">"});
      update();
    }
  }

  // retype(): the focused entry's text, as long as `old_text`, erased with
  // BackSpace and the digits of `digits` typed in its place.
  void retype(std::string_view old_text, std::string_view digits) {
    type({"End"});
    for (std::size_t i = 0; i < old_text.size(); ++i) type({"BackSpace"});
    for (char d : digits) type({std::string_view(&d, 1)});
  }
};

TEST_F(EngineTest, RedSevenShoeCountsAndUndoesInStep) {
  BlackjackApp& a = app();
  ASSERT_EQ(a._running_count, -16);
  ASSERT_EQ(a._insurance_count, 0);

  struct Step {
    int idx;
    double rc;
    long long ins;
    std::string cards;
  };
  const std::vector<Step> entries{{4, -15, 1, "1 of 416"}, {9, -16, -1, "2 of 416"}, {6, -15.5, 0, "3 of 416"}};
  for (const Step& s : entries) {
    a._card_clicked(s.idx);
    EXPECT_EQ(a._running_count, s.rc) << "card " << s.idx;
    EXPECT_EQ(a._insurance_count, s.ins) << "card " << s.idx;
    EXPECT_EQ(a._sv_cards->get(), s.cards);
  }
  EXPECT_EQ(a._all_actions, "  5 10  7");
  EXPECT_EQ(cget(a._lbl_count, "-text"), "-15.5");

  const std::vector<Step> undos{{0, -16, -1, "2 of 416"}, {0, -15, 1, "1 of 416"}, {0, -16, 0, "—"}};
  for (const Step& s : undos) {
    a._btn_undo();
    EXPECT_EQ(a._running_count, s.rc);
    EXPECT_EQ(a._insurance_count, s.ins);
    EXPECT_EQ(a._sv_cards->get(), s.cards);
    EXPECT_EQ(state(a._entry_decks), "disabled");
    EXPECT_EQ(state(a._entry_unit), "disabled");
  }
  EXPECT_EQ(a._all_actions, "");
  EXPECT_TRUE(strip().empty());

  // A fourth undo: no count moves and no readout is written.
  tk().call({a._lbl_count, "configure", "-text", "untouched"});
  a._sv_bet->set("untouched");
  a._sv_cards->set("untouched");
  a._btn_undo();
  EXPECT_EQ(a._running_count, -16);
  EXPECT_EQ(a._insurance_count, 0);
  EXPECT_EQ(cget(a._lbl_count, "-text"), "untouched");
  EXPECT_EQ(a._sv_bet->get(), "untouched");
  EXPECT_EQ(a._sv_cards->get(), "untouched");
}

TEST_F(EngineTest, AdjustmentsMoveTheRunningCountOnly) {
  BlackjackApp& a = app();
  a._btn_plus();
  a._btn_plus();
  a._btn_minus();
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._insurance_count, 0);
  EXPECT_EQ(a._all_actions, "  +  +  -");
  EXPECT_EQ(a._sv_cards->get(), "3 of 416");
  EXPECT_EQ(state(a._entry_decks), "disabled");

  a._btn_undo();  // the "-"
  EXPECT_EQ(a._running_count, -14);
  a._btn_undo();  // a "+"
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._insurance_count, 0);
}

TEST_F(EngineTest, WithoutStrategyCardsCountNothing) {
  BlackjackApp& a = app();
  a._card_clicked(4);  // counted while Red Seven is loaded
  a._strategy.reset();

  a._card_clicked(4);
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._all_actions, "  5");
  EXPECT_EQ(a._sv_cards->get(), "1 of 416");

  // Undoing a card with no strategy moves neither count, but the history
  // and the cards readout still step back together.
  a._btn_undo();
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._insurance_count, 1);
  EXPECT_EQ(a._all_actions, "");
  EXPECT_EQ(a._sv_cards->get(), "—");

  // A new shoe without a strategy: count 0, true count N/A, entries open.
  a._reset();
  EXPECT_EQ(a._running_count, 0);
  EXPECT_EQ(cget(a._lbl_count, "-text"), "0");
  EXPECT_EQ(cget(a._lbl_true, "-text"), "N/A");
  EXPECT_EQ(state(a._entry_decks), "normal");
  a._card_clicked(4);
  EXPECT_EQ(state(a._entry_decks), "normal");  // nothing counted, nothing locked
  a._btn_plus();
  EXPECT_EQ(a._running_count, 1);
}

TEST_F(EngineTest, StartingCountFollowsTheDecksText) {
  struct Case {
    std::string decks;
    double start;
  };
  const std::vector<Case> cases{{"6", -12},   {" 6 ", -12}, {"6.5", -13}, {"0.5", -2},
                                {"nan", -2},  {"abc", -16}, {"inf", -16}, {"", -16},
                                {"-inf", -2}, {"1e1", -20}};
  for (const Case& c : cases) {
    new_shoe(c.decks);
    EXPECT_EQ(app()._running_count, c.start) << "Decks text \"" << c.decks << "\"";
    EXPECT_EQ(app()._insurance_count, 0);
  }
}

TEST_F(EngineTest, StartingCountByCountTypeCode) {
  struct Case {
    std::string cc_type, decks;
    double start;
  };
  // Only a leading B or b is balanced, whatever the Decks text; every other
  // code, the empty one included, starts at -2 x decks.
  const std::vector<Case> cases{{"B1", "6", 0},   {"B1", "abc", 0}, {"b2", "0.5", 0},
                                {"B", "nan", 0},  {"U1", "6", -12}, {"u3", "6", -12},
                                {"X1", "6", -12}, {"", "6", -12},   {"U5", "6.5", -13}};
  for (const Case& c : cases) {
    use_strategy(c.cc_type);
    new_shoe(c.decks);
    EXPECT_EQ(app()._running_count, c.start) << "code \"" << c.cc_type << "\", decks " << c.decks;
  }
}

TEST_F(EngineTest, EntryTextsReadAsNumbers) {
  struct Case {
    std::string text;
    double decks;
  };
  const std::vector<Case> cases{
      {"1e1", 10},       {"6_0", 60},          {"1_000.5", 1000.5},   {"1__0", 8},
      {"_6", 8},         {"6_", 8},            {"6,5", 8},            {"0x10", 8},
      {"1e999", 8},      {"-1e999", 1},        {"\xEF\xBC\x96", 6},   // full-width six
      {"\xD9\xA6", 6},   /* Arabic-Indic six */ {"\xC2\xA0" "6", 6},  // no-break space first
      {"\x1C" "6", 8},   {"0", 1},             {"-3", 1},             {"1", 1},
      {"1.5", 1.5},      {"", 8}};
  BlackjackApp& a = app();
  for (const Case& c : cases) {
    a._decks_var->set(c.text);
    EXPECT_EQ(a._decks(), c.decks) << "Decks text \"" << c.text << "\"";
  }
  const std::vector<Case> units{{"abc", 10}, {"inf", 10}, {"0", 1}, {"12.5", 12.5}, {" 25 ", 25}};
  for (const Case& c : units) {
    a._unit_var->set(c.text);
    EXPECT_EQ(a._unit(), c.decks) << "Unit text \"" << c.text << "\"";
  }
}

TEST_F(EngineTest, CardsCountedReadsTheReadoutBack) {
  struct Case {
    std::string text;
    long long counted;
  };
  const std::vector<Case> cases{{"—", 0},         {"12 of 416", 12}, {"1 of 52", 1},
                                {"x of 416", 0},  {"-3 of 416", 0},  {" of 416", 0},
                                {"7 of 8 of 9", 7}, {"7", 0},        {"2 of ∞", 2}};
  for (const Case& c : cases) {
    app()._sv_cards->set(c.text);
    EXPECT_EQ(app()._cards_counted(), c.counted) << c.text;
  }
}

TEST_F(EngineTest, LoadingStrategies) {
  write_strategies("Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\nBroken,B1,1\n");
  BlackjackApp& a = app();
  for (const std::string name : {"Red Seven", "Uston SS", "Hi-Lo", "hi-lo"}) {
    a._strategy_vars[name] = std::make_unique<tk::BoolVar>(tk(), true);
  }

  a._card_clicked(4);
  a._load_strategy("Uston SS");
  EXPECT_EQ(a._sv_strategy->get(), "Uston SS (U3)");
  EXPECT_EQ(a._strategy_name, "Uston SS");
  EXPECT_EQ(a._running_count, -16);
  EXPECT_EQ(a._all_actions, "");
  EXPECT_EQ(a._sv_cards->get(), "—");
  EXPECT_EQ(state(a._entry_decks), "normal");
  EXPECT_EQ(stored("current_strategy"), storage::Json("Uston SS"));
  for (const auto& [name, checked] : a._strategy_vars) EXPECT_EQ(checked->get(), name == "Uston SS") << name;

  // Found in the file ignoring case; shown and ticked as asked, exactly.
  a._strategy_vars.erase("hi-lo");
  a._load_strategy("HI-LO");
  EXPECT_EQ(a._sv_strategy->get(), "HI-LO (B1)");
  EXPECT_EQ(a._strategy_name, "HI-LO");
  EXPECT_EQ(a._running_count, 0);
  for (const auto& [name, checked] : a._strategy_vars) EXPECT_FALSE(checked->get()) << name;
  EXPECT_TRUE(boxes().empty());
}

TEST_F(EngineTest, FailedLoadShowsOneErrorThenFallsBack) {
  write_strategies("Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\nBroken,B1,1\n");
  BlackjackApp& a = app();
  a._strategy_vars["Red Seven"] = std::make_unique<tk::BoolVar>(tk(), false);
  a._strategy_vars["Hi-Lo"] = std::make_unique<tk::BoolVar>(tk(), false);
  a._load_strategy("Hi-Lo");
  a._card_clicked(4);

  // Nothing may change before the box is closed.
  on_box = [&](const Box&) {
    EXPECT_EQ(a._sv_strategy->get(), "Hi-Lo (B1)");
    EXPECT_EQ(stored("current_strategy"), storage::Json("Hi-Lo"));
    EXPECT_EQ(a._all_actions, "  5");
  };
  for (const std::string name : {"Gone", "Broken", "[exit 3] $x {"}) {
    const std::size_t before = boxes().size();
    a._load_strategy(name);
    ASSERT_EQ(boxes().size(), before + 1) << name;
    const Box& box = boxes().back();
    EXPECT_EQ(box.icon, "error");
    EXPECT_EQ(box.type, "ok");
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.parent, ".");
    EXPECT_EQ(box.message, "Strategy \"" + name + "\" could not be loaded.");

    EXPECT_EQ(a._sv_strategy->get(), "Red Seven (U1)");
    EXPECT_EQ(stored("current_strategy"), storage::Json("Red Seven"));
    EXPECT_TRUE(a._strategy_vars.at("Red Seven")->get());
    EXPECT_FALSE(a._strategy_vars.at("Hi-Lo")->get());
    EXPECT_EQ(a._running_count, -16);
    EXPECT_EQ(a._all_actions, "");

    on_box = nullptr;  // later rounds start from Red Seven
    a._load_strategy("Hi-Lo");
    a._card_clicked(4);
    on_box = [&](const Box&) { EXPECT_EQ(a._sv_strategy->get(), "Hi-Lo (B1)"); };
  }
}

TEST_F(EngineTest, ResetClearsTheShoe) {
  BlackjackApp& a = app();
  a._decks_var->set("1");
  a._reset();
  for (int idx : {1, 2, 3, 4, 5, 1, 2}) a._card_clicked(idx);  // +7: every hint on
  a._insurance_count = 10;                                     // insurance on too
  a._update_all_fields(false);
  ASSERT_EQ(a._sv_insurance->get(), "YES");
  ASSERT_EQ(a._sv_10vX->get(), "DOUBLE");

  a._reset();
  EXPECT_EQ(a._running_count, -2);
  EXPECT_EQ(a._insurance_count, 0);
  EXPECT_EQ(a._all_actions, "");
  EXPECT_EQ(a._sv_cards->get(), "—");
  EXPECT_TRUE(children(a._actions_frame).empty());
  EXPECT_EQ(a._sv_insurance->get(), "NO");
  EXPECT_EQ(cget(a._lbl_insurance, "-fg"), RED);
  for (const auto& [sv, lbl] : {std::pair{a._sv_16v10.get(), a._lbl_16v10},
                                {a._sv_12v2.get(), a._lbl_12v2}, {a._sv_10vX.get(), a._lbl_10vX}}) {
    EXPECT_EQ(sv->get(), "HIT");
    EXPECT_EQ(cget(lbl, "-fg"), FG);
  }
  EXPECT_EQ(a._sv_bet->get(), "—");
  EXPECT_EQ(state(a._entry_decks), "normal");
  EXPECT_EQ(state(a._entry_unit), "normal");
  EXPECT_EQ(cget(a._lbl_count, "-text"), "-2");
  EXPECT_EQ(cget(a._lbl_true, "-text"), "N/A");
}

TEST_F(EngineTest, OneDeckShoeEndsAtTheFiftySecondEntry) {
  // The 52nd entry ends the shoe whether it is a card, +1 or -1.
  for (const std::string last : {"card", "+1", "-1"}) {
    SCOPED_TRACE(last);
    BlackjackApp& a = app();
    new_shoe("1");
    const std::size_t before = boxes().size();
    for (int i = 0; i < 51; ++i) {
      if (i % 12 == 10) a._btn_plus();
      else if (i % 12 == 11) a._btn_minus();
      else a._card_clicked(i % 12);
    }
    ASSERT_EQ(a._sv_cards->get(), "51 of 52");
    ASSERT_EQ(boxes().size(), before);

    // While the box is open the 52nd entry is counted but not yet shown.
    double rc_at_box = 0;
    on_box = [&](const Box&) {
      rc_at_box = a._running_count;
      EXPECT_EQ(a._sv_cards->get(), "51 of 52");
      EXPECT_EQ(a._all_actions.size(), 52u * 3);
    };
    const double rc_before = a._running_count;
    if (last == "card") a._card_clicked(8);  // a 9, worth 0
    else if (last == "+1") a._btn_plus();
    else a._btn_minus();
    on_box = nullptr;

    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back().icon, "info");
    EXPECT_EQ(boxes().back().title, "Shoe Complete");
    EXPECT_EQ(boxes().back().message, "All cards counted!");
    EXPECT_EQ(boxes().back().parent, ".");
    EXPECT_EQ(rc_at_box, rc_before + (last == "+1" ? 1 : last == "-1" ? -1 : 0));

    EXPECT_EQ(a._running_count, -2);
    EXPECT_EQ(a._insurance_count, 0);
    EXPECT_EQ(a._all_actions, "");
    EXPECT_TRUE(strip().empty());
    EXPECT_EQ(a._sv_cards->get(), "—");
    EXPECT_EQ(a._sv_bet->get(), "—");
    EXPECT_EQ(state(a._entry_decks), "disabled");
    EXPECT_EQ(state(a._entry_unit), "disabled");

    // The new shoe counts from its first entry again.
    a._card_clicked(4);
    EXPECT_EQ(a._sv_cards->get(), "1 of 52");
  }
}

TEST_F(EngineTest, LastTenStripShowsTheNewestEntriesOldestFirst) {
  BlackjackApp& a = app();
  // Entries 1..12: A 2 + 10 - 7 9 5 6 10 3 8
  a._card_clicked(0);
  a._card_clicked(1);
  a._btn_plus();
  a._card_clicked(9);
  a._btn_minus();
  for (int idx : {6, 8, 4, 5, 9, 2, 7}) a._card_clicked(idx);

  EXPECT_EQ(strip(), (std::vector<std::string>{"+", "10", "-", "7", "9", "5", "6", "10", "3", "8"}));
  const std::vector<std::string> labels = packed(a._actions_frame);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(children(a._actions_frame).size(), 10u);  // the old labels are gone, not just unpacked
  const std::vector<std::string_view> colours{FG,    C_HIGH, FG,    C_MID, C_MID,
                                              C_LOW, C_LOW,  C_HIGH, C_LOW, C_MID};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(cget(labels[i], "-fg"), colours[i]) << "label " << i;
    EXPECT_EQ(cget(labels[i], "-bg"), SCREEN_BG);
    EXPECT_EQ(cget(labels[i], "-padx"), "3");
    EXPECT_EQ(list(cget(labels[i], "-font")), (std::vector<std::string>{"Courier New", "15", "bold"}));
    const std::map<std::string, std::string> info = options(tk().call({"pack", "info", labels[i]}));
    ASSERT_TRUE(info.contains("-side"));
    EXPECT_EQ(info.at("-side"), "left");
  }

  a._btn_undo();
  EXPECT_EQ(strip(), (std::vector<std::string>{"2", "+", "10", "-", "7", "9", "5", "6", "10", "3"}));
}

TEST_F(EngineTest, UndoingTheOnlyEntryShowsTheDash) {
  BlackjackApp& a = app();
  a._card_clicked(0);
  ASSERT_EQ(a._sv_cards->get(), "1 of 416");
  a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "—");
  EXPECT_EQ(a._running_count, -16);
  EXPECT_TRUE(strip().empty());
}

TEST_F(EngineTest, UndoStepsTheReadoutBackAgainstTheCurrentDecks) {
  BlackjackApp& a = app();
  a._card_clicked(0);
  a._card_clicked(0);
  a._card_clicked(0);
  a._decks_var->set("6");  // the text as it is now gives the total
  a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "2 of 312");
  a._sv_cards->set("—");  // a readout that holds no count is left alone
  a._btn_undo();
  EXPECT_EQ(a._sv_cards->get(), "—");
}

TEST_F(EngineTest, KeyboardShortcutsFlashTheKeyUnlessAnEntryHasFocus) {
  BlackjackApp& a = app();
  struct Case {
    std::string focus;  // "decks", "unit" or "."
    bool counts;
  };
  struct Press {
    std::string ctrl;  // a control name; "" for the card `idx`
    int idx;
  };
  const std::vector<Press> presses{{"", 4}, {"+1", 0}, {"+1", 0}, {"-1", 0}, {"", 9},
                                   {"undo", 0}};  // the undo takes the 10 back off
  for (const Case& c : std::vector<Case>{{"decks", false}, {"unit", false}, {".", true}}) {
    SCOPED_TRACE(c.focus);
    a._reset();
    const std::string target = c.focus == "decks" ? a._entry_decks : c.focus == "unit" ? a._entry_unit : ".";
    focus_on(target);
    ASSERT_EQ(tk().focus(), target);
    for (const Press& p : presses) {
      SCOPED_TRACE(p.ctrl.empty() ? CARD_LABELS.at(static_cast<std::size_t>(p.idx)) : p.ctrl);
      const RoundedButton& key = p.ctrl.empty() ? *a._card_buttons.at(p.idx) : *a._ctrl_buttons.at(p.ctrl);
      ASSERT_EQ(face(key), key.color()) << "not at its base look before the press";
      if (p.ctrl.empty()) a._card_key(p.idx);
      else a._ctrl_key(p.ctrl);
      EXPECT_EQ(face(key), c.counts ? RoundedButton::_shade(key.color(), 55) : key.color());
      wait_ms(250);  // the restore of a flash is due 120 ms after its command
      EXPECT_EQ(face(key), key.color()) << "not back at its base look";
    }
    EXPECT_EQ(a._all_actions, c.counts ? "  5  +  +  -" : "");
    EXPECT_EQ(a._running_count, c.counts ? -14 : -16);
    EXPECT_EQ(a._insurance_count, c.counts ? 1 : 0);
  }
}

TEST_F(EngineTest, DigitKeysInAnEnabledEntryTypeAndCountNothing) {
  BlackjackApp& a = app();
  a._decks_var->set("");
  focus_on(a._entry_decks);
  tk().call({"event", "generate", a._entry_decks, "<KeyPress-6>"});
  tk().call({"event", "generate", a._entry_decks, "<Escape>"});
  update();
  EXPECT_EQ(a._decks_var->get(), "6");
  EXPECT_EQ(a._all_actions, "");
  EXPECT_EQ(a._running_count, -16);
}

// Clicking from one entry into the other: the first entry's commit leaves
// the focus where the click put it, so the digits typed next go into the
// entry the user chose, and none of them counts as a card.
TEST_F(EngineTest, ClickFromEntryToEntryKeepsTheFocusForTheDigits) {
  BlackjackApp& a = app();
  for (const std::string from : {"decks", "unit"}) {
    SCOPED_TRACE("from " + from);
    a._decks_var->set("8");
    a._unit_var->set("10");
    a._reset();
    const std::string entry = from == "decks" ? a._entry_decks : a._entry_unit;
    const std::string other = from == "decks" ? a._entry_unit : a._entry_decks;
    tk::StringVar& other_var = from == "decks" ? *a._unit_var : *a._decks_var;
    focus_on(".");
    click_into(entry);
    ASSERT_EQ(tk().focus(), entry);

    SettingsWrites writes(settings_dir());
    click_into(other);
    EXPECT_EQ(tk().focus(), other);
    EXPECT_EQ(writes.count(), 1) << "the entry left was not committed once";
    retype(other_var.get(), "25");
    EXPECT_EQ(other_var.get(), "25");
    EXPECT_EQ(a._all_actions, "");
    EXPECT_EQ(a._sv_cards->get(), "—");
    EXPECT_EQ(a._running_count, -16);

    // Return commits what was typed, and only then the focus goes home.
    type({"Return"});
    EXPECT_EQ(tk().focus(), ".");
    EXPECT_EQ(stored(from == "decks" ? "unit_size" : "decks"), storage::Json("25"));
    EXPECT_EQ(a._running_count, from == "decks" ? -16 : -50);
    EXPECT_EQ(a._all_actions, "");
  }
}

// A mouse press on a key while an entry holds the focus locks the entries and
// takes the focus out of them: the next digit counts, once.
TEST_F(EngineTest, MousePressFromAnEntryLeavesTheShortcutsWorking) {
  BlackjackApp& a = app();
  for (const std::string which : {"decks", "unit"}) {
    SCOPED_TRACE(which);
    a._reset();
    const std::string entry = which == "decks" ? a._entry_decks : a._entry_unit;
    focus_on(".");
    click_into(entry);
    ASSERT_EQ(tk().focus(), entry);
    SettingsWrites writes(settings_dir());

    click(a._card_buttons.at(4)->path());
    EXPECT_EQ(a._running_count, -15);
    EXPECT_EQ(state(a._entry_decks), "disabled");
    EXPECT_EQ(state(a._entry_unit), "disabled");
    EXPECT_EQ(tk().focus(), ".");
    EXPECT_EQ(writes.count(), 1) << "the entry's loss of focus commits it";

    type({"6"});
    EXPECT_EQ(a._all_actions, "  5  6");
    EXPECT_EQ(a._running_count, -14);
    EXPECT_EQ(a._sv_cards->get(), "2 of 416");
    type({"Escape"});
    EXPECT_EQ(a._all_actions, "  5");
  }
}

// The first entry of a shoe counts from the Decks text typed a moment before,
// not yet committed: CARDS, the bet and the running count all use one deck.
TEST_F(EngineTest, FirstEntryTakesTheDecksTextAsItStands) {
  struct Case {
    std::string key;  // the key pressed with the mouse: a card label or a control name
    double count;     // the running count after it, from one deck's -2
    long long insurance;
    std::string shown;  // the count display
  };
  const std::vector<Case> cases{
      {"5", -1, 1, "-1"}, {"10", -3, -2, "-3"}, {"+1", -1, 0, "-1"}, {"-1", -3, 0, "-3"}};
  BlackjackApp& a = app();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    a._decks_var->set("8");
    a._reset();
    focus_on(".");
    click_into(a._entry_decks);
    retype("8", "1");
    ASSERT_EQ(a._decks_var->get(), "1");
    ASSERT_EQ(a._running_count, -16) << "typing alone must not move the count";

    const auto label = LABEL_TO_IDX(c.key);
    const RoundedButton& key = label ? *a._card_buttons.at(*label) : *a._ctrl_buttons.at(c.key);
    tk().call({"event", "generate", key.path(), "<ButtonPress-1>", "-x", 20, "-y", 10});
    EXPECT_EQ(a._running_count, c.count);
    EXPECT_EQ(a._insurance_count, c.insurance);
    EXPECT_EQ(cget(a._lbl_count, "-text"), c.shown);
    EXPECT_EQ(a._sv_cards->get(), "1 of 52");
    tk().call({"event", "generate", key.path(), "<ButtonRelease-1>", "-x", 20, "-y", 10});
    update();
    EXPECT_EQ(stored("decks"), storage::Json("1")) << "the focus-out commit did not run";
    EXPECT_EQ(a._running_count, c.count);

    type({"Return"});  // at the main window, where the focus went
    EXPECT_EQ(a._running_count, c.count);
    EXPECT_EQ(a._sv_cards->get(), "1 of 52");
  }
}

// Undo back to an empty shoe, then a first entry: it counts from the starting
// count again, so what the undos left over from inexact values is gone.
TEST_F(EngineTest, FirstEntryAfterUndoingEverythingStartsFromTheStartingCount) {
  BlackjackApp& a = app();
  use_strategy("B1", {0.1, 0.2, 0, 0, 0, 0, 0, 0, 0, 0});
  a._reset();
  a._card_clicked(0);
  a._card_clicked(1);
  a._btn_undo();
  a._btn_undo();
  ASSERT_EQ(a._all_actions, "");
  ASSERT_NE(a._running_count, 0) << "0.1 + 0.2 - 0.2 - 0.1 no longer leaves a remainder";

  a._card_clicked(0);
  EXPECT_EQ(a._running_count, 0.1);
  a._btn_undo();
  a._btn_plus();
  EXPECT_EQ(a._running_count, 1);
}

// The focus can still come to rest in a locked entry by way of Tk itself
// (focus -force, as a window manager restoring it would): the shortcuts then
// count nothing, and the commit that Return brings must not lose the count
// of the shoe under way.
TEST_F(EngineTest, CommitInMidShoeKeepsTheCount) {
  BlackjackApp& a = app();
  focus_on(a._entry_decks);
  const std::string five = a._card_buttons.at(4)->path();
  tk().call({"event", "generate", five, "<ButtonPress-1>", "-x", 20, "-y", 20});
  tk().call({"event", "generate", five, "<ButtonRelease-1>", "-x", 20, "-y", 20});
  update();
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._all_actions, "  5");
  EXPECT_EQ(state(a._entry_decks), "disabled");

  focus_on(a._entry_decks);
  ASSERT_EQ(tk().focus(), a._entry_decks);
  // A disabled entry holding the focus: shortcuts count and undo nothing.
  for (const std::string key : {"<KeyPress-6>", "<KeyPress-0>", "<Escape>", "<Up>"}) {
    tk().call({"event", "generate", a._entry_decks, key});
  }
  update();
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._all_actions, "  5");

  SettingsWrites writes(settings_dir());
  tk().call({"event", "generate", a._entry_decks, "<Return>"});
  update();
  EXPECT_EQ(writes.count(), 2);  // Return, then the focus leaving the entry
  EXPECT_EQ(stored("decks"), storage::Json("8"));
  EXPECT_EQ(a._running_count, -15);
  EXPECT_EQ(a._insurance_count, 1);
  EXPECT_EQ(a._all_actions, "  5");
  EXPECT_EQ(a._sv_cards->get(), "1 of 416");
  EXPECT_EQ(tk().focus(), ".");

  tk().call({"event", "generate", ".", "<KeyPress-6>"});
  update();
  EXPECT_EQ(a._running_count, -14);
  EXPECT_EQ(a._all_actions, "  5  6");
  a._btn_undo();
  a._btn_undo();
  EXPECT_EQ(a._running_count, -16);  // undo subtracts from the kept count
}

TEST_F(EngineTest, CommitsAlwaysRewriteTheSettings) {
  BlackjackApp& a = app();
  focus_on(".");
  SettingsWrites writes(settings_dir());

  a._commit_decks();  // unchanged "8"
  update();
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(stored("decks"), storage::Json("8"));

  // With no entry in the shoe the commit sets the starting count.
  a._decks_var->set(" 6 ");
  a._running_count = 99;
  a._commit_decks();
  EXPECT_EQ(writes.count(), 2);
  EXPECT_EQ(stored("decks"), storage::Json(" 6 "));  // stored as typed
  EXPECT_EQ(a._running_count, -12);
  EXPECT_EQ(cget(a._lbl_count, "-text"), "-12");

  a._decks_var->set("abc");
  a._commit_decks();
  EXPECT_EQ(stored("decks"), storage::Json("abc"));
  EXPECT_EQ(a._running_count, -16);

  // A unit commit stores the text and refreshes no readout.
  a._card_clicked(4);
  ASSERT_EQ(a._sv_bet->get(), "$10");
  a._unit_var->set("12.5 ");
  a._commit_unit();
  update();
  EXPECT_EQ(writes.count(), 4);
  EXPECT_EQ(stored("unit_size"), storage::Json("12.5 "));
  EXPECT_EQ(a._sv_bet->get(), "$10");
  a._card_clicked(4);
  EXPECT_EQ(a._sv_bet->get(), "$12.50");

  // In mid-shoe a Decks commit stores the text but keeps the count.
  a._decks_var->set("2");
  a._commit_decks();
  EXPECT_EQ(stored("decks"), storage::Json("2"));
  EXPECT_EQ(a._running_count, -14);
}

// The last card of a shoe pressed with the mouse while an entry holds the
// focus: the Shoe Complete box takes the focus, which commits the entry. The
// recorder shows no real box, so a toplevel stands in for it: it takes the
// focus as the box does, and a digit typed at it must reach only the box.
// The first entry of the shoe took the focus out of the entries; it is put
// back into the locked entry (as Tk lets focus -force do) for the last card.
TEST_F(EngineTest, ShoeCompleteBoxKeepsTheFocusThroughTheEntryCommit) {
  for (const std::string which : {"decks", "unit"}) {
    SCOPED_TRACE(which);
    BlackjackApp& a = app();
    new_shoe("1");
    const std::string entry = which == "decks" ? a._entry_decks : a._entry_unit;
    for (int i = 0; i < 51; ++i) a._card_clicked(i % 9);
    ASSERT_EQ(a._sv_cards->get(), "51 of 52");
    focus_on(entry);
    ASSERT_EQ(tk().focus(), entry);

    const std::size_t before = boxes().size();
    int open = 0;  // boxes open at once
    bool checked = false;
    SettingsWrites writes(settings_dir());
    on_box = [&](const Box&) {
      if (++open > 1) return;  // a nested box: counted below, nothing to simulate
      tk().call({"toplevel", ".box"});
      tk().call({"button", ".box.ok", "-text", "OK"});
      tk().call({"pack", ".box.ok"});
      update();
      tk().call({"focus", "-force", ".box.ok"});
      update();  // the entry's FocusOut: its commit runs now
      EXPECT_EQ(writes.count(), 1) << "the entry was not committed";
      const std::string focus = tk().focus();
      const std::string top = focus.empty() ? "" : tk().call({"winfo", "toplevel", focus});
      EXPECT_EQ(top, ".box") << "focus on \"" << focus << "\"";

      const std::string actions = a._all_actions;
      const double rc = a._running_count;
      tk().call({"event", "generate", ".box.ok", "<KeyPress-6>"});
      update();
      EXPECT_EQ(a._all_actions, actions);
      EXPECT_EQ(a._running_count, rc);
      checked = true;
      tk().call({"destroy", ".box"});
      --open;
    };
    const std::string ten = a._card_buttons.at(9)->path();
    tk().call({"event", "generate", ten, "<ButtonPress-1>", "-x", 20, "-y", 20});
    tk().call({"event", "generate", ten, "<ButtonRelease-1>", "-x", 20, "-y", 20});
    update();
    on_box = nullptr;

    EXPECT_TRUE(checked);
    EXPECT_EQ(boxes().size(), before + 1) << "a second Shoe Complete box opened";
    EXPECT_EQ(a._all_actions, "");  // the new shoe holds nothing
    EXPECT_EQ(a._sv_cards->get(), "—");
  }
}

// Without a box a commit takes the focus to the main window, from Return or
// when the focus leaves for the main window; when it leaves for the other
// entry, that entry keeps it, unless it is locked.
TEST_F(EngineTest, CommitWithoutABoxFocusesTheMainWindowOrTheOtherEntry) {
  struct Case {
    std::string label;
    std::string from;  // "decks" or "unit"
    std::string how;   // "return", "root", "other entry" or "tab"
    bool locked;       // both entries disabled, the focus forced into them
    bool ends_in_other;  // the focus ends in the other entry, not on "."
    int commits;
  };
  const std::vector<Case> cases{
      {"Return in Decks", "decks", "return", false, false, 2},
      {"Return in Unit", "unit", "return", false, false, 2},
      {"Decks to the main window", "decks", "root", false, false, 1},
      {"Unit to the main window", "unit", "root", false, false, 1},
      {"Decks to Unit", "decks", "other entry", false, true, 1},
      {"Unit to Decks", "unit", "other entry", false, true, 1},
      {"Tab from Decks", "decks", "tab", false, true, 1},
      {"Decks to a locked Unit", "decks", "other entry", true, false, 2},
      {"Unit to a locked Decks", "unit", "other entry", true, false, 2}};
  BlackjackApp& a = app();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.locked) a._lock_inputs();
    else a._unlock_inputs();
    const std::string entry = c.from == "decks" ? a._entry_decks : a._entry_unit;
    const std::string other = c.from == "decks" ? a._entry_unit : a._entry_decks;
    focus_on(entry);
    ASSERT_EQ(tk().focus(), entry);
    SettingsWrites writes(settings_dir());
    if (c.how == "return") type({"Return"});
    else if (c.how == "tab") type({"Tab"});
    else tk().call({"focus", "-force", c.how == "root" ? std::string(".") : other});
    update();
    EXPECT_EQ(tk().focus(), c.ends_in_other ? other : ".");
    EXPECT_EQ(writes.count(), c.commits);
  }
}

TEST_F(EngineTest, CommitMovesTheFocusToTheMainWindow) {
  BlackjackApp& a = app();
  for (const std::string& entry : {a._entry_unit, a._entry_decks}) {
    focus_on(entry);
    ASSERT_EQ(tk().focus(), entry);
    SettingsWrites writes(settings_dir());
    if (entry == a._entry_unit) a._commit_unit();
    else a._commit_decks();
    update();
    EXPECT_EQ(tk().focus(), ".");
    EXPECT_EQ(writes.count(), 2);  // the move is the entry's FocusOut: a second commit
  }
}

}  // namespace
}  // namespace quorvel::app

namespace quorvel::app {
namespace {

// A strategy load whose save fails still takes its whole effect: the new
// strategy's heading goes with its own new shoe, never with the old count.
TEST_F(EngineTest, LoadWithSavesFailingStillStartsTheNewShoe) {
  write_strategies("Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\n");
  BlackjackApp& a = start(R"({"decks": "8", "unit_size": "10", "note": "kept"})");
  a._strategy_vars["Red Seven"] = std::make_unique<tk::BoolVar>(tk(), true);
  a._strategy_vars["Hi-Lo"] = std::make_unique<tk::BoolVar>(tk(), false);
  a._card_clicked(4);
  a._card_clicked(4);
  ASSERT_EQ(a._running_count, -14);
  block_saves();

  for (int load = 1; load <= 2; ++load) {
    SCOPED_TRACE("failing load " + std::to_string(load));
    quorvel::testing::StderrCapture err;
    a._load_strategy("Hi-Lo");
    EXPECT_EQ(a._sv_strategy->get(), "Hi-Lo (B1)");
    EXPECT_EQ(a._strategy_name, "Hi-Lo");
    ASSERT_TRUE(a._strategy.has_value());
    EXPECT_EQ(a._strategy->cc_type, "B1");
    EXPECT_EQ(a._running_count, 0);
    EXPECT_EQ(a._insurance_count, 0);
    EXPECT_EQ(cget(a._lbl_count, "-text"), "0");
    EXPECT_EQ(a._all_actions, "");
    EXPECT_EQ(a._sv_cards->get(), "—");
    EXPECT_TRUE(strip().empty());
    EXPECT_EQ(state(a._entry_decks), "normal");
    EXPECT_EQ(state(a._entry_unit), "normal");
    EXPECT_TRUE(a._strategy_vars.at("Hi-Lo")->get());
    EXPECT_FALSE(a._strategy_vars.at("Red Seven")->get());
    EXPECT_EQ(a._settings->get("current_strategy"), storage::Json("Hi-Lo"));
    EXPECT_EQ(err.text(), unsaved_lines(1));
    ASSERT_EQ(boxes().size(), 1u) << "a failure in a row showed a box again";
    expect_unsaved_box(boxes()[0]);

    a._card_clicked(1);  // Hi-Lo's +1, on Hi-Lo's own count
    EXPECT_EQ(a._running_count, 1);
  }

  // A commit that fails in the same run shows no box either.
  a._unit_var->set("25");
  a._commit_unit();
  EXPECT_EQ(boxes().size(), 1u);

  // The way clear again: the next save writes every setting kept meanwhile,
  // exactly as a save that never failed would.
  unblock_saves();
  a._commit_decks();
  EXPECT_EQ(quorvel::testing::read_bytes(settings_file()),
            "{\n  \"decks\": \"8\",\n  \"unit_size\": \"25\",\n  \"note\": \"kept\",\n"
            "  \"current_strategy\": \"Hi-Lo\"\n}");
  EXPECT_EQ(boxes().size(), 1u);

  // A failure after that success is the first of a new run: one more box.
  block_saves();
  a._commit_unit();
  a._commit_unit();
  ASSERT_EQ(boxes().size(), 2u);
  expect_unsaved_box(boxes()[1]);
}

// Return in the Decks entry while saves fail: the commit still stores the
// text in memory, sets the starting count of the empty shoe and takes the
// focus home, and its two commits (Return, then the loss of focus) show one
// box. With a box that takes the focus as a real one does, the entry's loss
// of focus commits a third time while the box is open; the box keeps the
// focus, and gives it back to the entry when it closes.
TEST_F(EngineTest, ReturnInDecksWithSavesFailingCommitsWholeWithOneBox) {
  for (const bool box_takes_focus : {false, true}) {
    SCOPED_TRACE(box_takes_focus ? "a box that takes the focus" : "the plain recorder");
    BlackjackApp& a = app();
    unblock_saves();
    new_shoe("8");
    a._commit_decks();  // a save that succeeds ends any run of failures
    block_saves();
    focus_on(".");
    click_into(a._entry_decks);
    retype("8", "6");
    const std::size_t before = boxes().size();
    std::string focus_in_box;
    if (box_takes_focus) {
      on_box = [&](const Box&) {
        tk().call({"toplevel", ".box"});
        tk().call({"button", ".box.ok", "-text", "OK"});
        tk().call({"pack", ".box.ok"});
        update();
        tk().call({"focus", "-force", ".box.ok"});
        update();  // the entry's FocusOut: a commit while the box is open
        focus_in_box = tk().focus();
        tk().call({"destroy", ".box"});
        tk().call({"focus", "-force", a._entry_decks});
      };
    }

    quorvel::testing::StderrCapture err;
    type({"Return"});
    update();
    on_box = nullptr;

    EXPECT_EQ(boxes().size(), before + 1);
    if (boxes().size() == before + 1) {
      expect_unsaved_box(boxes().back());
    }
    if (box_takes_focus) {
      EXPECT_EQ(focus_in_box, ".box.ok");
    }
    EXPECT_EQ(err.text(), unsaved_lines(box_takes_focus ? 3 : 2));
    EXPECT_EQ(a._settings->get("decks"), storage::Json("6"));
    EXPECT_EQ(a._running_count, -12);
    EXPECT_EQ(cget(a._lbl_count, "-text"), "-12");
    EXPECT_EQ(tk().focus(), ".");
    EXPECT_TRUE(fs::is_directory(settings_file()));
  }
}

}  // namespace
}  // namespace quorvel::app
