// The main window's layout and keyboard: the key maps and the keypad grid,
// the entries' first texts, the readouts of a fresh build, the info grid's
// equal columns, and which handler each key press reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/blackjack_app.h"
#include "app/look.h"
#include "app_fixture.h"
#include "storage/json.h"

namespace quorvel::app {
namespace {

class LayoutTest : public testing::AppTest {
 protected:
  // face(): the label drawn on a key.
  std::string face(const RoundedButton& key) {
    for (const CanvasItem& item : canvas_items(key.path())) {
      if (item.type == "text") return item.options.at("-text");
    }
    return "";
  }

  int winfo(const char* what, const std::string& path) {
    return std::stoi(tk().call({"winfo", what, path}));
  }

  // press(): a key press on `path` with the keyboard focus there, as the user
  // typing would deliver it. Tk drops key events while the application lacks
  // the focus; between the check and the event no event is processed, so the
  // focus cannot move away in between.
  void press(const std::string& path, const std::string& sequence) {
    take_focus(path);
    tk().call({"event", "generate", path, sequence});
    update();
  }

  // The info grid's cell at (row, col), found through a stored value label.
  std::string info_cell(int row, int col) {
    const std::string cell = tk().call({"winfo", "parent", app()._lbl_insurance});
    const std::string grid = tk().call({"winfo", "parent", cell});
    return tk().call({"grid", "slaves", grid, "-row", row, "-column", col});
  }
};

TEST_F(LayoutTest, KeyMapsHoldEveryKeyUnderItsIndexOrControlName) {
  BlackjackApp& a = start();
  ASSERT_EQ(a._card_buttons.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(a._card_buttons.contains(i));
    EXPECT_EQ(face(*a._card_buttons.at(i)), CARD_LABELS[i]);
    EXPECT_EQ(a._card_buttons.at(i)->color(), CARD_COLORS[i]);
  }

  const std::map<std::string, std::string> faces{
      {"+1", "+1"}, {"-1", "\u2212" "1"}, {"undo", "Undo"}, {"reset", "Reset"}};
  ASSERT_EQ(a._ctrl_buttons.size(), faces.size());
  for (const auto& [name, text] : faces) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(a._ctrl_buttons.contains(name));
    EXPECT_EQ(face(*a._ctrl_buttons.at(name)), text);
  }
}

TEST_F(LayoutTest, CardKeysFormAThreeColumnPadWithTheTenKeyAcross) {
  BlackjackApp& a = start();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(CARD_LABELS[i]);
    const RoundedButton& key = *a._card_buttons.at(i);
    std::map<std::string, std::string> info = options(tk().call({"grid", "info", key.path()}));
    const bool ten = i == 9;
    EXPECT_EQ(info["-row"], std::to_string(ten ? 3 : i / 3));
    EXPECT_EQ(info["-column"], std::to_string(ten ? 0 : i % 3));
    EXPECT_EQ(info["-columnspan"], ten ? "3" : "1");
    EXPECT_EQ(info["-padx"], "5");
    EXPECT_EQ(info["-pady"], "5");
    EXPECT_EQ(info["-sticky"], "");
    // The canvas is 3 rows taller than the face, for the key's shadow lip.
    EXPECT_EQ(cget(key.path(), "-width"), ten ? "236" : "72");
    EXPECT_EQ(cget(key.path(), "-height"), ten ? "59" : "75");
  }

  const std::string ten = a._card_buttons.at(9)->path();
  const std::string ace = a._card_buttons.at(0)->path();
  const std::string three = a._card_buttons.at(2)->path();
  EXPECT_EQ(winfo("width", ten), 236);
  EXPECT_EQ(winfo("x", ten), winfo("x", ace));
  EXPECT_EQ(winfo("x", ten) + winfo("width", ten), winfo("x", three) + winfo("width", three));
}

TEST_F(LayoutTest, ControlKeysAndEntriesReadLeftToRight) {
  BlackjackApp& a = start();
  int last_x = -1;
  for (const char* name : {"+1", "-1", "undo", "reset"}) {
    SCOPED_TRACE(name);
    const std::string path = a._ctrl_buttons.at(name)->path();
    EXPECT_GT(winfo("x", path), last_x);
    last_x = winfo("x", path);
  }

  const std::string row = tk().call({"winfo", "parent", a._entry_decks});
  const std::vector<std::string> slaves = packed(row);
  ASSERT_EQ(slaves.size(), 4u);
  EXPECT_EQ(cget(slaves[0], "-text"), "Decks");
  EXPECT_EQ(slaves[1], a._entry_decks);
  EXPECT_EQ(cget(slaves[2], "-text"), "Unit $");
  EXPECT_EQ(slaves[3], a._entry_unit);
  EXPECT_EQ(cget(a._entry_decks, "-width"), "3");
  EXPECT_EQ(cget(a._entry_unit, "-width"), "5");
}

// --- The entries' first texts ---------------------------------------------

struct EntryCase {
  const char* label;
  const char* settings;  // the whole settings file
  const char* decks;
  const char* unit;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.label; }

class EntryTextTest : public LayoutTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTextTest, ShowsTheStoredValueAsText) {
  BlackjackApp& a = start(GetParam().settings);
  EXPECT_EQ(a._decks_var->get(), GetParam().decks);
  EXPECT_EQ(a._unit_var->get(), GetParam().unit);
  // The entries show their variables.
  EXPECT_EQ(tk().call({a._entry_decks, "get"}), GetParam().decks);
  EXPECT_EQ(tk().call({a._entry_unit, "get"}), GetParam().unit);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTextTest,
    ::testing::Values(
        EntryCase{"Absent", "{}", "8", "10"},
        EntryCase{"TextWithBlanks", R"({"decks": " 6 ", "unit_size": "abc"})", " 6 ", "abc"},
        EntryCase{"Integer", R"({"decks": 6, "unit_size": -25})", "6", "-25"},
        EntryCase{"Fraction", R"({"decks": 6.5, "unit_size": 1.5e-5})", "6.5", "1.5e-05"},
        EntryCase{"WholeDouble", R"({"decks": 6.0, "unit_size": 1e16})", "6.0", "1e+16"},
        EntryCase{"NullIsPresent", R"({"decks": null, "unit_size": null})", "None", "None"},
        EntryCase{"Booleans", R"({"decks": true, "unit_size": false})", "True", "False"},
        EntryCase{"UnusableFile", "not json", "8", "10"}),
    [](const ::testing::TestParamInfo<EntryCase>& p) { return std::string(p.param.label); });

// --- Readouts of a fresh build ------------------------------------------------

TEST_F(LayoutTest, AFreshBuildShowsTheInitialReadouts) {
  BlackjackApp& a = start();
  // The constructor has loaded a strategy since; take the content down and
  // build it again to see what the build alone shows.
  for (const std::string& child : children(".")) {
    if (tk().call({"winfo", "class", child}) == "Frame") tk().call({"destroy", child});
  }
  a._card_buttons.clear();
  a._ctrl_buttons.clear();
  a._build_ui();
  update();

  const std::string display = tk().call({"winfo", "parent", a._lbl_count});
  const std::string heading = packed(display).at(0);
  EXPECT_EQ(cget(heading, "-textvariable"), a._sv_strategy->name());
  EXPECT_EQ(cget(heading, "-text"), "");
  EXPECT_EQ(cget(a._lbl_count, "-text"), "0");
  EXPECT_EQ(cget(a._lbl_true, "-text"), "N/A");

  // value(): the text the value label of an info cell shows.
  auto value = [&](int row, int col) {
    return cget(packed(info_cell(row, col)).at(1), "-text");
  };
  EXPECT_EQ(value(0, 0), "NO");
  EXPECT_EQ(value(0, 2), "—");
  EXPECT_EQ(value(0, 4), "—");
  EXPECT_EQ(value(2, 0), "HIT");
  EXPECT_EQ(value(2, 2), "HIT");
  EXPECT_EQ(value(2, 4), "HIT");
  EXPECT_EQ(packed(info_cell(0, 0)).at(1), a._lbl_insurance);
  EXPECT_EQ(packed(info_cell(2, 0)).at(1), a._lbl_16v10);
  EXPECT_EQ(packed(info_cell(2, 2)).at(1), a._lbl_12v2);
  EXPECT_EQ(packed(info_cell(2, 4)).at(1), a._lbl_10vX);

  EXPECT_EQ(cget(a._entry_decks, "-state"), "normal");
  EXPECT_EQ(cget(a._entry_unit, "-state"), "normal");
  EXPECT_EQ(a._running_count, -16);  // a build changes no count
}

TEST_F(LayoutTest, InfoColumnsStayEquallyWideWhenAValueGrows) {
  BlackjackApp& a = start();
  // Equal up to the one pixel that the grid hands out when the width does not
  // divide by three.
  auto expect_equal = [&](int row) {
    const std::vector<int> w{winfo("width", info_cell(row, 0)), winfo("width", info_cell(row, 2)),
                             winfo("width", info_cell(row, 4))};
    EXPECT_LE(*std::max_element(w.begin(), w.end()) - *std::min_element(w.begin(), w.end()), 1)
        << "row " << row << ": " << w[0] << " " << w[1] << " " << w[2];
    return w[2];
  };
  const int before = expect_equal(0);
  expect_equal(2);

  a._sv_cards->set("123456789 of 123456789");
  update();
  const std::string cards = packed(info_cell(0, 4)).at(1);
  EXPECT_GT(expect_equal(0), before);
  EXPECT_GE(winfo("width", info_cell(0, 0)), winfo("reqwidth", cards));
  expect_equal(2);
}

// --- Keyboard -----------------------------------------------------------------

TEST_F(LayoutTest, EachShortcutReachesItsHandler) {
  BlackjackApp& a = start();
  struct Shortcut {
    const char* sequence;
    const char* entry;  // the history entry it adds
  };
  const Shortcut shortcuts[] = {
      {"<KeyPress-1>", "  A"}, {"<KeyPress-2>", "  2"}, {"<KeyPress-3>", "  3"},
      {"<KeyPress-4>", "  4"}, {"<KeyPress-5>", "  5"}, {"<KeyPress-6>", "  6"},
      {"<KeyPress-7>", "  7"}, {"<KeyPress-8>", "  8"}, {"<KeyPress-9>", "  9"},
      {"<KeyPress-0>", " 10"}, {"<KeyPress-Up>", "  +"}, {"<KeyPress-plus>", "  +"},
      {"<KeyPress-KP_Add>", "  +"}, {"<KeyPress-Down>", "  -"}, {"<KeyPress-minus>", "  -"},
      {"<KeyPress-KP_Subtract>", "  -"},
  };
  std::string expected;
  for (const Shortcut& s : shortcuts) {
    SCOPED_TRACE(s.sequence);
    press(".", s.sequence);
    expected += s.entry;
    EXPECT_EQ(a._all_actions, expected);
  }
  press(".", "<KeyPress-Escape>");
  EXPECT_EQ(a._all_actions, expected.substr(0, expected.size() - 3));
}

TEST_F(LayoutTest, RootBindsTheShortcutsAndNothingForReset) {
  start();
  const std::vector<std::string> bound = list(tk().call({"bind", "."}));
  // Tk reports a key of a printable character as that bare character.
  const std::set<std::string> expected{
      "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "<Key-Up>", "+", "<Key-KP_Add>",
      "<Key-Down>", "-", "<Key-KP_Subtract>", "<Key-Escape>"};
  EXPECT_EQ(std::set<std::string>(bound.begin(), bound.end()), expected);
  EXPECT_EQ(bound.size(), expected.size());
}

TEST_F(LayoutTest, KeysTypedIntoAnEnabledEntryGoThereAndCountNothing) {
  BlackjackApp& a = start();
  a._card_clicked(4);
  a._unlock_inputs();  // an entry enabled while the shoe holds an entry

  tk().call({a._entry_decks, "icursor", "end"});
  press(a._entry_decks, "<KeyPress-6>");
  press(a._entry_decks, "<KeyPress-Escape>");
  press(a._entry_decks, "<KeyPress-plus>");

  EXPECT_EQ(a._decks_var->get(), "86+");
  // Neither a card, nor the undo, nor the +1 was counted.
  EXPECT_EQ(a._all_actions, "  5");
}

TEST_F(LayoutTest, KeysTypedInAnotherWindowNeverReachTheShortcuts) {
  BlackjackApp& a = start();
  a._card_clicked(4);
  tk().call({"toplevel", ".other"});
  tk().call({"entry", ".other.text"});
  tk().call({"pack", ".other.text"});
  update();
  for (const char* window : {".other", ".other.text"}) {
    for (const char* sequence :
         {"<KeyPress-1>", "<KeyPress-0>", "<KeyPress-Up>", "<KeyPress-Escape>"}) {
      SCOPED_TRACE(std::string(window) + " " + sequence);
      press(window, sequence);
      EXPECT_EQ(a._all_actions, "  5");
    }
  }
}

TEST_F(LayoutTest, EntriesCommitOnReturnAndOnLossOfFocus) {
  BlackjackApp& a = start();

  a._decks_var->set("6");
  press(a._entry_decks, "<KeyPress-Return>");
  EXPECT_EQ(stored("decks"), storage::Json("6"));
  EXPECT_EQ(a._running_count, -12);  // the Decks commit sets the starting count

  take_focus(a._entry_unit);
  a._unit_var->set("25");
  take_focus(".");
  EXPECT_EQ(stored("unit_size"), storage::Json("25"));
}

}  // namespace
}  // namespace quorvel::app
