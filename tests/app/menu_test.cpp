// The menu bar of the main window, read back through Tk and driven through
// its entries: the fixed File and Help menus, the Strategy menu's layout, its
// check items and their one tick, the limit warning, names that look like
// Tcl, the About box and the web pages.
#include "app/blackjack_app.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <limits>
#include <utility>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/look.h"
#include "app_fixture.h"
#include "stand_in_opener.h"
#include "storage/json.h"
#include "support/scoped_env.h"
#include "support/stderr_capture.h"
#include "support/temp_home.h"

namespace quorvel::app {
namespace {

namespace fs = std::filesystem;

// line(): a valid strategy line of that name (Hi-Lo's values).
std::string line(std::string_view name, std::string_view type = "B1") {
  return std::string(name) + "," + std::string(type) + ",-1,1,1,1,1,1,0,0,0,-1\n";
}

// numbered_lines(): `n` valid lines named "S1", "S2", ...
std::string numbered_lines(int n) {
  std::string text = "# numbered strategies\n";
  for (int i = 1; i <= n; ++i) text += line("S" + std::to_string(i));
  return text;
}

class MenuTest : public testing::AppTest {
 protected:
  // Entry: one menu entry as Tk reports it; the options a type lacks are "".
  struct Entry {
    std::string type, label, variable, command, menu;
  };

  std::vector<Entry> entries(const std::string& menu) {
    std::vector<Entry> result;
    const std::string end = tk().call({menu, "index", "end"});
    if (end == "none") return result;
    for (int i = 0; i <= std::stoi(end); ++i) {
      Entry e;
      e.type = tk().call({menu, "type", i});
      if (e.type != "separator" && e.type != "tearoff") e.label = tk().call({menu, "entrycget", i, "-label"});
      if (e.type == "checkbutton") e.variable = tk().call({menu, "entrycget", i, "-variable"});
      if (e.type == "command" || e.type == "checkbutton") {
        e.command = tk().call({menu, "entrycget", i, "-command"});
      }
      if (e.type == "cascade") e.menu = tk().call({menu, "entrycget", i, "-menu"});
      result.push_back(e);
    }
    return result;
  }

  std::string bar() { return cget(".", "-menu"); }

  // drop_down(): the menu of the bar's cascade `label`.
  std::string drop_down(std::string_view label) {
    for (const Entry& e : entries(bar())) {
      if (e.type == "cascade" && e.label == label) return e.menu;
    }
    ADD_FAILURE() << "no cascade " << label;
    return {};
  }

  // index_of(): the index of the `nth` entry (from 0) labelled `label`.
  int index_of(const std::string& menu, std::string_view label, int nth = 0) {
    const std::vector<Entry> all = entries(menu);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].label == label && nth-- == 0) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no entry " << label << " in " << menu;
    return -1;
  }

  // choose(): what a click on the entry does: Tk toggles a check item's
  // variable, then runs its command.
  void choose(std::string_view cascade, std::string_view label, int nth = 0) {
    const std::string menu = drop_down(cascade);
    tk().call({menu, "invoke", index_of(menu, label, nth)});
    update();
  }

  // ticked(): the indices of the Strategy menu's check items that show a
  // tick: their variable exists and holds the item's on value.
  std::vector<int> ticked() {
    std::vector<int> result;
    const std::string menu = app()._strategy_menu;
    const std::vector<Entry> all = entries(menu);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].type != "checkbutton") continue;
      const std::string& var = all[i].variable;
      if (tk().call({"info", "exists", var}) != "1") continue;
      if (tk().call({"set", var}) == tk().call({menu, "entrycget", i, "-onvalue"})) {
        result.push_back(static_cast<int>(i));
      }
    }
    return result;
  }

  // strategy_labels(): the labels of the Strategy menu's check items, found
  // through Tk alone, so also while the app is being built.
  std::vector<std::string> strategy_labels() {
    std::vector<std::string> labels;
    for (const Entry& e : entries(drop_down("Strategy"))) {
      if (e.type == "checkbutton") labels.push_back(e.label);
    }
    return labels;
  }

  bool exists_var(const std::string& name) { return tk().call({"info", "exists", name}) == "1"; }

  // toplevels(): the top-level windows over the main window, in making order.
  std::vector<std::string> toplevels() {
    std::vector<std::string> result;
    for (const std::string& child : children(".")) {
      if (tk().call({"winfo", "class", child}) == "Toplevel") result.push_back(child);
    }
    return result;
  }

  // opened(): the one top-level window that choosing the entry made.
  std::string opened(std::string_view cascade, std::string_view label) {
    const std::vector<std::string> before = toplevels();
    choose(cascade, label);
    std::vector<std::string> made;
    for (const std::string& window : toplevels()) {
      if (std::find(before.begin(), before.end(), window) == before.end()) made.push_back(window);
    }
    EXPECT_EQ(made.size(), 1u) << label;
    return made.empty() ? std::string() : made[0];
  }

  // descendant(): the first window below `path` of Tk class `window_class`.
  std::string descendant(const std::string& path, std::string_view window_class) {
    for (const std::string& child : children(path)) {
      if (tk().call({"winfo", "class", child}) == window_class) return child;
      std::string below = descendant(child, window_class);
      if (!below.empty()) return below;
    }
    return {};
  }

  // editor_text(): what the editor `editor` holds, without the text widget's
  // closing line feed; set_editor_text() replaces it as typing would, the
  // key release colouring it.
  std::string editor_text(const std::string& editor) {
    const std::string text = tk().call({descendant(editor, "Text"), "get", "1.0", "end - 1 chars"});
    return text;
  }
  void set_editor_text(const std::string& editor, std::string_view text) {
    const std::string ta = descendant(editor, "Text");
    tk().call({ta, "delete", "1.0", "end"});
    tk().call({ta, "insert", "1.0", text});
    tk().call({"event", "generate", ta, "<KeyRelease>", "-keysym", "a"});
    update();
  }
  // press_save(): the editor's Save key, pressed with the mouse.
  void press_save(const std::string& editor) {
    const std::vector<std::string> keys = list(tk().call({"pack", "slaves", editor + ".btn_row"}));
    ASSERT_EQ(keys.size(), 2u);
    tk().call({"event", "generate", keys[1], "<ButtonPress-1>", "-x", 10, "-y", 10});
    update();
  }

  // a_shoe_under_way(): a few entries, so a new shoe shows.
  void a_shoe_under_way() {
    app()._card_clicked(4);
    app()._card_clicked(9);
    app()._btn_plus();
    ASSERT_EQ(app()._all_actions.size(), 9u);
  }

  void expect_new_shoe(double starting_count) {
    EXPECT_EQ(app()._running_count, starting_count);
    EXPECT_EQ(app()._insurance_count, 0);
    EXPECT_EQ(app()._all_actions, "");
    EXPECT_EQ(app()._sv_cards->get(), "—");
    EXPECT_TRUE(strip().empty());
  }
};

// --- The bar and the fixed menus ----------------------------------------------

TEST_F(MenuTest, BarAndDropDownsHaveTheirLookAndOrder) {
  start();
  const std::string b = bar();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(tk().call({"winfo", "parent", b}), ".");
  const std::map<std::string, std::string> bar_look{{"-background", std::string(INFO_BG)},
                                                    {"-foreground", std::string(FG)},
                                                    {"-activebackground", std::string(DIVIDER)},
                                                    {"-activeforeground", std::string(WHITE)},
                                                    {"-relief", "flat"}};
  for (const auto& [option, value] : bar_look) EXPECT_EQ(cget(b, option), value) << option;

  // The bar keeps Tk's tearoff entry, which a menu bar never shows.
  std::vector<Entry> cascades = entries(b);
  std::erase_if(cascades, [](const Entry& e) { return e.type == "tearoff"; });
  ASSERT_EQ(cascades.size(), 3u);
  const char* const labels[] = {"File", "Strategy", "Help"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(labels[i]);
    EXPECT_EQ(cascades[i].type, "cascade");
    EXPECT_EQ(cascades[i].label, labels[i]);
    const std::string& menu = cascades[i].menu;
    EXPECT_EQ(tk().call({"winfo", "parent", menu}), b);
    EXPECT_EQ(cget(menu, "-tearoff"), "0");
    for (const auto& [option, value] : bar_look) {
      if (option != "-relief") {
        EXPECT_EQ(cget(menu, option), value) << option;
      }
    }
  }
  EXPECT_EQ(cascades[1].menu, app()._strategy_menu);
}

TEST_F(MenuTest, FileAndHelpHoldTheirEntriesInOrder) {
  start();
  struct Want {
    const char* type;
    const char* label;
  };
  const auto expect = [&](std::string_view cascade, const std::vector<Want>& want) {
    SCOPED_TRACE(cascade);
    const std::vector<Entry> got = entries(drop_down(cascade));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].type, want[i].type) << i;
      EXPECT_EQ(got[i].label, want[i].label) << i;
      if (got[i].type == "command") {
        // A registered command, one word: no script text.
        EXPECT_EQ(list(got[i].command).size(), 1u) << got[i].command;
        EXPECT_EQ(tk().call({"info", "commands", got[i].command}), got[i].command);
      }
    }
  };
  expect("File", {{"command", "Reset"}, {"separator", ""}, {"command", "Exit"}});
  expect("Help", {{"command", "Instructions"},
                  {"command", "Basic Strategy Chart"},
                  {"separator", ""},
                  {"command", "FAQ"},
                  {"command", "Visit Website"},
                  {"separator", ""},
                  {"command", "About"}});
}

TEST_F(MenuTest, FileResetStartsANewShoe) {
  start();
  a_shoe_under_way();
  app()._lock_inputs();
  choose("File", "Reset");
  expect_new_shoe(-16);
  EXPECT_EQ(cget(app()._entry_decks, "-state"), "normal");
  EXPECT_EQ(app()._strategy_name, "Red Seven");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, AboutShowsItsFiveLines) {
  start();
  choose("Help", "About");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "About");
  EXPECT_EQ(boxes()[0].icon, "info");
  EXPECT_EQ(boxes()[0].parent, ".");
  EXPECT_EQ(boxes()[0].message,
            "Quorvel\nVersion 3.1.8\n\nCount cards while playing blackjack online.\n"
            "Increase your edge to 1% in your favor!");
}

// --- The Strategy menu's layout and the limit warning -----------------------

TEST_F(MenuTest, WithoutCustomStrategiesNoSecondSeparator) {
  write_strategies("# only comments\n\n   \n# Hi-Lo, but commented out\n");
  start();
  const std::vector<Entry> got = entries(app()._strategy_menu);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].type, "checkbutton");
  EXPECT_EQ(got[0].label, "Red Seven");
  EXPECT_EQ(got[1].type, "checkbutton");
  EXPECT_EQ(got[1].label, "Uston SS");
  EXPECT_EQ(got[2].type, "separator");
  EXPECT_EQ(got[3].type, "command");
  EXPECT_EQ(got[3].label, "Edit Strategies\u2026");
  EXPECT_EQ(app()._strategy_vars.size(), 2u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, CustomStrategiesFollowASecondSeparatorInFileOrder) {
  write_strategies(line("Zeta") + "# a comment\n" + line("Alpha") + "Broken,B1,1\n" + line("Mid"));
  start();
  const std::vector<Entry> got = entries(app()._strategy_menu);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[4].type, "separator");
  EXPECT_EQ(strategy_labels(), (std::vector<std::string>{"Red Seven", "Uston SS", "Zeta", "Alpha", "Mid"}));
  for (const Entry& e : got) {
    if (e.type != "checkbutton") continue;
    // Each item its own variable, the one the map holds for its name.
    ASSERT_TRUE(app()._strategy_vars.count(e.label)) << e.label;
    EXPECT_EQ(e.variable, app()._strategy_vars.at(e.label)->name());
    EXPECT_EQ(tk().call({app()._strategy_menu, "entrycget", index_of(app()._strategy_menu, e.label), "-onvalue"}), "1");
  }
}

struct LimitCase {
  int lines;        // strategy lines in the file
  std::size_t listed;
  bool warned;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.lines << " lines"; }

class StrategyLimitTest : public MenuTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(StrategyLimitTest, WarnsOncePerRebuildAfterTheMenuIsComplete) {
  const LimitCase c = GetParam();
  write_strategies(numbered_lines(c.lines));
  std::vector<std::size_t> items_at_box;
  std::vector<bool> content_at_box;
  on_box = [&](const Box& box) {
    if (box.title != "Strategy Limit") return;
    items_at_box.push_back(strategy_labels().size());
    content_at_box.push_back(exists(".display"));
  };
  start();
  EXPECT_EQ(strategy_labels().size(), 2 + c.listed);
  const auto check_boxes = [&](std::size_t rebuilds) {
    std::size_t warnings = 0;
    for (const Box& box : boxes()) {
      if (box.title != "Strategy Limit") continue;
      ++warnings;
      EXPECT_EQ(box.icon, "warning");
      EXPECT_EQ(box.parent, ".");
      EXPECT_EQ(box.message, "Only 50 custom strategies can be loaded.");
    }
    EXPECT_EQ(warnings, c.warned ? rebuilds : 0u);
    // Each time with every item in the menu, none still to come.
    for (std::size_t n : items_at_box) EXPECT_EQ(n, 2 + c.listed);
  };
  check_boxes(1);
  EXPECT_EQ(boxes().size(), c.warned ? 1u : 0u);
  // At start-up the warning comes before the window content exists.
  if (c.warned) {
    EXPECT_FALSE(content_at_box.at(0));
  }

  // A save in the editor rebuilds and warns again, once the "Saved" box is
  // closed.
  press_save(opened("Strategy", "Edit Strategies\u2026"));
  check_boxes(2);
  ASSERT_EQ(boxes().size(), c.warned ? 3u : 1u);
  EXPECT_EQ(boxes()[c.warned ? 1 : 0].title, "Saved");
  EXPECT_EQ(strategy_labels().size(), 2 + c.listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrategyLimitTest,
                         ::testing::Values(LimitCase{49, 49, false}, LimitCase{50, 50, true},
                                           LimitCase{60, 50, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& p) {
                           return std::to_string(p.param.lines) + "Lines";
                         });

// --- Variables and the one tick -------------------------------------------------

TEST_F(MenuTest, ARebuildMakesNewVariablesAndUnsetsTheOldAtOnce) {
  write_strategies(line("Hi-Lo") + line("Twin") + line("Twin", "U2"));
  start();
  const std::vector<Entry> before = entries(app()._strategy_menu);
  // The earlier Twin lost its entry to the later one, and its variable with it.
  const std::string earlier_twin = before.at(index_of(app()._strategy_menu, "Twin", 0)).variable;
  const std::string later_twin = before.at(index_of(app()._strategy_menu, "Twin", 1)).variable;
  EXPECT_NE(earlier_twin, later_twin);
  EXPECT_FALSE(exists_var(earlier_twin));
  EXPECT_EQ(app()._strategy_vars.at("Twin")->name(), later_twin);
  EXPECT_EQ(app()._strategy_vars.size(), 4u);

  std::vector<std::string> old_names;
  for (const auto& [name, var] : app()._strategy_vars) old_names.push_back(var->name());
  write_strategies(line("Hi-Lo"));
  app()._rebuild_strategy_menu();
  for (const std::string& old : old_names) EXPECT_FALSE(exists_var(old)) << old;
  EXPECT_EQ(app()._strategy_vars.size(), 3u);
  for (const auto& [name, var] : app()._strategy_vars) {
    EXPECT_EQ(std::count(old_names.begin(), old_names.end(), var->name()), 0) << name;
  }
  EXPECT_EQ(strategy_labels(), (std::vector<std::string>{"Red Seven", "Uston SS", "Hi-Lo"}));
  // The rebuild keeps the current strategy's tick.
  EXPECT_EQ(ticked(), std::vector<int>{0});
}

struct TickCase {
  const char* label;
  const char* current;        // stored current_strategy
  std::vector<int> ticked;    // indices in the Strategy menu after start-up
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.label; }

class StartupTickTest : public MenuTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(StartupTickTest, AtMostOneTickAfterStartUp) {
  const TickCase& c = GetParam();
  write_strategies(line("Hi-Lo") + line("Zen Count", "B2"));
  start(std::string("{\"current_strategy\": \"") + c.current + "\"}");
  EXPECT_EQ(ticked(), c.ticked);
  EXPECT_TRUE(boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTickTest,
    ::testing::Values(TickCase{"RedSeven", "Red Seven", {0}}, TickCase{"UstonSS", "Uston SS", {1}},
                      TickCase{"Custom", "Zen Count", {6}},
                      // Loaded through the file's case-blind look-up, but the
                      // menu's names match exactly: no tick at all.
                      TickCase{"OtherCase", "zen COUNT", {}}),
    [](const ::testing::TestParamInfo<TickCase>& p) { return std::string(p.param.label); });

TEST_F(MenuTest, ChoosingTheTickedItemKeepsTheTickAndStartsANewShoe) {
  start();
  ASSERT_EQ(ticked(), std::vector<int>{0});
  a_shoe_under_way();
  choose("Strategy", "Red Seven");
  EXPECT_EQ(ticked(), std::vector<int>{0});
  expect_new_shoe(-16);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, ChoosingAnotherItemLoadsStoresAndMovesTheTick) {
  write_strategies(line("Hi-Lo"));
  start();
  a_shoe_under_way();
  choose("Strategy", "Hi-Lo");
  EXPECT_EQ(ticked(), std::vector<int>{5});
  EXPECT_EQ(app()._sv_strategy->get(), "Hi-Lo (B1)");
  EXPECT_EQ(stored("current_strategy"), storage::Json("Hi-Lo"));
  expect_new_shoe(0);
  choose("Strategy", "Uston SS");
  EXPECT_EQ(ticked(), std::vector<int>{1});
  EXPECT_EQ(stored("current_strategy"), storage::Json("Uston SS"));
}

TEST_F(MenuTest, AListedNameThatNoLongerLoadsFallsBackToRedSeven) {
  write_strategies(line("Hi-Lo") + line("Gone"));
  start();
  write_strategies(line("Hi-Lo"));  // the menu still lists Gone
  a_shoe_under_way();
  choose("Strategy", "Gone");
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Error");
  EXPECT_EQ(boxes()[0].message, "Strategy \"Gone\" could not be loaded.");
  EXPECT_EQ(ticked(), std::vector<int>{0});
  EXPECT_EQ(app()._sv_strategy->get(), "Red Seven (U1)");
  expect_new_shoe(-16);
}

// A repeated name: two items, the later one holding the map's entry. Choosing
// either loads the same strategy; at every point at most one item is ticked,
// the later one, and a tick never stays behind once another name is chosen.
struct RepeatCase {
  const char* label;
  const char* strategies;
  const char* name;
  int earlier, later;   // the two items' indices
  const char* heading;  // what both load
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.label; }

class RepeatedNameTest : public MenuTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedNameTest, OnlyTheLaterItemEverShowsTheTick) {
  const RepeatCase& c = GetParam();
  write_strategies(c.strategies);
  start(std::string("{\"current_strategy\": \"") + c.name + "\"}");
  const std::string menu = app()._strategy_menu;
  ASSERT_EQ(index_of(menu, c.name, 0), c.earlier);
  ASSERT_EQ(index_of(menu, c.name, 1), c.later);
  EXPECT_EQ(ticked(), std::vector<int>{c.later});

  for (const int chosen : {c.earlier, c.later, c.earlier, c.earlier}) {
    SCOPED_TRACE(chosen);
    a_shoe_under_way();
    tk().call({menu, "invoke", chosen});
    update();
    EXPECT_EQ(ticked(), std::vector<int>{c.later});
    EXPECT_EQ(app()._sv_strategy->get(), c.heading);
    EXPECT_EQ(app()._all_actions, "");
  }
  // Another name: no tick left on either item.
  tk().call({menu, "invoke", index_of(menu, "Uston SS")});
  update();
  EXPECT_EQ(ticked(), std::vector<int>{1});
  // And the earlier item chosen once more, after it.
  tk().call({menu, "invoke", c.earlier});
  update();
  EXPECT_EQ(ticked(), std::vector<int>{c.later});
  EXPECT_TRUE(boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedNameTest,
    ::testing::Values(
        // Built-in names are answered first: both load the built-in Red Seven.
        RepeatCase{"CustomRedSeven", "Hi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\nRed Seven,B3,1,1,1,1,1,1,1,1,1,1\n",
                   "Red Seven", 0, 6, "Red Seven (U1)"},
        // Both load the file's first line of the name.
        RepeatCase{"TwoCustomLines", "Twin,B2,-1,1,1,1,1,1,0,0,0,-1\nHi-Lo,B1,-1,1,1,1,1,1,0,0,0,-1\nTwin,U3,1,1,1,1,1,1,1,1,1,1\n",
                   "Twin", 5, 7, "Twin (B2)"}),
    [](const ::testing::TestParamInfo<RepeatCase>& p) { return std::string(p.param.label); });

// --- Names that look like Tcl -------------------------------------------------

TEST_F(MenuTest, NamesReachTkAsTheirOwnCharacters) {
  const fs::path planted = home() / "planted";
  const std::vector<std::string> names{"[exec touch " + planted.string() + "]",
                                       "$env(HOME)",
                                       "{",
                                       "\"a;b\"",
                                       "-label",
                                       "\xF0\x9F\x82\xA1 Ace",  // U+1F0A1, a playing card
                                       "a b} {c",
                                       "\\"};
  std::string text;
  for (const std::string& name : names) text += line(name);
  write_strategies(text);
  start();

  std::vector<std::string> want{"Red Seven", "Uston SS"};
  want.insert(want.end(), names.begin(), names.end());
  ASSERT_EQ(strategy_labels(), want);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    SCOPED_TRACE(name);
    const int index = index_of(app()._strategy_menu, name);
    const std::string command = tk().call({app()._strategy_menu, "entrycget", index, "-command"});
    EXPECT_EQ(list(command).size(), 1u) << command;  // the name is no part of it
    tk().call({app()._strategy_menu, "invoke", index});
    update();
    EXPECT_EQ(app()._strategy_name, name);
    EXPECT_EQ(app()._sv_strategy->get(), name + " (B1)");
    EXPECT_EQ(stored("current_strategy"), storage::Json(name));
    EXPECT_EQ(ticked(), std::vector<int>{index});
  }
  EXPECT_FALSE(fs::exists(planted));
  EXPECT_TRUE(boxes().empty());
}

// --- The windows of the Help and Strategy menus -----------------------------------

TEST_F(MenuTest, InstructionsOpensANewHelpWindowEachTime) {
  start();
  const std::string first = opened("Help", "Instructions");
  const std::string second = opened("Help", "Instructions");
  EXPECT_NE(first, second);
  for (const std::string& window : {first, second}) {
    EXPECT_EQ(tk().call({"wm", "title", window}), "Instructions \u2014 Quorvel");
    EXPECT_EQ(tk().call({"winfo", "parent", window}), ".");
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, WholeDecksCutsTowardZeroAndStaysInsideInt) {
  const std::pair<double, int> cases[] = {
      {1, 1},          {1.5, 1},          {2.99, 2},         {8, 8},
      {2147483646.99, 2147483646},        {2147483647, INT_MAX},
      {2147483647.5, INT_MAX},            {4294967298.5, INT_MAX},
      {1e300, INT_MAX}, {std::numeric_limits<double>::max(), INT_MAX}};
  for (const auto& [decks, whole] : cases) EXPECT_EQ(BlackjackApp::_whole_decks(decks), whole) << decks;
}

TEST_F(MenuTest, TheChartShowsTheDeckCountCutToAWholeNumber) {
  start();
  const std::pair<const char*, const char*> cases[] = {
      {"2.9", "Double Deck"},   {"0.5", "Single Deck"}, {"1e300", "Multi-Deck (4\u20138 decks)"},
      {"1.5", "Single Deck"},   {"2", "Double Deck"},   {"8", "Multi-Deck (4\u20138 decks)"},
      {"3", "Multi-Deck (4\u20138 decks)"},           {"2147483648", "Multi-Deck (4\u20138 decks)"},
      {"-5", "Single Deck"},    {"abc", "Multi-Deck (4\u20138 decks)"}};
  for (const auto& [text, label] : cases) {
    SCOPED_TRACE(text);
    app()._decks_var->set(text);
    const std::string chart = opened("Help", "Basic Strategy Chart");
    EXPECT_EQ(tk().call({"wm", "title", chart}), std::string("Basic Strategy \u2014 ") + label);
    EXPECT_EQ(tk().call({"winfo", "parent", chart}), ".");
  }
  // Opening reads the entry and changes nothing.
  EXPECT_EQ(app()._decks_var->get(), "abc");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MenuTest, EditStrategiesOpensAnEditorOnTheFile) {
  const std::string file = line("Hi-Lo") + "# a note\n" + line("Zen Count", "B2");
  write_strategies(file);
  start();
  const std::string editor = opened("Strategy", "Edit Strategies\u2026");
  EXPECT_EQ(tk().call({"wm", "title", editor}), "Edit Custom Strategies");
  EXPECT_EQ(tk().call({"winfo", "parent", editor}), ".");
  EXPECT_EQ(editor_text(editor), file);
  // Not modal: another one opens beside it.
  EXPECT_NE(opened("Strategy", "Edit Strategies\u2026"), editor);
}

TEST_F(MenuTest, ASaveInTheEditorRebuildsTheMenuAndReloadsTheStrategy) {
  write_strategies(line("Hi-Lo") + line("Zen Count", "B2"));
  start("{\"current_strategy\": \"Hi-Lo\"}");
  const std::string editor = opened("Strategy", "Edit Strategies\u2026");
  a_shoe_under_way();
  // Hi-Lo becomes unbalanced, and a new name comes first.
  set_editor_text(editor, line("Alpha") + line("Hi-Lo", "U1") + line("Zen Count", "B2"));
  press_save(editor);

  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "Saved");
  EXPECT_EQ(strategy_labels(),
            (std::vector<std::string>{"Red Seven", "Uston SS", "Alpha", "Hi-Lo", "Zen Count"}));
  EXPECT_EQ(app()._sv_strategy->get(), "Hi-Lo (U1)");
  EXPECT_EQ(ticked(), std::vector<int>{6});
  expect_new_shoe(-16);
  EXPECT_FALSE(exists(editor));
}

TEST_F(MenuTest, RemovingTheCurrentStrategyInTheEditorFallsBackToRedSeven) {
  write_strategies(line("Hi-Lo") + line("Zen Count", "B2"));
  start("{\"current_strategy\": \"Zen Count\"}");
  ASSERT_EQ(ticked(), std::vector<int>{6});
  const std::string editor = opened("Strategy", "Edit Strategies\u2026");
  a_shoe_under_way();
  bool editor_open_at_error = false;
  on_box = [&](const Box& box) {
    if (box.title == "Error") editor_open_at_error = exists(editor);
  };
  set_editor_text(editor, line("Hi-Lo"));
  press_save(editor);

  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].title, "Saved");
  EXPECT_EQ(boxes()[1].title, "Error");
  EXPECT_EQ(boxes()[1].message, "Strategy \"Zen Count\" could not be loaded.");
  EXPECT_EQ(boxes()[1].parent, ".");
  // The box came from the reload, before the editor closed itself.
  EXPECT_TRUE(editor_open_at_error);
  EXPECT_EQ(strategy_labels(), (std::vector<std::string>{"Red Seven", "Uston SS", "Hi-Lo"}));
  EXPECT_EQ(app()._sv_strategy->get(), "Red Seven (U1)");
  EXPECT_EQ(ticked(), std::vector<int>{0});
  expect_new_shoe(-16);
  EXPECT_EQ(stored("current_strategy"), storage::Json("Red Seven"));
  EXPECT_FALSE(exists(editor));
}

// --- The web pages ------------------------------------------------------------------

TEST_F(MenuTest, FaqAndVisitWebsiteHandTheirAddressToTheOpener) {
  start();
  testing::StandInOpener opener;
  choose("Help", "FAQ");
  std::vector<testing::StandInOpener::Run> runs = opener.wait_for_runs(1);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, std::vector<std::string>{"https://quorvel.example/faq/"});

  choose("Help", "Visit Website");
  runs = opener.wait_for_runs(2);
  ASSERT_EQ(runs.size(), 2u);
  std::vector<std::vector<std::string>> args{runs[0].args, runs[1].args};
  std::sort(args.begin(), args.end());
  EXPECT_EQ(args, (std::vector<std::vector<std::string>>{{"https://quorvel.example"},
                                                         {"https://quorvel.example/faq/"}}));
  EXPECT_TRUE(boxes().empty());
  opener.release(2);
  EXPECT_EQ(testing::zombie_children(), 0);
}

TEST_F(MenuTest, WithoutAnOpenerTheWebEntriesChangeNothing) {
  start();
  a_shoe_under_way();
  const std::string settings_before = testing::read_bytes(settings_file());
  testing::TempDir empty("quorvel-path-");
  testing::ScopedEnv path("PATH");
  path.set(empty.path().string());
  testing::StderrCapture capture;
  choose("Help", "FAQ");
  choose("Help", "Visit Website");
  EXPECT_EQ(capture.text(), "");
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(app()._all_actions.size(), 9u);
  EXPECT_EQ(testing::read_bytes(settings_file()), settings_before);
}

// --- File -> Exit -----------------------------------------------------------------

TEST_F(MenuTest, ExitEndsTheLoopWithTheWindowsStandingAndWritesNothing) {
  start();
  const std::string settings_before = testing::read_bytes(settings_file());
  const std::string strategies_before = testing::read_bytes(settings_dir() / "strategies.txt");
  // An editor with text not saved, and the focus in an entry whose loss of
  // focus would commit it.
  const std::string editor = opened("Strategy", "Edit Strategies\u2026");
  set_editor_text(editor, line("Unsaved"));
  tk().call({"focus", "-force", app()._entry_decks});
  int after_exit = 0;
  const std::string file = drop_down("File");
  const int exit_index = index_of(file, "Exit");
  tk().after(30, [&] {
    // Else the teardown would take no focus from the entry and prove nothing.
    EXPECT_EQ(tk().focus(), app()._entry_decks);
    tk().call({file, "invoke", exit_index});
    tk().after_idle([&] { ++after_exit; });
  });
  tk().main_loop();
  EXPECT_EQ(after_exit, 0);
  EXPECT_TRUE(exists("."));
  EXPECT_TRUE(exists(editor));
  EXPECT_TRUE(exists(app()._entry_decks));
  end_app();
  EXPECT_EQ(testing::read_bytes(settings_file()), settings_before);
  EXPECT_EQ(testing::read_bytes(settings_dir() / "strategies.txt"), strategies_before);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
}  // namespace quorvel::app
